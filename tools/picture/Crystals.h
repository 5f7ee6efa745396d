// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Ice crystals drawn with juce::Graphics, shared by the framed fields and the crystal band:
// hexagonal prisms with pointed tips, six-armed dendritic snowflakes, and star-shaped glints.

#include "picture/Canvas.h"

namespace kestrand::picture
{

// A hexagonal ice column standing on `base`, pointing along `angle` (radians, 0 = straight
// up, clockwise), seen side on so that three faces and the pyramid tip show.
struct Prism
{
    juce::Point<float> base;
    float angle = 0.0f;
    float length = 40.0f;
    float width = 10.0f;
    float opacity = 1.0f;
};

void drawPrism (juce::Graphics& g, const Prism& prism);

// A six-armed snowflake with side branches, stroked in `colour`.
void drawSnowflake (juce::Graphics& g, juce::Point<float> centre, float radius, float rotation, juce::Colour colour, float thickness);

// A four-pointed glint of light.
void drawSparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour);

} // namespace kestrand::picture
