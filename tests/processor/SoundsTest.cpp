// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/FactorySounds.h"
#include "persistence/StoredValue.h"
#include "testsupport/PersistenceHarness.h"

#include <climits>
#include <set>
#include <string>

using namespace testsupport;

// Output is set to -3 before the loop so the checks after it can show that no row's load touched
// the trim; each row is then validated value by value, loaded, compared live, and must be
// recognised by matchingPreset as its own index.
TEST (Sounds, EveryFactoryRowIsValidAndLoadsAndMatchesItself)
{
    KestrandProcessor processor;
    setPlain (processor, "output", -3.0f);
    // A set drops repeated names, so the size check after the loop catches duplicates: two rows
    // sharing a name would leave 19 entries instead of 20.
    std::set<std::string> names;

    for (int index = 0; index < static_cast<int> (kestrand::presets.size()); ++index)
    {
        const auto& row = kestrand::presets[static_cast<std::size_t> (index)];
        names.insert (row.name);
        // Patch entries pair with KestrandProcessor::ids by position, so patch[i] is validated
        // against the rule for ids[i].
        for (std::size_t i = 0; i < row.patch.size(); ++i)
            EXPECT_TRUE (kestrand::validValue (KestrandProcessor::ids[i], row.patch[i])) << row.name << " " << KestrandProcessor::ids[i];

        // The same processor is reused for every row, so each load starts from the previous row's
        // sound and must overwrite all of it for the comparison below to pass.
        processor.loadPreset (index);
        expectLivePatch (processor, row.patch, row.name);
        EXPECT_EQ (processor.matchingPreset(), index) << row.name;
    }

    // Twenty is also the table size the other tests rely on: index 20 is out of range and 19 is
    // the last valid index.
    EXPECT_EQ (names.size(), 20u) << "factory sound names must be distinct";
    EXPECT_FLOAT_EQ (plain (processor, "output"), -3.0f) << "a factory sound never carries the output trim";
    EXPECT_EQ (plain (processor, "mixlock"), 0.0f);
    // Both flags are read after the last load: loading must be lowered once loadPreset returns,
    // and resetPending staying false shows a factory load does not ask for a reset.
    EXPECT_FALSE (processor.loading.load());
    EXPECT_FALSE (processor.resetPending.load()) << "factory sounds keep the reverb tail";
}

TEST (Sounds, MixLockKeepsTheCurrentMixAndStillSetsAllSeven)
{
    KestrandProcessor processor;
    // Mixlock is switched on before the recorder is attached, so that change is not counted among
    // the host events checked below.
    setPlain (processor, "mixlock", 1.0f);
    HostRecorder host { processor };

    processor.loadPreset (0);

    // Patch slot 4 is the mix; the expected patch keeps the 0.3 the fresh processor already held
    // instead of row 0's value.
    auto expected = kestrand::presets[0].patch;
    expected[4] = 0.3f;
    expectLivePatch (processor, expected);
    EXPECT_EQ (processor.matchingPreset(), -1) << "row 0's mix is 0.36, the live mix stayed 0.3";
    // Indexes 0 to 6 are the seven patch parameters in order; the locked mix still gets its
    // gesture even though its value does not change.
    EXPECT_EQ (host.gestures, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 })) << "one gesture per patch parameter, mix included";
    EXPECT_EQ (host.gestureEnds, 7);
    EXPECT_EQ (host.displayUpdates, 0);
    EXPECT_EQ (plain (processor, "mixlock"), 1.0f);
}

TEST (Sounds, IndicesOutsideTheTableChangeNothing)
{
    KestrandProcessor processor;
    HostRecorder host { processor };
    // The snapshot is taken after the recorder is attached, so both the values and the host
    // counters must stay untouched by every call below.
    const auto before = allValues (processor);

    // -1 and 20 sit just outside 0..19; INT_MIN and INT_MAX are the extremes of int.
    for (int index : { -1, 20, INT_MIN, INT_MAX })
        processor.loadPreset (index);

    EXPECT_EQ (allValues (processor), before);
    EXPECT_EQ (host.parameterChanges, 0);
    EXPECT_TRUE (host.gestures.empty());
}

TEST (Sounds, MatchingHonoursEachValuesToleranceAndBypass)
{
    // The live values sit on the parameters' step grid; the tolerances absorb rounding only.
    struct Case
    {
        const char* id;
        float offset;
        bool matches;
    };
    // The offsets bracket each tolerance: breathing, space and mix accept 0.00009 but not 0.00011,
    // while bloom and sensitivity accept 0.009 but not 0.011. Signs vary to cover both directions.
    const Case cases[] = {
        { "breathing", 0.00009f, true },  { "breathing", 0.00011f, false },  { "space", -0.00009f, true }, { "space", -0.00011f, false },
        { "mix", 0.00009f, true },        { "mix", 0.00011f, false },        { "bloom", 0.009f, true },    { "bloom", 0.011f, false },
        { "sensitivity", -0.009f, true }, { "sensitivity", -0.011f, false },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case keeps one nudged value from carrying into the next case.
        KestrandProcessor processor;
        processor.loadPreset (3);
        auto* raw = processor.parameters.getRawParameterValue (c.id);
        // Writing the raw atomic changes the live value directly, shifting only the parameter
        // under test away from row 3.
        raw->store (raw->load() + c.offset);
        EXPECT_EQ (processor.matchingPreset(), c.matches ? 3 : -1) << c.id << " off by " << c.offset;
    }

    KestrandProcessor processor;
    processor.loadPreset (3);
    // Row 3 is loaded untouched here, so the only difference from the earlier matching case is
    // bypass.
    setPlain (processor, "bypass", 1.0f);
    EXPECT_EQ (processor.matchingPreset(), -1) << "a bypassed sound matches no factory sound";
}

TEST (Sounds, HostSeesOneUnnamedProgramWhateverIsLoaded)
{
    KestrandProcessor processor;
    processor.loadPreset (5);
    // Even an explicit request for program 7 leaves the host with a single program 0 whose name is
    // empty.
    processor.setCurrentProgram (7);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

// The audio thread must never take a snapshot in the middle of a whole-sound write.
TEST (Sounds, EveryWholeSoundWriteHappensWhileLoadingIsRaised)
{
    // The preset file and the saved state come from a separate source processor: the file holds
    // row 11 with output -2, and the state holds bank 1, row 12.
    TempFolder temp;
    KestrandProcessor source;
    source.loadPreset (11);
    setPlain (source, "output", -2.0f);
    const auto presetFile = temp.file ("thawing.kestrand");
    ASSERT_TRUE (source.savePresetFile (presetFile).wasOk());
    source.selectBank (1);
    source.loadPreset (12);
    const auto state = saveState (source);

    KestrandProcessor processor;
    HostRecorder host { processor };

    // Every whole-sound write path runs in turn: factory loads from both banks, a preset file load
    // and a state restore.
    processor.loadPreset (7);
    processor.selectBank (1);
    processor.loadPreset (2);
    processor.selectBank (0);
    ASSERT_TRUE (processor.loadPresetFile (presetFile).wasOk());
    restoreState (processor, state);

    // More than 30 changes proves the writes really reached the host, so the zero count of changes
    // made while loading was lowered is not trivially met.
    EXPECT_GT (host.parameterChanges, 30);
    EXPECT_EQ (host.changesWhileNotLoading, 0);
    EXPECT_FALSE (processor.loading.load());
}
