// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchmarks/engine/RecurrenceLimit.h"
#include "testsupport/BundleHosting.h"
#include "testsupport/HostFloatingPoint.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// kestrand-host-bench: what a host pays per stereo frame for Kestrand's VST3 and LV2 bundles and
// for a comparison reverb (a-reverb, LV2), each loaded through JUCE's plug-in hosting and fed
// 60 s of stereo noise at 48 kHz in blocks of 512. Each round times five passes of every
// plug-in in turn, the limit of Kestrand's own recurrences among them; the figures are the
// medians over all rounds, in CPU time of the timing thread, since the machines this runs on
// are shared.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 60 * 48000 / blockSize;
constexpr int framesPerPass = blocks * blockSize;
constexpr int passesPerRound = 5;
// The noise repeats every 16 blocks: its 64 kB stay in the processor's cache, as the buffers a
// host hands a plug-in are, so that the copy into the buffer costs what a host's does.
constexpr int noiseBlocks = 16;
constexpr int defaultRounds = 7;
constexpr const char* comparisonName = "a-reverb";

struct Bundle
{
    const char* label;
    const char* format;
    const char* path;
    const char* pluginName;
};

const Bundle bundles[] = {
    { "Kestrand VST3", "VST3", KESTRAND_VST3_BUNDLE, "Kestrand" },
    { "Kestrand LV2", "LV2", KESTRAND_LV2_BUNDLE, "Kestrand" },
    { comparisonName, "LV2", "/usr/lib/lv2/a-reverb.lv2", "ACE Reverb" },
};

// The CPU time this thread has used, in ns.
double threadNanoseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1.0e9 + static_cast<double> (now.tv_nsec);
}

// An instance of the bundle's plug-in, prepared for 48 kHz and blocks of 512, or nullptr with
// the reason in `error`.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& manager, const Bundle& bundle, juce::String& error)
{
    const auto description = testsupport::findInBundle (manager, bundle.format, bundle.path, bundle.pluginName);
    if (! description)
    {
        error = juce::String ("no ") + bundle.format + " plug-in named " + bundle.pluginName + " in " + bundle.path;
        return nullptr;
    }
    auto instance = manager.createPluginInstance (*description, sampleRate, blockSize, error);
    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

std::vector<float> noise (unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::vector<float> result (static_cast<std::size_t> (noiseBlocks * blockSize));
    for (auto& s : result)
        s = sample (random);
    return result;
}

// One timed subject: how a pass runs, and the ns per frame of every pass so far.
struct Subject
{
    std::string label;
    std::function<void()> pass;
    std::vector<double> nsPerFrame;

    double median()
    {
        std::sort (nsPerFrame.begin(), nsPerFrame.end());
        return nsPerFrame[nsPerFrame.size() / 2];
    }
};

int roundsFrom (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--rounds" && std::atoi (argv[2]) > 0)
        return std::atoi (argv[2]);
    if (argc == 1)
        return defaultRounds;
    std::fprintf (stderr, "usage: kestrand-host-bench [--rounds N]\n");
    std::exit (2);
}
} // namespace

int main (int argc, char** argv)
{
    const int rounds = roundsFrom (argc, argv);

    // A home folder of the benchmark's own, so that the build's bundles are the ones timed.
    if (! testsupport::useHomeFolder (KESTRAND_HOST_BENCH_HOME))
    {
        std::fprintf (stderr, "could not use %s as the home folder\n", KESTRAND_HOST_BENCH_HOME);
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();

    const auto left = noise (5), right = noise (6);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<Subject> subjects;
    int missing = 0;
    for (const auto& bundle : bundles)
    {
        juce::String error;
        auto plugin = load (manager, bundle, error);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s left out: %s\n", bundle.label, error.toRawUTF8());
            ++missing;
            continue;
        }
        // A host's block: the input written into the buffer's channels, then processBlock.
        subjects.push_back ({ bundle.label,
                              [&buffer, &midi, &left, &right, instance = plugin.get()]
                              {
                                  for (int b = 0; b < blocks; ++b)
                                  {
                                      const auto offset = static_cast<std::size_t> (b % noiseBlocks * blockSize);
                                      buffer.copyFrom (0, 0, left.data() + offset, blockSize);
                                      buffer.copyFrom (1, 0, right.data() + offset, blockSize);
                                      instance->processBlock (buffer, midi);
                                  }
                              },
                              {} });
        plugins.push_back (std::move (plugin));
    }

    kestrand::benchmarks::RecurrenceLimit limit (sampleRate, blockSize);
    subjects.push_back ({ "limit",
                          [&limit]
                          {
                              for (int b = 0; b < blocks; ++b)
                                  limit.run();
                          },
                          {} });

    for (int round = 0; round < rounds; ++round)
        for (auto& subject : subjects)
            for (int p = 0; p < passesPerRound; ++p)
            {
                const double start = threadNanoseconds();
                subject.pass();
                subject.nsPerFrame.push_back ((threadNanoseconds() - start) / framesPerPass);
            }

    double limitNs = 0.0, comparisonNs = 0.0;
    for (auto& subject : subjects)
    {
        if (subject.label == "limit")
            limitNs = subject.median();
        if (subject.label == comparisonName)
            comparisonNs = subject.median();
    }
    const auto ratio = [] (double ns, double to)
    {
        char text[16] = "-";
        if (to > 0.0)
            std::snprintf (text, sizeof (text), "%.2f x", ns / to);
        return std::string (text);
    };

    std::printf ("CPU time per stereo frame, 60 s at 48 kHz in blocks of 512, median of %d passes,\n"
                 "and as ratios to the limit of Kestrand's recurrences and to %s:\n",
                 rounds * passesPerRound, comparisonName);
    std::printf ("  %-16s %9s %10s %10s\n", "", "ns", "limit", comparisonName);
    for (auto& subject : subjects)
    {
        const double ns = subject.median();
        std::printf ("  %-16s %9.2f %10s %10s\n", subject.label.c_str(), ns, ratio (ns, limitNs).c_str(), ratio (ns, comparisonNs).c_str());
    }
    for (auto& plugin : plugins)
        plugin->releaseResources();
    return missing == 0 ? 0 : 1;
}
