// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How every knob of the editor is drawn, apart from any slider: the look draws its knobs with
// it, and the picture tool draws the editor's knobs over its preview with it.

#include <juce_graphics/juce_graphics.h>

namespace kestrand::knobpainter
{

// The metal face of every knob, rendered once per process and shared.
juce::Image sharedFace();

// Draws a knob showing `sliderPos` (0..1) between the two angles (radians, clockwise from 12
// o'clock) into `area`: the static parts come from a shared image of that size at the context's
// pixel scale; the ticks, the track, the value arc and the pointer are drawn over them.
void paint (juce::Graphics& g, const juce::Image& face, juce::Rectangle<int> area, float sliderPos, float startAngle, float endAngle);

} // namespace kestrand::knobpainter
