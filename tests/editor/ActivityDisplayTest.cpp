// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ActivityDisplay.h"
#include "editor/PluginEditor.h"
#include "testsupport/EditorInspector.h"
#include "testsupport/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace display = kestrand::display;
using kestrand::layout::Control;

// The table pins the thresholds by example. A gain more than 0.0015 below its trace reads
// "retreating", and more than 0.0015 above reads "blooming". Anything closer counts as steady,
// which reads "open" only above 0.985. For example, 0.898 against 0.9 differs by 0.002 and
// retreats, while 0.899 differs by 0.001, so it is steady at or below 0.985 and reads "held back".
// Bypass outranks a dry mix, and a mix of 0.001 already counts as wet.
TEST (StatusWord, ComparesTheGainWithItsSmoothedTraceAndLetsBypassAndDryMixOverride)
{
    struct Case
    {
        const char* story;
        // gain is the current value and smoothedOpen the trace it is compared with; bypass and mix
        // arrive as plain parameter floats.
        float gain, smoothedOpen, bypass, mix;
        const char* expected;
    };
    const Case cases[] {
        { "gain falling below its trace", 0.5f, 1.0f, 0.0f, 0.3f, "retreating" },
        { "just more than 0.0015 below", 0.898f, 0.9f, 0.0f, 0.3f, "retreating" },
        { "within 0.0015 below: steady", 0.899f, 0.9f, 0.0f, 0.3f, "held back" },
        { "gain rising above its trace", 0.9f, 0.5f, 0.0f, 0.3f, "blooming" },
        { "just more than 0.0015 above", 0.902f, 0.9f, 0.0f, 0.3f, "blooming" },
        { "steady at 0.99 is open", 0.99f, 0.99f, 0.0f, 0.3f, "open" },
        { "steady at exactly 0.985 is held back", 0.985f, 0.985f, 0.0f, 0.3f, "held back" },
        { "steady at 1.0", 1.0f, 1.0f, 0.0f, 0.3f, "open" },
        { "bypass on, whatever the gain", 0.5f, 1.0f, 1.0f, 0.3f, "bypassed" },
        { "bypass on beats dry mix", 1.0f, 1.0f, 1.0f, 0.0f, "bypassed" },
        { "mix 0", 0.5f, 1.0f, 0.0f, 0.0f, "dry only" },
        { "mix at exactly 0.001 is not dry", 1.0f, 1.0f, 0.0f, 0.001f, "open" },
    };
    // Each row is labelled with its story so a failure names the situation, not just the strings.
    for (const auto& c : cases)
        EXPECT_STREQ (display::statusWord (c.gain, c.smoothedOpen, c.bypass, c.mix), c.expected) << c.story;
}

