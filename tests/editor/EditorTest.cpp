// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "parameters/FactorySounds.h"
#include "testsupport/EditorInspector.h"
#include "testsupport/MessageQueue.h"
#include "testsupport/SyntheticMouse.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{
using kestrand::layout::Control;

// Reads a parameter's plain value, in its own units rather than 0 to 1, by loading the atomic the
// parameter tree hands out. This shows whatever the controls' attachments last wrote. The id must
// name a parameter the tree holds, since the returned pointer is dereferenced directly.
float plain (const KestrandProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// An editor opened on a fresh processor the way a host opens one.
struct EditorTest : testing::Test
{
    // Members are built in declaration order. The processor exists before the editor is made from
    // it, and the reference and inspector are taken after that. The window is destroyed before the
    // processor when the test ends.
    KestrandProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window { processor.createEditorIfNeeded() };
    // The reference cast throws std::bad_cast if the editor the processor made is not a
    // KestrandEditor, failing the test before any check runs.
    KestrandEditor& editor = dynamic_cast<KestrandEditor&> (*window);
    EditorInspector inspect { editor };

    // Types into a slider's text box and presses return.
    void type (Control knob, const juce::String& text)
    {
        // Finds the Label child the slider uses as its text box and sets its text with a
        // synchronous notification. The slider therefore parses the text and updates its value and
        // parameter before this returns. The void call is returned only to leave the loop. If no
        // child is a Label, the test is marked failed and nothing is typed.
        for (auto* child : inspect.slider (knob).getChildren())
            if (auto* textBox = dynamic_cast<juce::Label*> (child))
                return textBox->setText (text, juce::sendNotificationSync);
        FAIL() << "no text box";
    }

    // Formats the slider's current value with the slider's own value-to-text rule, giving what its
    // text box shows without reading the Label.
    juce::String shownText (Control knob)
    {
        auto& slider = inspect.slider (knob);
        return slider.getTextFromValue (slider.getValue());
    }
};

// Compares the bytes the C library's allocator reports in use (uordblks) before and after forty
// open-and-close rounds. It then checks that the processor is left without an editor and that its
// parameters still take changes.
TEST (EditorLifetime, OpensAndClosesRepeatedlyWithoutLeakingOrCrashing)
{
    KestrandProcessor processor;
    const auto openAndClose = [&processor]
    {
        {
            // The inner scope destroys the editor before pending messages are delivered. Any async
            // work queued during destruction then runs while the processor still exists and before
            // memory is measured.
            const std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
            ASSERT_NE (dynamic_cast<KestrandEditor*> (window.get()), nullptr);
            ASSERT_EQ (processor.getActiveEditor(), window.get());
        }
        testsupport::deliverPendingMessages();
    };

    // The first editors fill the framework's font, glyph and image caches.
    for (int i = 0; i < 10; ++i)
        openAndClose();

    // Forty editors at the 512-byte allowance give a ceiling of 20480 bytes.
    constexpr int editors = 40;
    const auto heldBefore = mallinfo2().uordblks;
    for (int i = 0; i < editors; ++i)
        openAndClose();
    // Both counts are cast to signed long before subtracting, so a heap that shrank gives a
    // negative number. With unsigned counts, 100 bytes freed would wrap to a huge value and fail
    // the check.
    const auto grown = static_cast<long> (mallinfo2().uordblks) - static_cast<long> (heldBefore);

    // One leaked control, attachment or knob face per editor would exceed this many times over.
    EXPECT_LT (grown, editors * 512) << editors << " editors left " << grown << " bytes behind";
    // Every editor was closed, so the processor must no longer point at one.
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // The attachments went with their controls: parameter changes reach nothing that is gone.
    processor.setParameter ("mix", 0.9f);
    processor.setParameter ("bypass", 1.0f);
    // The read-back shows the parameter itself took the change with every editor gone.
    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.9f);
}

