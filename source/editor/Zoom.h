// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scale the editor is shown at. Its own coordinate space is always the layout's 1080 x 720
// pixels; the host's scale (for a high-density screen) and the user's zoom only change the
// scale at which that space reaches the screen.

#include "editor/Layout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace kestrand::zoom
{

// The zoom steps the menu offers, in percent, smallest first. 100 shows the window pixel for
// pixel as laid out, and is what a new window takes when nothing else is remembered.
inline constexpr std::array<int, 5> steps { 75, 100, 125, 150, 200 };
inline constexpr int standard = 100;

constexpr bool isStep (int percent)
{
    for (const auto step : steps)
        if (step == percent)
            return true;
    return false;
}
static_assert (isStep (standard), "the standard zoom is one of the steps");

// The host scales taken as given; any other (zero, negative, not a number, absurdly large)
// counts as none, 1.
inline constexpr float smallestHostScale = 0.25f;
inline constexpr float largestHostScale = 8.0f;

// The shown scale is a whole number of eighths: a window shown so is a whole number of pixels
// wide and high, and an eighth is exact in floating point, so the wrappers' conversions between
// the window's size and the editor's own 1080 x 720 never round (a pixel lost on the way back
// would be a pixel added to the editor).
inline constexpr int scaleGrid = 8;
static_assert (layout::editorWidth % scaleGrid == 0 && layout::editorHeight % scaleGrid == 0,
               "the window is a whole number of pixels at every scale of the grid");

// Below this the window is not shrunk further to fit a screen.
inline constexpr float smallestShownScale = 0.25f;

// The scale at which the editor reaches the screen: the host's scale times the zoom, made
// smaller where needed so that the window fits `screen` (an area in the window's own units,
// the framework's logical pixels), and rounded down onto the scale grid. Without a screen
// only the grid limits it.
float shownScale (float hostScale, int zoomPercent, std::optional<juce::Rectangle<int>> screen);

} // namespace kestrand::zoom
