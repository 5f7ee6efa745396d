// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"
#include "testsupport/SyntheticMouse.h"

#include <gtest/gtest.h>

namespace
{
using Keys = juce::ModifierKeys;
// Shift as a modifier set, used both at the press and during moves.
const Keys shift { Keys::shiftModifier };

// A knob as the editor sets one up: rotary, dragged up or right, range 0 to 1, starting at 0.5.
struct FineSliderTest : testing::Test
{
    // The editor's slider type on its own, without an editor around it; the constructor gives it
    // the editor's drag style and a 0 to 1 range.
    KestrandEditor::FineSlider slider;
    testsupport::SyntheticMouse mouse { slider };
    const juce::Point<float> centre { 50.0f, 50.0f };

    FineSliderTest()
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, 1.0);
        // 100 by 100 bounds put the centre point used for every press inside the slider.
        slider.setBounds (0, 0, 100, 100);
        slider.setValue (0.5);
    }

    // One whole drag: press, move up by `pixels`, release.
    void dragUp (float pixels, Keys atPress, Keys whileMoving)
    {
        // The move and the release carry the same modifiers, so only the press can differ from the
        // rest of the drag.
        mouse.press (centre, atPress);
        mouse.dragTo (centre.translated (0.0f, -pixels), whileMoving);
        mouse.release (centre.translated (0.0f, -pixels), whileMoving);
    }
};

TEST_F (FineSliderTest, ShiftAtPressDecidesTheWholeDrag)
{
    struct Case
    {
        const char* story;
        Keys atPress, whileMoving;
        double expected; // after 20 pixels up from 0.5
    };
    // Normal sensitivity is 250 pixels for the whole range, so 20 pixels up from 0.5 gives 0.5 +
    // 20 / 250 = 0.58. Shift at the press makes it 2500 pixels, giving 0.5 + 20 / 2500 = 0.508.
    const Case cases[] {
        { "plain drag: 250 pixels sweep the range", {}, {}, 0.58 },
        { "Shift at press: ten times finer", shift, shift, 0.508 },
        { "Shift pressed after the drag started: still coarse", {}, shift, 0.58 },
        { "Shift released during a fine drag: still fine", shift, {}, 0.508 },
    };

    for (const auto& c : cases)
    {
        slider.setValue (0.5);
        dragUp (20.0f, c.atPress, c.whileMoving);
        EXPECT_NEAR (slider.getValue(), c.expected, 1e-9) << c.story;
        EXPECT_EQ (slider.getMouseDragSensitivity(), 250) << c.story << ": the release restores the normal sensitivity";
    }
}

TEST_F (FineSliderTest, SensitivityIsFineOnlyBetweenAShiftPressAndItsRelease)
{
    mouse.press (centre, shift);
    // The fine sensitivity is set by the press itself, before any movement.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 2500);
    mouse.release (centre, shift);

    EXPECT_EQ (slider.getMouseDragSensitivity(), 250);
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5) << "a Shift-click without movement changes nothing";

    // 125 pixels at 250 pixels per range lift 0.5 to exactly 1.0, the top.
    dragUp (125.0f, {}, {});
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0) << "the next plain drag sweeps the whole range in 250 pixels again";
}

TEST_F (FineSliderTest, DoubleClickResetsWithOrWithoutShift)
{
    slider.setDoubleClickReturnValue (true, 0.3);

    // An empty modifier set and Shift must both reach the double-click value.
    for (const auto keys : { Keys(), shift })
    {
        slider.setValue (0.9);
        mouse.doubleClick (centre, keys);
        EXPECT_DOUBLE_EQ (slider.getValue(), 0.3) << "Shift held: " << keys.isShiftDown();
    }
}
} // namespace