// Checks the fixed 1080 by 720 window. It then pins each control's rectangle, its visibility and
// its place in the editor's child order, and checks that no two rectangles overlap.
TEST_F (EditorTest, WindowIsFixedAndEveryControlSitsInItsOwnRectangle)
{
    EXPECT_EQ (editor.getWidth(), 1080);
    EXPECT_EQ (editor.getHeight(), 720);
    EXPECT_FALSE (editor.isResizable());

    struct Expected
    {
        Control control;
        juce::Rectangle<int> bounds;
    };
    // In the order the controls are added to the editor.
    const Expected expected[] {
        { Control::breathingKnob, { 416, 310, 248, 253 } },   { Control::spaceKnob, { 41, 360, 148, 162 } },
        { Control::bloomKnob, { 217, 360, 148, 162 } },       { Control::warmthKnob, { 715, 360, 148, 162 } },
        { Control::mixKnob, { 891, 360, 148, 162 } },         { Control::presetBox, { 414, 24, 252, 28 } },
        { Control::bypassButton, { 952, 37, 91, 32 } },       { Control::sensitivityKnob, { 264, 566, 104, 92 } },
        { Control::sensitivityLabel, { 111, 583, 136, 27 } }, { Control::previousButton, { 380, 24, 28, 28 } },
        { Control::nextButton, { 672, 24, 28, 28 } },         { Control::saveButton, { 380, 60, 58, 24 } },
        { Control::openButton, { 444, 60, 58, 24 } },         { Control::bankAButton, { 526, 60, 34, 24 } },
        { Control::bankBButton, { 564, 60, 34, 24 } },        { Control::copyButton, { 606, 60, 94, 24 } },
        { Control::mixLockButton, { 877, 81, 166, 25 } },     { Control::outputKnob, { 939, 566, 104, 92 } },
    };

    // The editor's children also include a TooltipWindow, which is not part of the layout, so it
    // is left out before counting. The remaining children must match the 18 expected entries one
    // for one.
    std::vector<juce::Component*> controls;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
            controls.push_back (child);
    // ASSERT rather than EXPECT ends the test on a count mismatch, so the loop below never indexes
    // past either list.
    ASSERT_EQ (controls.size(), std::size (expected));

    for (std::size_t i = 0; i < controls.size(); ++i)
    {
        auto& control = inspect.control (expected[i].control);
        // Comparing the child at index i with the control the inspector names pins the adding
        // order, which also decides which child is painted on top.
        EXPECT_EQ (controls[i], &control) << "child " << i << " is not in its place in the adding order";
        EXPECT_EQ (control.getBounds(), expected[i].bounds) << "child " << i;
        EXPECT_TRUE (control.isVisible()) << "child " << i;

        // Each entry is tested against every earlier one, 153 pairs for 18 entries, using the
        // expected rectangles since the actual ones were just checked equal. Touching edges do not
        // count as overlap: the previous button ends at x 408, the sound list spans 414 to 666,
        // and the next button starts at 672.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE (expected[i].bounds.intersects (expected[j].bounds)) << "children " << j << " and " << i << " overlap";
    }
}

TEST_F (EditorTest, NothingTakesKeyboardFocus)
{
    // Checked on the editor first, then on each control in the layout table, with the control's
    // title labelling any failure.
    EXPECT_FALSE (editor.getWantsKeyboardFocus());
    EXPECT_FALSE (editor.getMouseClickGrabsKeyboardFocus());

    // Iterating the layout table rather than the editor's children leaves out the tooltip window
    // and names each control to check.
    for (const auto& row : kestrand::layout::rectangles)
    {
        auto& control = inspect.control (row.control);
        EXPECT_FALSE (control.getWantsKeyboardFocus()) << control.getTitle();
        EXPECT_FALSE (control.getMouseClickGrabsKeyboardFocus()) << control.getTitle();
    }
}

