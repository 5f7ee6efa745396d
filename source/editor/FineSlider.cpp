// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FineSlider.h"

namespace kestrand
{

// The sensitivity is chosen before the base slider starts its drag, so Shift pressed or released
// later in the drag does not change it; it returns to normal once the base has seen the release.
void FineSlider::mouseDown (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? fineSensitivity : normalSensitivity);
    juce::Slider::mouseDown (e);
}

void FineSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    setMouseDragSensitivity (normalSensitivity);
}

} // namespace kestrand
