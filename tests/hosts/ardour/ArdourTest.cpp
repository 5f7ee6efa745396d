// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrand in a real DAW: Debian's Ardour 7, run headless through its Lua tools, hosts the
// build's LV2 and VST3 bundles on a stereo track. Each export must equal kestrand-render's
// output for the same take, settings and block size sample for sample; both bypasses must
// give the dry take and undoing them the reverb; Ardour's controls must show the plug-in's
// own values; and a saved session must bring back the parameters, both comparison banks and
// the sound. Scenario.h lists the steps; this file checks what they observed.

#include "ParameterGrid.h"
#include "Scenario.h"
#include "engine/ExactlyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <sstream>

namespace
{
using namespace ardourtest;

// Tests parameterised by the bundle's format, "LV2" or "VST3", as listed in
// INSTANTIATE_TEST_SUITE_P below. Every test reads what that bundle's scenario observed through
// `ran` and runs no Ardour process of its own.
class Ardour : public testing::TestWithParam<std::string>
{
protected:
    // The scenario for this bundle, run once per process; a test whose bundle Ardour could not
    // run fails here, saying why, and its body is skipped.
    void SetUp() override
    {
        // scenarioFor keeps each format's scenario in a static map. The first test of a bundle
        // runs the whole Ardour scenario, and every later test of that bundle reuses it.
        const auto& scenario = scenarioFor (GetParam());
        // The static set outlives every test. insert().second is true only the first time a format
        // is added, so the notes are printed once per bundle, not once per test.
        static std::set<std::string> reported;
        if (reported.insert (GetParam()).second)
            std::cout << "Ardour with the " << GetParam() << " bundle:\n  " << scenario.notes.joinIntoString ("\n  ") << std::endl;
        // A fatal assertion here leaves `ran` null. Google Test does not run a test body after
        // SetUp fails fatally, so no body ever dereferences a null `ran`.
        ASSERT_TRUE (scenario.failure.isEmpty()) << "Ardour could not run the " << GetParam() << " bundle: " << scenario.failure;
        ran = &scenario;
    }

    // Points into scenarioFor's std::map. Nodes of a std::map do not move when the other format's
    // scenario is added, so the pointer stays valid for the whole process.
    const Scenario* ran = nullptr;

    // An export by name, or nullptr (with a failure).
    const juce::AudioBuffer<float>* exported (const std::string& name)
    {
        // Exports are keyed by the names exportTakes lists, such as "demo-1" or "bypassed".
        const auto found = ran->exports.find (name);
        if (found != ran->exports.end())
            return &found->second;
        // ADD_FAILURE is not fatal, so a test goes on to its other exports. Each caller must check
        // for nullptr.
        ADD_FAILURE() << "no export named " << name;
        return nullptr;
    }
};

// Turns an amplitude into 20·log10 of it. For example, 0.5 gives -6.02 dBFS and 1e-4 gives -80
// dBFS. Zero and below print "-inf dBFS" instead of taking the log of a non-positive number.
std::string decibels (float level)
{
    std::ostringstream text;
    // With the default float format, precision counts significant digits, so -6.0206 prints as
    // -6.02.
    text.precision (3);
    if (level <= 0.0f)
        text << "-inf dBFS";
    else
        text << 20.0 * std::log10 (level) << " dBFS";
    return text.str();
}

// Sample for sample the same numbers (a NaN equals nothing).
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of a different shape are unequal without any sample being read.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! kestrand::exactlyEqual (a.getSample (channel, i), b.getSample (channel, i)))
                return false;
    return true;
}

// Returns the largest absolute sample over every channel in [start, start + count). It is 0 for an
// all-silent range.
float peak (const juce::AudioBuffer<float>& audio, int start, int count)
{
    float result = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        result = std::max (result, audio.getMagnitude (channel, start, count));
    return result;
}