TEST_F (EditorTest, TooltipsAndCaptionsReadAsWritten)
{
    // The five main knobs append this sentence to their own description. The sensitivity and
    // output knobs carry their own Shift wording instead, so they are written out in full.
    const juce::String tail = " Hold Shift before dragging for 10x finer adjustment; double-click to reset.";
    struct Expected
    {
        Control control;
        juce::String tooltip;
    };
    const Expected tooltips[] {
        { Control::breathingKnob,
          "How strongly reverb retreats while you play. Zero gives ordinary reverb; high values leave more space around the notes."
              + tail },
        { Control::spaceKnob, "Reverb decay from compact to expansive. Changes are smoothed without jumping delay positions." + tail },
        { Control::bloomKnob,
          "How gently ambience returns after playing. Longer times give slower blooms. This is a response time, not a tempo division."
              + tail },
        { Control::warmthKnob, "Darkens the reverb reflections. The original dry sound is not filtered." + tail },
        { Control::mixKnob, "Dry / wet blend. 0% is dry; 100% is wet for a send/return. Breathing changes the wet level only." + tail },
        { Control::sensitivityKnob, "Hold Shift before dragging for fine adjustment. Detector threshold: more negative values respond to "
                                    "quieter playing. Start at -30 dB. Does not change input gain." },
        { Control::outputKnob, "Shared output trim, -24 to +6 dB. Factory presets and A/B retain it; user preset files include it. Hold "
                               "Shift before dragging for fine adjustment. Bypass returns to unity gain." },
        { Control::presetBox,
          "Choose a starting sound. Replaces this bank's sound; Mix is retained when locked. Tails continue smoothly." },
        { Control::bypassButton, "Return smoothly to unprocessed input. Reverb continues in the background." },
        { Control::previousButton, "Previous factory sound. Locked Mix is retained." },
        { Control::nextButton, "Next factory sound. Locked Mix is retained." },
        { Control::saveButton, "Save this bank and the shared output trim as a .kestrand preset." },
        { Control::openButton, "Open a .kestrand preset into this bank. Mix is retained when locked." },
        { Control::bankAButton, "Compare bank A. Parameters change smoothly through one continuing reverb tail." },
        { Control::bankBButton, "Compare bank B. Edits in A are retained." },
        { Control::copyButton, "Overwrite the other bank with this bank's settings." },
        { Control::mixLockButton, "Keep Mix when browsing factory presets or opening user presets. A/B still recalls each bank's Mix. DAW "
                                  "automation can still change it." },
    };
    for (const auto& row : tooltips)
    {
        // Each listed control must be a TooltipClient; ASSERT stops the test for a control that
        // has no tooltip to read.
        auto* client = dynamic_cast<juce::TooltipClient*> (&inspect.control (row.control));
        ASSERT_NE (client, nullptr);
        EXPECT_EQ (client->getTooltip(), row.tooltip);
    }

    // The copy caption here is the one set before any refresh; the first refresh replaces it with
    // a longer one, as the bank test shows.
    const std::pair<Control, const char*> captions[] {
        { Control::saveButton, "save" },  { Control::openButton, "open" },  { Control::bankAButton, "a" },
        { Control::bankBButton, "b" },    { Control::copyButton, "a > b" }, { Control::mixLockButton, "lock mix" },
        { Control::previousButton, "<" }, { Control::nextButton, ">" },     { Control::bypassButton, "BYPASS" },
    };
    for (const auto& [control, caption] : captions)
        EXPECT_EQ (inspect.button (control).getButtonText(), caption);

    // Fetches the caption as a juce::Label so its text, font height and colour can be read. It
    // must carry no tooltip of its own.
    auto& label = inspect.control<juce::Label> (Control::sensitivityLabel);
    EXPECT_EQ (label.getText(), "sensitivity");
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), kestrand::palette::ink);
    EXPECT_TRUE (label.getTooltip().isEmpty());
}

// The framework's accessibility handlers read a control's title, a slider's value text and a
// switch's toggle state; the sound list speaks its own value.
TEST_F (EditorTest, ScreenReadersHearATitleAndAValueForEveryControl)
{
    const std::pair<Control, const char*> titles[] {
        { Control::breathingKnob, "breathing room" },
        { Control::spaceKnob, "space" },
        { Control::bloomKnob, "bloom" },
        { Control::warmthKnob, "warmth" },
        { Control::mixKnob, "mix" },
        { Control::sensitivityKnob, "sensitivity" },
        { Control::outputKnob, "output trim" },
        { Control::presetBox, "factory sound" },
        { Control::bypassButton, "bypass" },
        { Control::mixLockButton, "lock mix" },
        { Control::bankAButton, "bank a" },
        { Control::bankBButton, "bank b" },
        { Control::copyButton, "copy bank a to bank b" },
        { Control::previousButton, "previous factory sound" },
        { Control::nextButton, "next factory sound" },
        { Control::saveButton, "save preset" },
        { Control::openButton, "open preset" },
    };
    for (const auto& [control, title] : titles)
    {
        // Titles are compared exactly, case included, and every listed control must also be
        // exposed to accessibility.
        EXPECT_EQ (inspect.control (control).getTitle(), title);
        EXPECT_TRUE (inspect.control (control).isAccessible()) << title;
    }

    // On a fresh processor the list has no selection, so it speaks its empty-selection text. After
    // index 4 is loaded, the list only follows once the editor refreshes, and it then speaks that
    // sound's name.
    EXPECT_EQ (inspect.editor.soundList().spokenValue(), "custom settings");
    processor.loadPreset (4);
    inspect.editor.refresh();
    EXPECT_EQ (inspect.editor.soundList().spokenValue(), "small hours");

    // These four are switches; being toggleable is what lets the accessibility handler report
    // their on or off state.
    for (const auto control : { Control::bankAButton, Control::bankBButton, Control::bypassButton, Control::mixLockButton })
        EXPECT_TRUE (inspect.button (control).isToggleable()) << "the toggle state is spoken as the value";

    // Calling onClick directly runs the click handler without any mouse event. Choosing bank B
    // reverses the copy direction, and the title follows at once.
    inspect.button (Control::bankBButton).onClick();
    EXPECT_EQ (inspect.control (Control::copyButton).getTitle(), "copy bank b to bank a");
}

