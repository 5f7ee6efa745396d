// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-render: runs sound files (or a built-in demo phrase) through the Kestrand processor
// from the command line. See usageText() for the options.

#include "processor/PluginProcessor.h"
#include "render/ProgressLine.h"
#include "render/Render.h"
#include "render/RenderOptions.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
// Exit 1 is for failures during the render itself, and exit 2 for a refused command line; help and
// the preset list exit with 0.
constexpr int exitRenderFailed = 1;
constexpr int exitBadCommand = 2;

void printMessage (const std::string& message)
{
    std::fprintf (stderr, "kestrand-render: %s\n", message.c_str());
}

// An interrupted render takes its temporary file with it.
void stopOnSignal (int signalNumber)
{
    // Deletes the unfinished output, then leaves through _Exit, without destructors or atexit
    // handlers; the status is 128 plus the signal number, so SIGINT (2) gives 130.
    kestrand::tools::OutputFile::removeUnfinished();
    std::_Exit (128 + signalNumber);
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace kestrand::render;

    // argv + 1 skips the program name, as parseOptions expects.
    const auto parsed = parseOptions ({ argv + 1, argv + argc });
    if (! parsed.ok())
    {
        printMessage (parsed.error);
        return exitBadCommand;
    }

    const auto& options = parsed.options;
    if (options.command == Command::help)
    {
        std::fputs (usageText().c_str(), stdout);
        return 0;
    }

    if (options.command == Command::listPresets)
    {
        std::fputs (presetListText().c_str(), stdout);
        return 0;
    }

    // Installed only once a render will run, after the help and list commands have already
    // returned.
    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signalNumber, stopOnSignal);

    // The processor's parameter tree expects a message manager; no display is needed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    ProgressLine progress (stderr, isatty (STDERR_FILENO) != 0);
    // Holds the highest value of the processor's outputPeak, read with load() after every block.
    float outputPeak = 0.0f;
    const auto result = run (options,
                             [&] (const BlockReport& report)
                             {
                                 progress.update (report.framesDone, report.framesTotal);
                                 // Only the largest value seen over all blocks is kept.
                                 outputPeak = std::max (outputPeak, report.processor.outputPeak.load());
                             });
    // Called whether the render failed or not, before any message is printed.
    progress.finish();

    if (result.failed())
    {
        printMessage (result.getErrorMessage().toStdString());
        return exitRenderFailed;
    }

    // Only 24-bit output warns; float samples keep values above 1.0. A peak of 2.0 prints
    // 20·log10(2) ≈ +6.0 dBFS. The exit code stays 0.
    if (options.format == SampleFormat::int24 && outputPeak > 1.0f)
    {
        char message[200];
        std::snprintf (message, sizeof (message),
                       "warning: the output peaks at %+.1f dBFS and is clipped in the 24-bit file; lower --set output "
                       "or use --format float",
                       20.0 * std::log10 (static_cast<double> (outputPeak)));
        printMessage (message);
    }
    return 0;
}
