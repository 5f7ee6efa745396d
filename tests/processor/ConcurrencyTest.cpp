// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/PersistenceHarness.h"

#include <thread>

using namespace testsupport;

// A host may save and restore state on its own thread while audio runs and while the user
// switches banks and picks factory sounds. Nothing may crash, race or produce a state that
// does not restore; this test also runs under ThreadSanitizer.
TEST (Concurrency, StateBanksAndSoundsWhileAudioRuns)
{
    constexpr int blockSize = 256;
    constexpr int rounds = 500;

    KestrandProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> stop { false };
    std::atomic<bool> outputFinite { true };
    std::vector<juce::MemoryBlock> savedStates;

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; ! stop.load(); ++block)
            {
                fill (buffer, [block] (int channel, int i) { return (i + block + channel) % 97 == 0 ? 0.5f : 0.0f; });
                processor.processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    if (! std::isfinite (buffer.getMagnitude (channel, 0, blockSize)))
                        outputFinite.store (false);
            }
        });

    std::thread host (
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                if (round % 10 == 0)
                    savedStates.push_back (state);
            }
        });

    std::thread user (
        [&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                processor.selectBank (round % 2);
                processor.loadPreset (round % 20);
                if (round % 3 == 0)
                    processor.copyToOtherBank();
                (void) processor.matchingPreset();
            }
        });

    host.join();
    user.join();
    stop.store (true);
    audio.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_FALSE (processor.loading.load());
    const int bank = processor.selectedBank.load();
    EXPECT_TRUE (bank == 0 || bank == 1);

    // Every state saved in the middle of all this restores as a whole.
    for (const auto& state : savedStates)
    {
        KestrandProcessor fresh;
        restoreState (fresh, state);
        EXPECT_TRUE (fresh.resetPending.load()) << "a state saved during bank switches was rejected";
    }
}