// ComboBox item IDs cannot be zero, since 0 means nothing is selected, so sound index i is listed
// under ID i + 1: small hours is index 4 and ID 5.
TEST_F (EditorTest, SoundListOffersTheTwentyFactorySoundsInLowerCase)
{
    const char* names[] { "between the keys",     "empty conservatory", "slow exhale",      "distant lights",      "small hours",
                          "glass atrium",         "snowfall piano",     "close to the ice", "polar cathedral",     "blue hour guitar",
                          "velvet voice",         "thawing bells",      "frozen strings",   "quiet footsteps",     "drums in the snow",
                          "a room without walls", "icebound arpeggio",  "faint aurora",     "after the last note", "mist on the master" };

    auto& list = inspect.editor.soundList();
    ASSERT_EQ (list.getNumItems(), 20);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ (list.getItemId (i), i + 1);
        EXPECT_EQ (list.getItemText (i), names[i]);
    }
    EXPECT_EQ (list.getSelectedId(), 0);
    EXPECT_EQ (list.getTextWhenNothingSelected(), "custom settings");

    // A synchronous selection runs the list's change handler at once, which loads preset index 4
    // but leaves the browse position at -1.
    list.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (processor.matchingPreset(), 4) << "choosing small hours loads it";
    EXPECT_EQ (inspect.editor.lastPresetIndex(), -1) << "a choice from the list is not a browse";

    // Only after a refresh does the list show ID 5 and the browse position become 4.
    inspect.editor.refresh();
    EXPECT_EQ (list.getSelectedId(), 5);
    EXPECT_EQ (inspect.editor.lastPresetIndex(), 4) << "the refresh remembers the sound it shows";
}

// Each case builds its own processor and editor, so no browse position carries over. With 20
// sounds the steps wrap: 19 + 1 gives 0 and 0 - 1 gives 19. With nothing browsed yet, > starts at
// the first sound and < at the last.
TEST (EditorBrowsing, ArrowsStepThroughTheFactorySoundsAndWrapAround)
{
    struct Case
    {
        const char* story;
        int liveSound; // -1: custom settings, nothing browsed yet
        bool forward;
        int expected;
    };
    const Case cases[] {
        { "> from small hours", 4, true, 5 },
        { "< from small hours", 4, false, 3 },
        { "> from the last sound wraps", 19, true, 0 },
        { "< from the first sound wraps", 0, false, 19 },
        { "first > with nothing browsed", -1, true, 0 },
        { "first < with nothing browsed", -1, false, 19 },
    };

    for (const auto& c : cases)
    {
        KestrandProcessor processor;
        const std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        EditorInspector inspect { dynamic_cast<KestrandEditor&> (*window) };
        // A liveSound of -1 skips loading and leaves the fresh defaults, which the list shows as
        // custom settings.
        if (c.liveSound >= 0)
            processor.loadPreset (c.liveSound);

        // The arrow's handler runs directly. The live match and the editor's remembered position
        // must then both name the expected sound.
        inspect.button (c.forward ? Control::nextButton : Control::previousButton).onClick();

        EXPECT_EQ (processor.matchingPreset(), c.expected) << c.story;
        EXPECT_EQ (inspect.editor.lastPresetIndex(), c.expected) << c.story;
    }
}

