// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-snapshot: draws the Kestrand editor into a PNG file without a display. See
// usageText() for the options.

#include "processor/PluginProcessor.h"
#include "snapshot/Playback.h"
#include "snapshot/Snapshot.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// Exit 1 is for a failure while applying the options, playing, drawing or writing, and exit 2 for
// a refused command line.
constexpr int exitFailed = 1;
constexpr int exitBadCommand = 2;

void printMessage (const juce::String& message)
{
    std::fprintf (stderr, "kestrand-snapshot: %s\n", message.toRawUTF8());
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace kestrand::snapshot;

    // argv + 1 skips the program name.
    const auto parsed = parseOptions ({ argv + 1, argv + argc });
    if (! parsed.ok())
    {
        printMessage (parsed.error);
        return exitBadCommand;
    }
    if (parsed.options.help)
    {
        std::fputs (usageText().c_str(), stdout);
        return 0;
    }

    // Declared before the processor, so the processor is destroyed first and the JUCE initialiser
    // last.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    KestrandProcessor processor;

    const auto applied = applyOptions (processor, parsed.options);
    if (applied.failed())
    {
        printMessage (applied.getErrorMessage());
        return exitFailed;
    }

    juce::Image picture;
    // Without --play, renderEditor runs the message loop. With --play, no loop runs, and audio
    // time alone drives the refreshes.
    if (parsed.options.play.empty())
    {
        picture = renderEditor (processor);
    }
    else
    {
        kestrand::tools::SoundInput input;
        auto played = openPlayInput (parsed.options.play, input);
        // The playback runs only when the input opened; either failure ends up in played.
        if (played.wasOk())
            played = renderPlaying (processor, input, parsed.options.atSeconds, picture);
        if (played.failed())
        {
            printMessage (played.getErrorMessage());
            return exitFailed;
        }
    }

    // A relative output name resolves against the current working directory.
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (parsed.options.output);
    // Reached only when the picture was drawn, so a failed run never writes a file.
    const auto written = writePng (picture, output);
    if (written.failed())
    {
        printMessage (written.getErrorMessage());
        return exitFailed;
    }
    return 0;
}