// The banner tests bypass, then a zero mix, then zero breathing, then whether the smoothed input
// is above 0.015; only the first condition that holds picks the text.
TEST (Banner, FirstMatchingConditionWins)
{
    struct Case
    {
        const char* story;
        float bypass, mix, breathing, smoothedInput;
        const char* expected;
    };
    // Input exactly at 0.015 falls through to "ROOM TO BREATHE" because the playing check is
    // strictly greater, while 0.0151 passes it.
    const Case cases[] {
        { "bypass on, whatever mix and breathing", 1.0f, 0.0f, 0.0f, 0.5f, "BYPASSED - ORIGINAL AUDIO" },
        { "mix 0", 0.0f, 0.0f, 0.0f, 0.5f, "DRY ONLY - RAISE MIX" },
        { "breathing 0", 0.0f, 0.3f, 0.0f, 0.5f, "ORDINARY REVERB" },
        { "input exactly 0.015 is not playing", 0.0f, 0.3f, 0.65f, 0.015f, "ROOM TO BREATHE" },
        { "input 0.0151 is playing", 0.0f, 0.3f, 0.65f, 0.0151f, "LISTENING TO YOUR PLAYING" },
        { "silence", 0.0f, 0.3f, 0.65f, 0.0f, "ROOM TO BREATHE" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (display::banner (c.bypass, c.mix, c.breathing, c.smoothedInput), c.expected) << c.story;

    // Overload is strictly above 1.0, so a peak of exactly 1.0 does not light the warning.
    EXPECT_FALSE (display::overloaded (1.0f)) << "a peak of exactly full scale is no overload";
    EXPECT_TRUE (display::overloaded (1.0001f));
}

// These expectations amount to rounding (dB + 60) / 2.5 up and capping it at 24. For example, -3
// dB gives 22.8 and lights 23 segments, -59 dB gives 0.4 and lights 1, and -60 dB or below lights
// none.
TEST (ActivityReadouts, PercentTruncatesAndMetersLightOneSegmentPer2Point5Db)
{
    EXPECT_EQ (display::openPercent (0.996f), 99) << "truncated, not rounded";
    EXPECT_EQ (display::openPercent (0.734f), 73);
    EXPECT_EQ (display::openPercent (1.0f), 100);
    EXPECT_EQ (display::openPercent (0.0f), 0);

    // Converts decibels to linear amplitude, 10^(dB/20), so the cases can be written in dB.
    const auto fromDb = [] (float db) { return std::pow (10.0f, db / 20.0f); };
    EXPECT_EQ (display::litSegments (fromDb (-31.0f)), 12) << "n = 11.6";
    EXPECT_EQ (display::litSegments (fromDb (-59.0f)), 1) << "anything above -60 dB lights the bottom segment";
    EXPECT_EQ (display::litSegments (fromDb (-2.0f)), 24) << "above -2.5 dB lights the top one";
    EXPECT_EQ (display::litSegments (fromDb (-3.0f)), 23);
    EXPECT_EQ (display::litSegments (1.0f), 24);
    EXPECT_EQ (display::litSegments (8.0f), 24);
    // 0.0009 is about -60.9 dB, just under the bottom segment's range.
    EXPECT_EQ (display::litSegments (0.0009f), 0) << "below -60 dB";
    EXPECT_EQ (display::litSegments (1.0e-6f), 0);
    EXPECT_EQ (display::litSegments (0.0f), 0);
}

// An editor on a processor whose published values the test sets, as the audio thread would.
struct RefreshTest : testing::Test
{
    // Declared first so it is destroyed after the editor made from it.
    KestrandProcessor processor;
    // The unique_ptr owns the editor and deletes it at the end of each test, before the processor.
    std::unique_ptr<juce::AudioProcessorEditor> window { processor.createEditorIfNeeded() };
    // A reference dynamic_cast throws std::bad_cast if the editor is of another type, so the
    // fixture fails loudly instead of inspecting the wrong class.
    EditorInspector inspect { dynamic_cast<KestrandEditor&> (*window) };

    // Ticks until the word stops changing; returns the words seen, each once, in order.
    std::vector<juce::String> wordsUntilSteady (int ticks = 120)
    {
        std::vector<juce::String> words;
        for (int i = 0; i < ticks; ++i)
        {
            inspect.editor.refresh();
            // Only a change from the last recorded word is appended, so a word that returns after
            // a different one is listed again.
            if (words.empty() || words.back() != inspect.editor.displayState().statusWord)
                words.push_back (inspect.editor.displayState().statusWord);
        }
        return words;
    }
};

TEST_F (RefreshTest, StatusWordFollowsTheGainAgainstItsSmoothedTrace)
{
    inspect.editor.refresh();
    // With no audio the openness trace starts full at 1.0 and the gain matches it, so the word is
    // "open".
    EXPECT_EQ (inspect.editor.displayState().statusWord, "open") << "freshly opened, no audio yet";

    // 0.998 sits 0.002 below the full trace, past the 0.0015 margin.
    processor.breathingGain = 0.998f;
    inspect.editor.refresh();
    EXPECT_EQ (inspect.editor.displayState().statusWord, "retreating") << "compared with the trace before this tick moved it";

    processor.breathingGain = 0.5f;
    // The trace eases toward 0.5, reading "retreating" while the gap exceeds 0.0015. Once the gap
    // closes it is steady at about 0.5, below 0.985, so it reads "held back".
    EXPECT_EQ (wordsUntilSteady(), (std::vector<juce::String> { "retreating", "held back" }));
    EXPECT_NEAR (inspect.editor.displayState().smoothedOpen, 0.5f, 0.0015f);

    processor.breathingGain = 1.0f;
    // Rising back to 1.0 reads "blooming" until the trace catches up, then steady above 0.985
    // reads "open".
    EXPECT_EQ (wordsUntilSteady(), (std::vector<juce::String> { "blooming", "open" }));

    processor.setParameter ("bypass", 1.0f);
    processor.breathingGain = 0.2f;
    // Bypass wins from the first tick even with the gain far below the trace, so five ticks see
    // only one word.
    EXPECT_EQ (wordsUntilSteady (5), (std::vector<juce::String> { "bypassed" }));

    processor.setParameter ("bypass", 0.0f);
    processor.setParameter ("mix", 0.0f);
    inspect.editor.refresh();
    EXPECT_EQ (inspect.editor.displayState().statusWord, "dry only");
}

// Both histories hold 100 entries with the newest at index 99, and each tick shifts them by one.
TEST_F (RefreshTest, EachTickScrollsBothTracesAndBankButtonsAddATick)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (inspect.editor.displayState().openHistory[static_cast<std::size_t> (i)], 1.0f) << "the openness trace starts full";

    processor.inputLevel = 0.1f;
    processor.breathingGain = 0.6f;
    inspect.editor.refresh();

    const auto& input = inspect.editor.displayState().inputHistory;
    const auto& open = inspect.editor.displayState().openHistory;
    EXPECT_FLOAT_EQ (inspect.editor.displayState().smoothedInput, 0.03f) << "0.3 of the way to the input level";
    EXPECT_FLOAT_EQ (input[99], 0.09f) << "three times the smoothed input";
    EXPECT_FLOAT_EQ (inspect.editor.displayState().smoothedOpen, 0.9f) << "0.25 of the way to the gain";
    EXPECT_FLOAT_EQ (open[99], 0.9f);
    // The slot before the newest still holds the starting values: an empty input and a full
    // openness trace.
    EXPECT_EQ (input[98], 0.0f);
    EXPECT_EQ (open[98], 1.0f);

    // The bank button's handler refreshes the display, which shows up as the traces shifting one
    // more place.
    inspect.button (Control::bankBButton).onClick();
    EXPECT_FLOAT_EQ (input[98], 0.09f) << "the bank switch ticked once more";
    EXPECT_FLOAT_EQ (open[98], 0.9f);
    EXPECT_EQ (open[97], 1.0f);

    processor.inputLevel = 1.0f;
    // Smoothing moves 0.3 of the way per tick, so the smoothed input passes 1/3 within a few
    // ticks; by 30 ticks its tripled value is clamped.
    for (int i = 0; i < 30; ++i)
        inspect.editor.refresh();
    EXPECT_EQ (input[99], 1.0f) << "an envelope above 1/3 fills the trace and no more";
}

TEST_F (RefreshTest, CustomSettingsKeepTheLastMatchedSoundForBrowsing)
{
    // Selected list ids are the preset index plus one, as the assertions show.
    processor.loadPreset (4);
    inspect.editor.refresh();
    EXPECT_EQ (inspect.editor.soundList().getSelectedId(), 5);
    EXPECT_EQ (inspect.editor.lastPresetIndex(), 4);

    processor.setParameter ("space", 0.123f);
    inspect.editor.refresh();
    // A ComboBox id of 0 means no item is selected; a space value belonging to no preset leaves
    // the list without a match.
    EXPECT_EQ (inspect.editor.soundList().getSelectedId(), 0);
    EXPECT_EQ (inspect.editor.soundList().spokenValue(), "custom settings");
    EXPECT_EQ (inspect.editor.lastPresetIndex(), 4) << "the last match stays the base for < and >";

    // "Next" steps from the remembered index 4, not from the empty selection.
    inspect.button (Control::nextButton).onClick();
    EXPECT_EQ (processor.matchingPreset(), 5);
}
// An open editor asks for repaints only where its picture changes: nothing while it is silent,
// the display, status line and banner while the player plays.
TEST_F (RefreshTest, SilenceRepaintsNothingAndPlayingRepaintsTheDisplay)
{
    namespace painted = kestrand::layout::painted;
    // Converts a layout Box into an integer rectangle comparable with the recorded repaint areas.
    const auto box = [] (kestrand::layout::Box b) { return juce::Rectangle<int> (b.x, b.y, b.width, b.height); };
    const auto ticks = [this] (int count)
    {
        for (int i = 0; i < count; ++i)
            inspect.editor.refresh();
    };

    // A JUCE component that is not visible drops repaint requests, so the window is shown before
    // anything is recorded.
    window->setVisible (true);
    ticks (2); // the first tick relabels the copy button
    // The recorder is installed after the first ticks so the one-off relabelling is not counted as
    // a repaint.
    auto& recorder = RepaintRecorder::install (*window);

    ticks (90);
    EXPECT_TRUE (recorder.areas().isEmpty()) << "three silent seconds asked to repaint " << recorder.areas().getBounds().toString();

    processor.inputLevel = 0.2f;
    processor.wetLevel = 0.1f;
    processor.breathingGain = 0.7f;
    inspect.editor.refresh();
    // containsRectangle requires each part to lie wholly inside the repainted region, not merely
    // touch it.
    for (const auto part : { painted::displayArea, painted::statusLine, painted::bannerBox })
        EXPECT_TRUE (recorder.areas().containsRectangle (box (part))) << box (part).toString() << " not repainted while playing";
    // The warning depends on the output peak, which stays unset here.
    EXPECT_FALSE (recorder.areas().intersectsRectangle (box (painted::warningBox))) << "the warning did not change";

    inspect.button (kestrand::layout::Control::copyButton).onClick();
    EXPECT_TRUE (recorder.areas().containsRectangle (box (painted::messageBox))) << "the feedback line shows the copy";

    // When the playing stops the traces settle within the 100 ticks they show, and the
    // repaints stop with them.
    processor.inputLevel = 0.0f;
    processor.wetLevel = 0.0f;
    processor.breathingGain = 1.0f;
    // 200 ticks exceed the 100-entry history, so every trace entry has been replaced by settled
    // values before the recorder is cleared.
    ticks (200);
    recorder.clear();
    ticks (30);
    EXPECT_TRUE (recorder.areas().isEmpty()) << "a settled display asked to repaint " << recorder.areas().getBounds().toString();
}
} // namespace