// With the mix locked at a value no factory sound uses, loading a sound never makes the live
// values match it, so the list stays on custom settings. This shows whether browsing counts on
// from the sound the arrows last loaded.
TEST_F (EditorTest, WithMixLockedBrowsingStepsFromTheLastBrowsedSound)
{
    processor.setParameter ("mixlock", 1.0f);
    processor.setParameter ("mix", 0.99f); // no factory sound has this mix
    // Reading the mix back from the parameter makes the expected patch hold exactly what the
    // parameter stored, not the literal.
    const auto lockedMix = plain (processor, "mix");
    auto& next = inspect.button (Control::nextButton);

    // From nothing browsed, > loads index 0 with the mix kept. The refresh finds no match and
    // shows ID 0, while the browse position becomes 0.
    next.onClick();
    inspect.editor.refresh();
    EXPECT_EQ (inspect.editor.soundList().getSelectedId(), 0) << "the locked mix keeps the live values custom";
    EXPECT_EQ (inspect.editor.lastPresetIndex(), 0);

    // Choosing ID 10 loads index 9 from the list. Because the locked mix keeps the live values
    // custom, the refresh has no sound to show and the browse position stays 0, so the next > goes
    // to index 1, not 10.
    inspect.editor.soundList().setSelectedId (10, juce::sendNotificationSync);
    inspect.editor.refresh();
    next.onClick();

    // The expected values are factory sound 1 with slot 4 replaced by the locked mix. Every slot
    // is compared within 1e-4, and the parameter id in the message names any slot that differs.
    auto expected = kestrand::presets[1].patch;
    expected[4] = lockedMix;
    const auto live = processor.currentPatch();
    for (std::size_t i = 0; i < live.size(); ++i)
        EXPECT_NEAR (live[i], expected[i], 1e-4f)
            << KestrandProcessor::ids[i] << ": > went on from the browsed sound, not from the list's choice";
    EXPECT_EQ (inspect.editor.lastPresetIndex(), 1);
}

TEST_F (EditorTest, BankButtonsShowTheSelectedBankAndCopyReportsWhereItWent)
{
    auto& bankA = inspect.button (Control::bankAButton);
    auto& bankB = inspect.button (Control::bankBButton);
    auto& copy = inspect.button (Control::copyButton);

    // Before the first refresh the copy button has its short caption; the refresh rewrites it with
    // the direction from the selected bank.
    EXPECT_EQ (copy.getButtonText(), "a > b") << "until the first refresh";
    inspect.editor.refresh();
    EXPECT_EQ (copy.getButtonText(), "copy a > b");
    EXPECT_TRUE (bankA.getToggleState());
    EXPECT_FALSE (bankB.getToggleState());

    // Clicking bank B selects bank 1 and updates both switches and the copy caption inside the
    // click, with no refresh between.
    bankB.onClick();
    EXPECT_EQ (processor.selectedBank.load(), 1);
    EXPECT_TRUE (bankB.getToggleState()) << "the switch shows at once, without waiting for a tick";
    EXPECT_FALSE (bankA.getToggleState());
    EXPECT_EQ (copy.getButtonText(), "copy b > a");

    // The space change lands in bank B, the selected one, and the copy sends it the other way,
    // into bank A.
    processor.setParameter ("space", 0.12f);
    copy.onClick();
    EXPECT_EQ (inspect.editor.feedbackMessage(), "copied to bank a");

    // Back on bank A the live space is 0.12, so the copy carried bank B's values, and the copy
    // direction has flipped back to a > b.
    bankA.onClick();
    EXPECT_FLOAT_EQ (plain (processor, "space"), 0.12f) << "bank a received bank b's sound";
    EXPECT_EQ (copy.getButtonText(), "copy a > b");
    copy.onClick();
    EXPECT_EQ (inspect.editor.feedbackMessage(), "copied to bank b");

    // The bank and copy buttons show state the code sets, so a click must not flip them by itself.
    // Bypass and mix lock are plain switches that do flip on click.
    for (auto* button : { &bankA, &bankB, &copy })
        EXPECT_FALSE (button->getClickingTogglesState()) << button->getButtonText();
    for (const auto control : { Control::bypassButton, Control::mixLockButton })
        EXPECT_TRUE (inspect.button (control).getClickingTogglesState());
}

TEST_F (EditorTest, SwitchButtonsDriveTheirParameters)
{
    // For each switch, a toggle with synchronous notification must reach the parameter at once,
    // and a host change back to 0 must clear the switch. The second check runs with no messages
    // delivered, so the switch has to follow within the setParameter call.
    for (const auto& [control, id] : { std::pair { Control::bypassButton, "bypass" }, std::pair { Control::mixLockButton, "mixlock" } })
    {
        inspect.button (control).setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (plain (processor, id), 1.0f) << id;
        processor.setParameter (id, 0.0f);
        EXPECT_FALSE (inspect.button (control).getToggleState()) << id << " follows the host";
    }
}