// Nothing when `actual` equals `expected` sample for sample; otherwise what is wrong with it,
// in words. `take` is what was played.
std::string mismatch (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected, const Take& take)
{
    // An empty string from this function means the buffers match. Every other return is a sentence
    // for the failure message.
    std::ostringstream text;
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
    {
        // The shape is checked first because the sample loops below index both buffers by
        // `actual`'s size.
        text << "it has " << actual.getNumSamples() << " samples in " << actual.getNumChannels() << " channels, not "
             << expected.getNumSamples() << " in " << expected.getNumChannels();
        return text.str();
    }
    if (identical (actual, expected))
        return {};

    // `differing` counts mismatched samples over both channels. `first` is the earliest sample
    // index that differs in any channel. Because the test is strict (i < first), the lower channel
    // wins a tie at the same index.
    long differing = 0;
    int first = -1, firstChannel = 0;
    float largest = 0.0f;
    for (int channel = 0; channel < actual.getNumChannels(); ++channel)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (const float difference = std::abs (actual.getSample (channel, i) - expected.getSample (channel, i));
                ! kestrand::exactlyEqual (difference, 0.0f))
            {
                ++differing;
                largest = std::max (largest, difference);
                // `first < 0` means no difference has been seen yet.
                if (first < 0 || i < first)
                    first = i, firstChannel = channel;
            }

    // The dry-take hint is given only when `expected` is not itself the dry input, so a bypass
    // comparison against take.input never gets it. Otherwise, if `expected` is silent before the
    // take starts but `actual` is not, the plug-in carried sound over from earlier audio.
    if (identical (actual, take.input) && ! identical (expected, take.input))
        text << "it is the dry take, without any reverb; ";
    else if (kestrand::exactlyEqual (peak (expected, 0, take.silenceBefore), 0.0f) && peak (actual, 0, take.silenceBefore) > 0.0f)
        text << "it is not silent before the take starts (peak " << decibels (peak (actual, 0, take.silenceBefore)) << " in the first "
             << take.silenceBefore << " samples): the plug-in still rang from earlier audio; ";

    // Times are sample / sampleRate. At 48 kHz, sample 96000 reads 2 s, and with silenceBefore =
    // 48000 it is 1 s into the take. The total counts both channels of a stereo buffer.
    text << "the first difference is at sample " << first << " (" << first / sampleRate << " s, " << (firstChannel == 0 ? "left" : "right")
         << " channel, " << (first - take.silenceBefore) / sampleRate << " s into the take), " << differing << " of "
         << 2 * actual.getNumSamples() << " samples differ, by up to " << largest << " (" << decibels (largest) << ")";
    return text.str();
}

// fromTokens splits on '|' and on space, so "Fx|Reverb" gives {"Fx", "Reverb"}. contains compares
// whole tokens with case, so a category such as "Reverbs" does not count.
TEST_P (Ardour, FilesTheBundleUnderReverb)
{
    // A VST3's category is a list ("Fx|Reverb"), an LV2's the label of its class ("Reverb Plugin").
    EXPECT_TRUE (juce::StringArray::fromTokens (ran->category, "| ", {}).contains ("Reverb"))
        << "Ardour's plug-in list files the " << GetParam() << " bundle under \"" << ran->category << "\", not with the reverbs";
}

// Each export is compared with the render tool at the block size Ardour reported in its "block"
// fact, not the 1024 the job asked for. demo-2 is checked against demo-1 in its own test.
TEST_P (Ardour, ExportsOfEachTakeMatchTheRenderTool)
{
    for (const auto& [exportName, takeName] :
         { std::pair { "demo-1", "demo" }, std::pair { "left", "left" }, std::pair { "right", "right" } })
        if (const auto* audio = exported (exportName))
        {
            const auto wrong = mismatch (*audio, renderedTake (takeName, ran->blockSize), timeline().take (takeName));
            EXPECT_TRUE (wrong.empty()) << "Ardour's export of the " << takeName << " take through the " << GetParam()
                                        << " bundle differs from kestrand-render's output for the same take, settings and block size ("
                                        << ran->blockSize << "): " << wrong;
        }
}

