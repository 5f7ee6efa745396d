// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Font.h"
#include "editor/Palette.h"
#include "editor/PluginEditor.h"
#include "parameters/FactorySounds.h"
#include "testsupport/EditorInspector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrand::layout::Control;

// A bare Look with no editor, so the drawing and placement methods are tested on their own.
struct LookTest : testing::Test
{
    KestrandEditor::Look look;
    const juce::Rectangle<int> editorArea { 0, 0, 1080, 720 };
    // Short enough to stay on one line, unlike the long tip below.
    const juce::String shortTip = "Next factory sound. Locked Mix is retained.";
};

TEST_F (LookTest, TooltipsStayClearOfTheTopRowAndInsideTheEditor)
{
    // The size is measured once at a middle point, and every case reuses that width and height, so
    // the placement rules are checked apart from wrapping.
    const auto size = look.getTooltipBounds (shortTip, { 500, 400 }, editorArea);
    // The size includes the padding, which the wrapping test counts as 24 across, so the text
    // needs more than that.
    ASSERT_GT (size.getWidth(), 24);
    const int w = size.getWidth();
    const int h = size.getHeight();

    struct Case
    {
        const char* story;
        juce::Point<int> pointer;
        juce::Rectangle<int> expected;
    };
    // The cases pin the rules. The usual offset is 18 right and 26 down, and a pointer at y up to
    // 107 puts the tip's top at 110. Near the bottom the tip flips above, with its top at y - h -
    // 22. At the right edge the tip is shifted so it ends at 1072, 8 inside 1080. For example, a
    // pointer at (500, 108) gives a top of 134.
    const Case cases[] {
        { "in the middle: 18 right of and 26 below the pointer", { 500, 400 }, { 518, 426, w, h } },
        { "top row: just below it, whatever the height", { 500, 5 }, { 518, 110, w, h } },
        { "last pixel of the top row", { 500, 107 }, { 518, 110, w, h } },
        { "just under the top row: below the pointer", { 500, 108 }, { 518, 134, w, h } },
        { "near the bottom: above the pointer", { 500, 700 }, { 518, 700 - h - 22, w, h } },
        { "near the right edge: ends 8 inside", { 1070, 400 }, { 1072 - w, 426, w, h } },
        { "bottom right corner", { 1079, 719 }, { 1072 - w, 719 - h - 22, w, h } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (look.getTooltipBounds (shortTip, c.pointer, editorArea), c.expected) << c.story;
}

TEST_F (LookTest, LongTooltipsWrapAtTheirLayoutWidth)
{
    const juce::String longTip = "Keep Mix when browsing factory presets or opening user presets. A/B still recalls each "
                                 "bank's Mix. DAW automation can still change it.";
    const auto oneLine = look.getTooltipBounds (shortTip, { 500, 400 }, editorArea);
    const auto wrapped = look.getTooltipBounds (longTip, { 500, 400 }, editorArea);

    // The width limits treat 270 as the wrap width and 24 as the horizontal padding.
    EXPECT_LE (wrapped.getWidth(), 270 + 24);
    EXPECT_GT (wrapped.getWidth(), 200 + 24) << "as wide as its widest line";
    // Removing the 20 pixels of vertical padding compares text heights, so the wrapped tip must be
    // at least three single lines tall.
    EXPECT_GE (wrapped.getHeight() - 20, 3 * (oneLine.getHeight() - 20)) << "three lines or more";
}

// Draws one knob on white and reads pixels along its angles.
struct KnobPicture
{
    static constexpr int size = 200;
    // The sweep runs from 1.2π to 2.8π, 288 degrees centred on the top at 2π, measured clockwise.
    static constexpr float start = juce::MathConstants<float>::pi * 1.2f;
    static constexpr float end = juce::MathConstants<float>::pi * 2.8f;
    // R is (200 - 24) / 2 = 88, which makes faceRadius 77.
    static constexpr float R = (size - 24) / 2.0f; // the knob's radius inside its 12-pixel margin
    static constexpr float faceRadius = R - 11.0f;

    juce::Image image { juce::Image::RGB, size, size, true };

    KnobPicture (KestrandEditor::Look& look, float sliderPos)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // drawRotarySlider needs a Slider reference; a default one is enough since only the passed
        // geometry and position are drawn.
        juce::Slider unused;
        look.drawRotarySlider (g, 0, 0, size, size, sliderPos, start, end, unused);
    }

    juce::Colour at (float angle, float radius) const
    {
        // Angle 0 points up and grows clockwise: x adds the sine and y subtracts the cosine
        // because screen y grows downward.
        return image.getPixelAt (juce::roundToInt (size / 2.0f + radius * std::sin (angle)),
                                 juce::roundToInt (size / 2.0f - radius * std::cos (angle)));
    }

    // A lit tick is ink, tinted at most by the value arc's glow; an unlit one is pale mist.
    bool isDark (float angle, float radius) const { return at (angle, radius).getPerceivedBrightness() < 0.5f; }
    bool isAccent (float angle, float radius) const
    {
        const auto c = at (angle, radius);
        // Accent means strongly blue: blue above 200 and at least 60 above red.
        return c.getBlue() > 200 && c.getBlue() - c.getRed() > 60;
    }
};

TEST_F (LookTest, KnobAtZeroAndOneShowsTicksArcAndPointerWhereTheValueIs)
{
    const KnobPicture atZero (look, 0.0f), atOne (look, 1.0f);
    // The ticks are sampled at 91.5 pixels and the value arc at 94, both just outside the knob's
    // 88-pixel radius.
    const float tickRadius = KnobPicture::R + 3.5f, arcRadius = KnobPicture::R + 6.0f;
    // The top of the sweep, 2π, lies halfway, so the arc reaches it only for values of 0.5 or
    // more.
    const float pointerRadius = 0.7f * KnobPicture::faceRadius, top = juce::MathConstants<float>::twoPi;

    EXPECT_TRUE (atZero.isDark (KnobPicture::start, tickRadius)) << "the first tick is lit at 0";
    EXPECT_FALSE (atZero.isDark (KnobPicture::end, tickRadius)) << "the last tick is unlit at 0";
    EXPECT_TRUE (atOne.isDark (KnobPicture::end, tickRadius)) << "all ticks are lit at 1";

    EXPECT_FALSE (atZero.isAccent (top, arcRadius)) << "no value arc at 0";
    EXPECT_TRUE (atOne.isAccent (top, arcRadius)) << "the value arc covers the track at 1";

    EXPECT_TRUE (atZero.isAccent (KnobPicture::start, pointerRadius)) << "the pointer stands at the start at 0";
    EXPECT_FALSE (atZero.isAccent (KnobPicture::end, pointerRadius));
    EXPECT_TRUE (atOne.isAccent (KnobPicture::end, pointerRadius)) << "the pointer stands at the end at 1";
    EXPECT_FALSE (atOne.isAccent (KnobPicture::start, pointerRadius));
}

TEST_F (LookTest, ToggledButtonsWearTheDarkFace)
{
    juce::TextButton button ("a");
    button.setBounds (0, 0, 34, 24);
    // Each call repaints the background into a new image after setting the toggle state without
    // notifying listeners.
    const auto faceBrightness = [&] (bool toggled)
    {
        button.setToggleState (toggled, juce::dontSendNotification);
        juce::Image image (juce::Image::RGB, 34, 24, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, {}, false, false);
        return image.getPixelAt (6, 12).getPerceivedBrightness();
    };
    EXPECT_LT (faceBrightness (true), 0.35f);
    EXPECT_GT (faceBrightness (false), 0.7f);
}

TEST (EditorFont, IsAnInstalledTypefaceWithTheEditorsKerning)
{
    // The editor's font helper is expected to use the preferred typeface when installed, else the
    // fallback, with 0.1 extra kerning.
    const auto fontOf12 = kestrand::style::font (12.0f);
    const auto installed = juce::Font::findAllTypefaceNames();

    EXPECT_TRUE (installed.contains (fontOf12.getTypefaceName()))
        << fontOf12.getTypefaceName() << " is not installed: neither " << kestrand::style::preferredTypeface << " nor "
        << kestrand::style::fallbackTypeface << " is on this system";
    EXPECT_EQ (fontOf12.getTypefaceName(), installed.contains (kestrand::style::preferredTypeface) ? kestrand::style::preferredTypeface
                                                                                                   : kestrand::style::fallbackTypeface);
    EXPECT_FLOAT_EQ (fontOf12.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (fontOf12.getExtraKerningFactor(), 0.1f);
}

TEST (EditorFont, EveryCaptionFitsItsControlWithoutShortening)
{
    KestrandProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    EditorInspector inspect { dynamic_cast<KestrandEditor&> (*window) };
    auto& look = inspect.editor.look();

    // A text fits when its measured width is at most the room in pixels.
    const auto fits = [] (const juce::Font& font, const juce::String& text, int room)
    { return kestrand::style::textWidth (font, text) <= static_cast<float> (room); };

    // Text buttons keep up to 8 pixels on each side free.
    std::vector<std::pair<Control, juce::String>> buttonTexts;
    for (const auto& [control, caption] : kestrand::words::captions)
        buttonTexts.emplace_back (control, caption);
    for (const auto* caption : kestrand::words::copyCaptions)
        buttonTexts.emplace_back (Control::copyButton, caption);
    for (const auto& [control, text] : buttonTexts)
    {
        auto* button = dynamic_cast<juce::TextButton*> (&inspect.control (control));
        // The one caption control that is not a TextButton is skipped.
        if (button == nullptr)
            continue; // the label
        // 16 is the 8 free pixels on each side.
        EXPECT_TRUE (fits (look.getTextButtonFont (*button, button->getHeight()), text, button->getWidth() - 16)) << text;
    }

    // The list keeps room for its arrow.
    auto& list = inspect.editor.soundList();
    for (const auto& preset : kestrand::presets)
        EXPECT_TRUE (fits (look.getComboBoxFont (list), juce::String (preset.name).toLowerCase(), list.getWidth() - 40)) << preset.name;

    // The widest value of each knob fits its text box.
    const std::pair<Control, const char*> widest[] { { Control::mixKnob, "100.0 %" },
                                                     { Control::bloomKnob, "2400 ms" },
                                                     { Control::sensitivityKnob, "-54.0 dB" },
                                                     { Control::outputKnob, "-24.0 dB" } };
    for (const auto& [control, text] : widest)
        EXPECT_TRUE (fits (kestrand::style::font (14.0f), text, inspect.slider (control).getTextBoxWidth() - 8)) << text;
}
} // namespace
