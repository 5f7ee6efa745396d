// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-soak: an hour of audio (or as many minutes as asked) through the processor at
// 48 kHz, as fast as the machine allows. An audio thread plays the host (blocks of 512
// samples and shorter, automation of every parameter every 32 samples, noise, tones, clicks,
// silence and now and then a hostile sample); the main thread, at most once per quarter second
// of audio and otherwise as often as it keeps up, picks factory sounds, switches and copies
// banks, saves and restores the state (its own saves, older sounds and damaged copies) and
// saves and opens preset files. At the end it checks what the host
// torture tests check: no NaN, infinity or subnormal sample in any output block, no
// allocation on the audio thread, every state saved along the way restores, and the final
// state round-trips exactly. Exit status 0 when every invariant held.
//
//     kestrand-soak [--minutes N] [--seed S]

#include "testsupport/HostDriver.h"

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerRun = 48000;       // the audio thread's unit of progress
constexpr double secondsPerAction = 0.25;  // of audio, between two main-thread actions
constexpr int statesKeptForChecking = 400; // the saved states replayed at the end, spread over the run
constexpr int progressReports = 10;

struct Options
{
    double minutes = 60.0;
    unsigned seed = 1;
};

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp (argv[i], "--minutes") == 0 && hasValue)
            options.minutes = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--seed") == 0 && hasValue)
            options.seed = static_cast<unsigned> (std::strtoul (argv[++i], nullptr, 10));
        else
            return false;
    }
    return options.minutes > 0.0 && options.minutes <= 24.0 * 60.0;
}