TEST_P (Ardour, HardLeftAndHardRightTakesRingOnInBothChannels)
{
    // The threshold is an RMS amplitude, not a peak.
    constexpr float tailRmsAbove = 1.0e-4f; // -80 dBFS
    for (const char* side : { "left", "right" })
        if (const auto* audio = exported (side))
        {
            const auto& take = timeline().take (side);
            // The window opens 0.1 s after the take's sound ends, so the direct sound is over and
            // only the tail is measured. It then lasts one second. At 48 kHz that is from
            // silenceBefore + soundLength + 4800, for 48000 samples.
            const int from = take.silenceBefore + take.soundLength + static_cast<int> (0.1 * sampleRate);
            const int count = static_cast<int> (1.0 * sampleRate);
            // Both channels are checked. A take panned hard to one side must still leave a tail in
            // the opposite channel.
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_GT (audio->getRMSLevel (channel, from, count), tailRmsAbove)
                    << "the " << side << "-only take through the " << GetParam() << " bundle leaves no reverb tail in the "
                    << (channel == 0 ? "left" : "right") << " channel: RMS " << decibels (audio->getRMSLevel (channel, from, count))
                    << " in the second after it";
        }
}

// Both exports come from the same process, one after the other. The second is compared with the
// first rather than with the render, so the test isolates anything left over from one export into
// the next.
TEST_P (Ardour, SecondExportOfTheSameRangeEqualsTheFirst)
{
    const auto* first = exported ("demo-1");
    const auto* second = exported ("demo-2");
    if (first != nullptr && second != nullptr)
    {
        const auto wrong = mismatch (*second, *first, timeline().take ("demo"));
        EXPECT_TRUE (wrong.empty()) << "exporting the demo take a second time through the " << GetParam()
                                    << " bundle gives other audio than the first export: " << wrong;
    }
}

// One way of bypassing the insert, and the names of the two exports that step makes.
struct BypassCase
{
    // Words naming the bypass in the failure message.
    const char* what;
    const char* engaged; // the export with the bypass engaged
    const char* undone;  // the export after undoing it
};

// Each case is one scenario step. It engages the bypass, waits, exports, undoes the bypass, waits
// and exports again, all in one process on the "set" snapshot.
TEST_P (Ardour, EveryBypassGivesTheDryTakeAndUndoingItBringsTheReverbBack)
{
    const auto& take = timeline().take ("demo");
    for (const auto& bypass : { BypassCase { "Kestrand's own Bypass", "bypassed", "unbypassed" },
                                BypassCase { "Ardour's bypass of the insert", "host-bypassed", "host-enabled" },
                                BypassCase { "deactivating the insert", "deactivated", "reactivated" } })
    {
        if (const auto* audio = exported (bypass.engaged))
        {
            // The expected audio is the dry input, so mismatch never gives its dry-take hint here.
            // The message instead says whether the export came out as the full reverb.
            const auto wrong = mismatch (*audio, take.input, take);
            EXPECT_TRUE (wrong.empty()) << "with " << bypass.what << " on, the " << GetParam() << " bundle's export is not the dry take: "
                                        << (identical (*audio, renderedTake ("demo", ran->blockSize)) ? "it is the full reverb; " : "")
                                        << wrong;
        }
        if (const auto* audio = exported (bypass.undone))
        {
            // After undoing the bypass, the export must again equal a fresh render sample for
            // sample, not just sound like a reverb.
            const auto wrong = mismatch (*audio, renderedTake ("demo", ran->blockSize), take);
            EXPECT_TRUE (wrong.empty()) << "after undoing " << bypass.what << ", the " << GetParam()
                                        << " bundle's export is not kestrand-render's reverb of the take: " << wrong;
        }
    }
}

