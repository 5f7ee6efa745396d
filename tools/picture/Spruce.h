// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Spruce silhouettes for the tree lines: along the lake's far shore and in the valley mist of
// the corner views.

#include "picture/Noise.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrand::picture
{

// A spruce: a narrow spire of drooping tiers, widest near the ground, standing at (x, base).
void addSpruce (juce::Path& path, Random& random, float x, float base, float height);

// A row of spruce from `left` to `right` standing on `base`: groves up to `tallest` high with
// low scrub between them, closer together the smaller `spacing` is.
juce::Path spruceRow (std::uint64_t seed, float left, float right, float base, float tallest, float spacing);

} // namespace kestrand::picture