juce::MemoryBlock saveState (KestrandProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

bool restores (const juce::MemoryBlock& state)
{
    KestrandProcessor fresh;
    fresh.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return fresh.resetPending.load();
}

// What the main thread did, by kind.
struct Actions
{
    long factorySounds = 0, bankSwitches = 0, bankCopies = 0, stateRoundTrips = 0, olderSounds = 0, damagedStates = 0, presetFiles = 0;

    long total() const { return factorySounds + bankSwitches + bankCopies + stateRoundTrips + olderSounds + damagedStates + presetFiles; }
};

// One action of the main thread, chosen at random, as a user or a host would take it.
void act (KestrandProcessor& processor, std::mt19937& random, Actions& done, std::vector<juce::MemoryBlock>& sounds,
          std::vector<juce::MemoryBlock>& kept, long actionIndex, long keepEvery, const juce::File& presetFile)
{
    switch (random() % 7)
    {
        case 0:
            processor.loadPreset (static_cast<int> (random() % 20));
            ++done.factorySounds;
            break;
        case 1:
            processor.selectBank (static_cast<int> (random() % 2));
            ++done.bankSwitches;
            break;
        case 2:
            processor.copyToOtherBank();
            ++done.bankCopies;
            break;
        case 3:
        {
            auto state = saveState (processor);
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            if (actionIndex % keepEvery == 0)
                kept.push_back (state);
            if (sounds.size() < 8)
                sounds.push_back (std::move (state));
            ++done.stateRoundTrips;
            break;
        }
        case 4:
        {
            if (! sounds.empty())
            {
                const auto& sound = sounds[random() % sounds.size()];
                processor.setStateInformation (sound.getData(), static_cast<int> (sound.getSize()));
            }
            ++done.olderSounds;
            break;
        }
        case 5:
        {
            auto damaged = saveState (processor);
            if (random() % 2 == 0)
                damaged.setSize (random() % damaged.getSize());
            else
                damaged[static_cast<int> (random() % damaged.getSize())] = static_cast<char> (random());
            processor.setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
            ++done.damagedStates;
            break;
        }
        default:
        {
            (void) processor.savePresetFile (presetFile);
            (void) processor.loadPresetFile (presetFile);
            ++done.presetFiles;
            break;
        }
    }
}

int check (bool held, const char* invariant)
{
    std::printf ("  %-58s %s\n", invariant, held ? "held" : "BROKEN");
    return held ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: kestrand-soak [--minutes N] [--seed S]\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto totalSamples = static_cast<long> (options.minutes * 60.0 * sampleRate);
    const auto samplesPerAction = static_cast<long> (secondsPerAction * sampleRate);
    const auto expectedActions = totalSamples / samplesPerAction;
    const auto keepEvery = std::max (1L, expectedActions / 4 / statesKeptForChecking); // about a quarter of actions save

    KestrandProcessor processor;
    testsupport::HostDriver driver (processor, options.seed);
    driver.prepare (sampleRate, blockSize, 2);

    std::printf ("kestrand-soak: %.1f minutes of audio at %.0f Hz, seed %u\n", options.minutes, sampleRate, options.seed);
    const auto started = std::chrono::steady_clock::now();

    std::atomic<long> processed { 0 };
    std::thread audio (
        [&]
        {
            while (processed.load() < totalSamples)
            {
                driver.run (samplesPerRun);
                processed.store (driver.report().samples);
            }
        });

    const juce::TemporaryFile presetFile (".kestrand");
    std::mt19937 random (options.seed + 1);
    Actions done;
    std::vector<juce::MemoryBlock> sounds, kept;
    long nextAction = samplesPerAction;
    int reported = 0;

    for (long actionIndex = 0; processed.load() < totalSamples; ++actionIndex)
    {
        while (processed.load() < nextAction && processed.load() < totalSamples)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        nextAction += samplesPerAction;

        act (processor, random, done, sounds, kept, actionIndex, keepEvery, presetFile.getFile());

        if (const auto progress = static_cast<int> (progressReports * processed.load() / totalSamples); progress > reported)
        {
            reported = progress;
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
            std::printf ("  %5.1f minutes of audio after %6.1f s\n", static_cast<double> (processed.load()) / sampleRate / 60.0, elapsed);
            std::fflush (stdout);
        }
    }

    audio.join();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    const auto& report = driver.report();

    int keptRestoring = 0;
    for (const auto& state : kept)
        keptRestoring += restores (state) ? 1 : 0;

    const auto finalState = saveState (processor);
    KestrandProcessor fresh;
    fresh.setStateInformation (finalState.getData(), static_cast<int> (finalState.getSize()));

    std::printf ("kestrand-soak: %.1f minutes of audio (%ld samples in %ld blocks) in %.1f s, %.0f times real time\n",
                 static_cast<double> (report.samples) / sampleRate / 60.0, report.samples, report.calls, seconds,
                 static_cast<double> (report.samples) / sampleRate / seconds);
    std::printf ("  main thread: %ld actions: %ld factory sounds, %ld bank switches, %ld bank copies, %ld state round trips,\n"
                 "  %ld older sounds restored, %ld damaged states offered, %ld preset files saved and opened\n",
                 done.total(), done.factorySounds, done.bankSwitches, done.bankCopies, done.stateRoundTrips, done.olderSounds,
                 done.damagedStates, done.presetFiles);

    int broken = 0;
    broken += check (! report.faults.any(), "no NaN, infinity or subnormal output sample");
    if (report.faults.any())
        std::printf ("    %ld non-finite and %ld subnormal samples, the first %g\n", report.faults.nonFinite, report.faults.subnormal,
                     static_cast<double> (report.faults.firstBad));
    broken += check (report.processAllocations == 0, "no allocation in processBlock");
    broken += check (report.automationAllocations == 0, "no allocation in parameter writes on the audio thread");
    broken += check (keptRestoring == static_cast<int> (kept.size()), "every state saved along the way restores");
    std::printf ("    %d of %zu kept states restored\n", keptRestoring, kept.size());
    broken += check (! processor.loading.load(), "no whole-sound write left half done");
    broken += check (saveState (processor) == finalState, "saving twice in a row gives the same bytes");
    broken += check (fresh.resetPending.load() && saveState (fresh) == finalState, "the final state restores to the same bytes");
    return broken == 0 ? 0 : 1;
}