TEST_P (Ardour, ShowsThePluginsOwnValues)
{
    // A value means what the plug-in makes of it: the nearest point of the parameter's grid.
    const ParameterGrid grid;
    // Maps a control's shown value to what the plug-in would hold: VST3 values are normalised and
    // converted to plain first, LV2 values are already plain, and held then snaps the result to
    // the grid.
    const auto meaning = [&] (const std::string& id, double shownValue)
    { return grid.held (id, grid.fromShown (GetParam(), id, shownValue)); };

    // Each moment pairs with the snapshot saved right after that "show" in the same step. "after
    // insertion" and "after setting" come from the first step, "after reload" from the reload
    // step.
    for (const auto& [moment, snapshot] :
         { std::pair { "after insertion", "inserted" }, std::pair { "after setting", "set" }, std::pair { "after reload", "reloaded" } })
    {
        // shown is keyed by the moment label, and states by the snapshot name.
        const auto shown = ran->shown.find (moment);
        const auto state = ran->states.find (snapshot);
        if (shown == ran->shown.end() || state == ran->states.end())
        {
            ADD_FAILURE() << "nothing was observed " << moment;
            continue;
        }

        std::ostringstream wrong;
        wrong.precision (9);
        // Every parameter in the table is checked, so a control Ardour does not show at all is
        // reported too.
        for (const auto& row : kestrand::parameterTable)
        {
            const auto real = state->second.parameters.find (row.id);
            const auto host = shown->second.find (row.id);
            if (real == state->second.parameters.end() || host == shown->second.end())
                wrong << "\n  " << row.name << ": "
                      << (host == shown->second.end() ? "Ardour shows no control" : "the plug-in saved no value");
            else if (! kestrand::exactlyEqual (meaning (row.id, host->second), static_cast<float> (real->second)))
                wrong << "\n  " << row.name << ": Ardour shows " << host->second
                      << (GetParam() == "VST3" ? " (" + std::to_string (meaning (row.id, host->second)) + ")" : "")
                      << ", the plug-in holds " << real->second;
        }
        // All mismatches of one moment go into a single failure, one line each.
        EXPECT_TRUE (wrong.str().empty()) << "Ardour's controls for the " << GetParam() << " bundle do not show the plug-in's values "
                                          << moment << ":" << wrong.str();
    }

    // What the host set is what the plug-in holds.
    if (const auto state = ran->states.find ("set"); state != ran->states.end())
    {
        // testSettings holds plain values, and grid.held snaps each to the grid. A setting between
        // grid points therefore passes when the plug-in holds the nearest point. A missing value
        // gives NaN, which EXPECT_EQ never matches.
        for (const auto& [id, value] : testSettings())
        {
            const auto held = state->second.parameters.find (id);
            EXPECT_EQ (held == state->second.parameters.end() ? NAN : static_cast<float> (held->second), grid.held (id, value))
                << kestrand::findParameter (id)->name << " set to " << value << " through Ardour's control did not reach the " << GetParam()
                << " bundle";
        }
    }
}

TEST_P (Ardour, ReloadBringsBackTheParametersAndBothBanks)
{
    // "set" is saved by the first step. "reloaded" is saved by a later process that opened the
    // "set" snapshot.
    const auto saved = ran->states.find ("set");
    const auto reloaded = ran->states.find ("reloaded");
    if (saved == ran->states.end() || reloaded == ran->states.end())
    {
        ADD_FAILURE() << "the plug-in's state was not saved before and after the reload";
        return;
    }

    // If both banks held the same sound, a swap of A and B could not be seen. The assertion
    // therefore stops the test rather than let it pass without proof.
    ASSERT_NE (saved->second.banks[0], saved->second.banks[1])
        << "the saved session holds the same sound in both banks, so it cannot show whether they come back";
    // The maps must hold the same ids with exactly the same double values.
    EXPECT_EQ (reloaded->second.parameters, saved->second.parameters)
        << "the " << GetParam() << " bundle's parameters changed when Ardour reloaded the session";
    EXPECT_EQ (reloaded->second.selectedBank, saved->second.selectedBank)
        << "the " << GetParam() << " bundle came back from the reload with the other bank selected";
    // Index 0 is bank A and index 1 is bank B.
    for (int bank = 0; bank < 2; ++bank)
        EXPECT_EQ (reloaded->second.banks[static_cast<size_t> (bank)], saved->second.banks[static_cast<size_t> (bank)])
            << "bank " << (bank == 0 ? "A" : "B") << " of the " << GetParam() << " bundle did not come back from the reload";
}

// Both exports come from Ardour. demo-1 is from the first step, and "reloaded" is from the process
// that reopened the saved "set" snapshot.
TEST_P (Ardour, ReloadBringsBackTheSound)
{
    const auto* before = exported ("demo-1");
    const auto* after = exported ("reloaded");
    if (before != nullptr && after != nullptr)
    {
        const auto wrong = mismatch (*after, *before, timeline().take ("demo"));
        EXPECT_TRUE (wrong.empty()) << "after Ardour saved and reopened the session, exporting the demo take through the " << GetParam()
                                    << " bundle gives other audio than before: " << wrong;
    }
}