// Typed text is parsed by each knob's own rule. For mix, 150 clamps to 100 %, a bare 40 reads as
// 40 %, and 12.5 % becomes 0.13, shown as 13.0 %. Negative or unreadable text gives 0 on the
// percent knobs, and 99999 ms clamps to the bloom top of 2400 ms. The cases run in order on one
// editor, each replacing the knob's last value.
TEST_F (EditorTest, TypedValuesFollowEachKnobsTextRule)
{
    struct Case
    {
        Control knob;
        const char* id;
        const char* typed;
        float expectedValue;
        const char* expectedText;
    };
    const Case cases[] {
        { Control::mixKnob, "mix", "150", 1.0f, "100.0 %" },
        { Control::mixKnob, "mix", "40 %", 0.4f, "40.0 %" },
        { Control::mixKnob, "mix", "40", 0.4f, "40.0 %" },
        { Control::mixKnob, "mix", "12.5 %", 0.13f, "13.0 %" }, // the parameter keeps whole hundredths
        { Control::breathingKnob, "breathing", "-5", 0.0f, "0.0 %" },
        { Control::spaceKnob, "space", "abc", 0.0f, "0.0 %" },
        { Control::warmthKnob, "warmth", "72.0 %", 0.72f, "72.0 %" },
        { Control::bloomKnob, "bloom", "1234 ms", 1234.0f, "1234 ms" },
        { Control::bloomKnob, "bloom", "99999", 2400.0f, "2400 ms" },
        { Control::sensitivityKnob, "sensitivity", "-42.5", -42.5f, "-42.5 dB" },
        { Control::outputKnob, "output", "-6.5 dB", -6.5f, "-6.5 dB" },
    };

    for (const auto& c : cases)
    {
        type (c.knob, c.typed);
        EXPECT_NEAR (plain (processor, c.id), c.expectedValue, 1e-6f) << c.id << " typed " << c.typed;
        EXPECT_EQ (shownText (c.knob), c.expectedText) << c.id << " typed " << c.typed;
    }
}

TEST_F (EditorTest, KnobsOpenOnTheirDefaultsAndDoubleClickOrAltClickReturnsThere)
{
    struct Case
    {
        Control knob;
        juce::Rectangle<int> textBox; // size only
        const char* shown;
        double resetValue;
    };
    // Built with Rectangle's width-and-height constructor, so x and y are 0 and only the size
    // matters. The five main knobs use a 112 by 25 text box, while sensitivity and output use
    // narrower ones.
    const Case cases[] {
        { Control::breathingKnob, { 112, 25 }, "65.0 %", 0.65 }, { Control::spaceKnob, { 112, 25 }, "55.0 %", 0.55 },
        { Control::bloomKnob, { 112, 25 }, "700 ms", 700.0 },    { Control::warmthKnob, { 112, 25 }, "55.0 %", 0.55 },
        { Control::mixKnob, { 112, 25 }, "30.0 %", 0.3 },        { Control::sensitivityKnob, { 92, 21 }, "-30.0 dB", -30.0 },
        { Control::outputKnob, { 90, 21 }, "0.0 dB", 0.0 },
    };

    for (const auto& c : cases)
    {
        auto& knob = inspect.slider (c.knob);
        testsupport::SyntheticMouse mouse { knob };
        // Clicks go to the centre of the knob's local bounds, which lies inside the knob whatever
        // its size.
        const auto centre = knob.getLocalBounds().getCentre().toFloat();

        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob.isTextBoxEditable());
        EXPECT_EQ (knob.getTextBoxWidth(), c.textBox.getWidth());
        EXPECT_EQ (knob.getTextBoxHeight(), c.textBox.getHeight());
        EXPECT_EQ (shownText (c.knob), c.shown);

        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), c.resetValue, 1e-6);

        // The knob is first moved to one end of its range, so the double-click has to move it back
        // to the reset value.
        knob.setValue (knob.getMaximum());
        mouse.doubleClick (centre);
        EXPECT_NEAR (knob.getValue(), c.resetValue, 1e-6) << c.shown << " after a double-click";

        // The other end gives a second starting point. A press and release with Alt held is the
        // slider's single-click route to the same double-click value.
        knob.setValue (knob.getMinimum());
        mouse.press (centre, juce::ModifierKeys::altModifier);
        mouse.release (centre, juce::ModifierKeys::altModifier);
        EXPECT_NEAR (knob.getValue(), c.resetValue, 1e-6) << c.shown << " after an Alt-click";
    }
}
} // namespace
