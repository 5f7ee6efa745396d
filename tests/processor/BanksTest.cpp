// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/FactorySounds.h"
#include "testsupport/PersistenceHarness.h"

using namespace testsupport;

TEST (Banks, SwitchingAFreshInstanceSetsAllSevenAndNotifiesTheHost)
{
    KestrandProcessor processor;
    HostRecorder host { processor };
    const auto before = allValues (processor);

    // Even though both banks hold the same values, switching sets all seven per-bank parameters.
    // Each one is set inside a host gesture, in parameter order 0 to 6, followed by a single
    // display update.
    processor.selectBank (1);

    EXPECT_EQ (processor.selectedBank.load(), 1);
    EXPECT_EQ (allValues (processor), before) << "both banks start as the defaults";
    EXPECT_EQ (host.gestures, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (host.displayUpdates, 1);
}

TEST (Banks, EditsStayWithTheirBankAndSharedSettingsNeverMove)
{
    KestrandProcessor processor;
    // Output and mixlock are set before any switch and checked at the end, to show that switches
    // and copies leave them alone.
    setPlain (processor, "output", -4.5f);
    setPlain (processor, "mixlock", 1.0f);

    setPlain (processor, "breathing", 0.2f);
    processor.selectBank (1);
    setPlain (processor, "breathing", 0.9f);
    // The copy puts bank B's live sound, with breathing at 0.9, into bank A's store.
    processor.copyToOtherBank();
    setPlain (processor, "space", 0.1f); // after the copy: bank A must not see it
    processor.selectBank (0);
    EXPECT_FLOAT_EQ (plain (processor, "breathing"), 0.9f) << "the copy made bank A bank B's sound";
    // Bank A's space stays at 0.55 because the 0.1 edit was made on bank B after the copy.
    EXPECT_FLOAT_EQ (plain (processor, "space"), 0.55f);

    setPlain (processor, "breathing", 0.2f);
    processor.selectBank (1);
    EXPECT_FLOAT_EQ (plain (processor, "breathing"), 0.9f);
    EXPECT_FLOAT_EQ (plain (processor, "space"), 0.1f);
    processor.selectBank (0);
    EXPECT_FLOAT_EQ (plain (processor, "breathing"), 0.2f);
    EXPECT_FLOAT_EQ (plain (processor, "space"), 0.55f);

    EXPECT_FLOAT_EQ (plain (processor, "output"), -4.5f);
    EXPECT_EQ (plain (processor, "mixlock"), 1.0f);
    EXPECT_FALSE (processor.loading.load());
}

TEST (Banks, EachBankBringsBackItsOwnMixDespiteTheMixLock)
{
    KestrandProcessor processor;
    processor.selectBank (1);
    setPlain (processor, "mix", 0.7f);
    processor.selectBank (0);
    // Bank B stored mix 0.7 before mixlock was turned on in bank A. Switching still brings each
    // bank's own mix back: B reads 0.7 and A reads 0.3.
    setPlain (processor, "mixlock", 1.0f);

    processor.selectBank (1);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.7f);
    processor.selectBank (0);
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.3f);
}

TEST (Banks, CopyTakesTheLiveSoundNotTheStaleStoredOne)
{
    KestrandProcessor processor;
    processor.loadPreset (8);
    HostRecorder host { processor };

    // The copy writes only the other bank's store, so no parameter changes and only the display
    // refreshes. After switching, bank B matches preset 8.
    processor.copyToOtherBank();
    EXPECT_EQ (host.parameterChanges, 0) << "a copy changes no parameter";
    EXPECT_EQ (host.displayUpdates, 1);
    EXPECT_EQ (processor.selectedBank.load(), 0);

    const auto before = allValues (processor);
    processor.selectBank (1);
    EXPECT_EQ (allValues (processor), before);
    EXPECT_EQ (processor.matchingPreset(), 8);
}

TEST (Banks, InvalidOrCurrentBankIsIgnoredSilently)
{
    KestrandProcessor processor;
    processor.selectBank (1);
    HostRecorder host { processor };

    // Banks 2, −1 and 1000 are out of range, and 1 is already selected, so none of the four calls
    // reaches the host.
    for (int bank : { 2, -1, 1, 1000 })
        processor.selectBank (bank);

    EXPECT_EQ (processor.selectedBank.load(), 1);
    EXPECT_EQ (host.parameterChanges, 0);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (host.displayUpdates, 0);
}

TEST (Banks, TheReverbTailContinuesThroughSwitchesAndSounds)
{
    constexpr int blockSize = 256;
    KestrandProcessor processor;
    processor.selectBank (1);
    processor.loadPreset (18); // a long, open sound in bank B
    processor.selectBank (0);
    setPlain (processor, "breathing", 0.0f);
    setPlain (processor, "space", 1.0f);
    setPlain (processor, "mix", 1.0f);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    // A 32-sample pulse of 0.5 followed by 20 silent blocks leaves a reverb tail to measure.
    run (processor, buffer, 1, [] (int, int i) { return i < 32 ? 0.5f : 0.0f; });
    run (processor, buffer, 20, [] (int, int) { return 0.0f; });

    processor.selectBank (1);
    // Preset 4 is loaded into bank B and copied to bank A before returning to A. None of these
    // changes may set resetPending, so the tail must still be audible in the next silent block.
    processor.loadPreset (4);
    processor.copyToOtherBank();
    processor.selectBank (0);
    EXPECT_FALSE (processor.resetPending.load());

    run (processor, buffer, 1, [] (int, int) { return 0.0f; });
    EXPECT_GT (buffer.getMagnitude (0, blockSize), 1.0e-4f) << "the tail must still ring after the changes";
}