// An automation lane on one of the LV2's ports, played, is what the plug-in plays.
TEST_P (Ardour, AnAutomationLaneOnAPortChangesTheSound)
{
    // The scenario runs the automation step only for LV2, so the VST3 run has no "automated"
    // export.
    if (GetParam() != "LV2")
        GTEST_SKIP() << "the LV2's ports are automated here; the VST3's parameters are Ardour's own plug-in controls as before";
    if (const auto* audio = exported ("automated"))
    {
        // automatedSettings is testSettings with mix replaced by automatedMix(). The "changed
        // nothing" hint fires when the export still equals the un-automated render.
        const auto wrong = mismatch (*audio, renderedTake ("demo", ran->blockSize, automatedSettings()), timeline().take ("demo"));
        EXPECT_TRUE (wrong.empty()) << "with an automation lane holding the mix at " << automatedMix()
                                    << ", Ardour's export is not kestrand-render's output at that mix: "
                                    << (identical (*audio, renderedTake ("demo", ran->blockSize)) ? "the lane changed nothing; " : "")
                                    << wrong;
    }
}

// A session saved with the earlier LV2 (JUCE's client) opens with its parameters, both banks
// and the selected bank, plays them, and Ardour's controls show them.
TEST_P (Ardour, AnOldLv2SessionOpensWithItsValuesAndBothBanks)
{
    // makeOldSession and the "old-session" step run only for the LV2 bundle.
    if (GetParam() != "LV2")
        GTEST_SKIP() << "the old session is an LV2 one";

    // The fixture's state.ttl is read once per process.
    const auto& old = oldSessionState();
    // These preconditions make the checks below meaningful. Every parameter must be present, and
    // the banks must differ so that a swap would show.
    ASSERT_EQ (old.parameters.size(), kestrand::parameterTable.size()) << "the fixture's state does not hold every parameter";
    ASSERT_NE (old.banks[0], old.banks[1]) << "the fixture holds the same sound in both banks";
    // "reopened-old" is saved by the old-session step after it opens the spliced session and
    // waits.
    const auto reopened = ran->states.find ("reopened-old");
    ASSERT_NE (reopened, ran->states.end()) << "the old session was not saved again";
    EXPECT_EQ (reopened->second.parameters, old.parameters) << "the old session's parameters did not come back";
    EXPECT_EQ (reopened->second.selectedBank, old.selectedBank) << "the old session came back with the other bank selected";
    for (int bank = 0; bank < 2; ++bank)
        EXPECT_EQ (reopened->second.banks[static_cast<size_t> (bank)], old.banks[static_cast<size_t> (bank)])
            << "bank " << (bank == 0 ? "A" : "B") << " of the old session did not come back";

    const auto shown = ran->shown.find ("in the old session");
    ASSERT_NE (shown, ran->shown.end()) << "nothing was observed in the old session";
    // The shown values are compared as plain values with no grid step, since Ardour's LV2 controls
    // show plain values.
    for (const auto& row : kestrand::parameterTable)
    {
        const auto host = shown->second.find (row.id);
        // A missing control prints as NaN in the message.
        EXPECT_TRUE (host != shown->second.end()
                     && kestrand::exactlyEqual (static_cast<float> (host->second), static_cast<float> (old.parameters.at (row.id))))
            << "in the old session, Ardour shows " << (host == shown->second.end() ? NAN : host->second) << " for " << row.name
            << ", the plug-in holds " << old.parameters.at (row.id);
    }

    if (const auto* audio = exported ("old"))
    {
        // The expected audio is rendered with the fixture's own parameter values, in the map order
        // oldSessionSettings returns.
        const auto wrong = mismatch (*audio, renderedTake ("demo", ran->blockSize, oldSessionSettings()), timeline().take ("demo"));
        EXPECT_TRUE (wrong.empty()) << "the old session does not play its own values: " << wrong;
    }
}

// Names each instance after its format, so a test reads, for example,
// Bundles/Ardour.ReloadBringsBackTheSound/LV2.
std::string bundleName (const testing::TestParamInfo<std::string>& bundle)
{
    return bundle.param;
}

// Every TEST_P runs once per bundle. Each bundle's scenario runs on first use, in whichever order
// Google Test runs the tests.
INSTANTIATE_TEST_SUITE_P (Bundles, Ardour, testing::Values ("LV2", "VST3"), bundleName);

} // namespace
