// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Painted mountain ranges. The ridge line runs through a few key points (summits and cols) and
// is broken up between them by midpoint displacement. Below it each summit sends down an arete
// that parts a sunlit face on its left from a shaded face on its right; snow lies above a
// snow line that reaches down the gullies in long fingers, rock shows below it and on the ribs.

#include "picture/Canvas.h"
#include "picture/Noise.h"

#include <vector>

namespace kestrand::picture
{

// The colours of a range's faces: snow and rock, in light and in shade, and the warm light
// that the highest sunlit snow catches.
struct RangeColours
{
    Rgb snowLit, snowShade, rockLit, rockShade, glow;
};

// Snow and rock in pale morning light.
const RangeColours daylight { hex (0xf9fbfc), hex (0xa9bfcf), hex (0x8e9ba5), hex (0x4d6172), hex (0xfdf0e4) };

// How a range looks.
struct RangeStyle
{
    float roughness = 0.3f;    // midpoint displacement, as a fraction of the segment length
    float snowLine = 200.0f;   // editor y above which snow lies...
    float snowFingers = 30.0f; // ...reaching this much further down the gullies
    float haze = 0.0f;         // 0 = crisp, 1 = lost in the air
    float mistTop = 250.0f;    // the valley mist starts here...
    float mistBottom = 330.0f; // ...and hides the range completely here
    Rgb hazeColour;
    float featureSize = 1.0f; // scale of ribs and gullies: 1 for a corner view
    RangeColours colours = daylight;
};

class MountainRange
{
public:
    // `keys`: points the ridge passes through, left to right; those higher than both their
    // neighbours are the summits.
    MountainRange (std::vector<juce::Point<float>> keys, RangeStyle style, std::uint64_t seed);

    // Height of the ridge line (editor y) at x; far below the picture outside the keys.
    float ridge (float x) const;

    // Blends the range over `colour` at the point (x, y); `pixel` is one picture pixel in
    // editor units, for a soft ridge edge.
    void paintOver (Rgb& colour, float x, float y, float pixel) const;

private:
    struct Summit
    {
        float x, y;
        float lean;      // sideways run of its arete per unit down
        float reachesTo; // the lowest point of the ridge before the next summit: its face ends there
    };

    // How a face belonging to `summit` looks at (x, y): which way it faces (-1 away from the
    // light .. 1 towards it) and how ribbed it is (0..1).
    struct Face
    {
        float facing, rib, ribSlope;
    };

    Face faceOf (const Summit& summit, float x, float y) const;
    float ribs (const Summit& summit, float x, float y) const;

    static constexpr float step = 0.25f;
    float start = 0.0f;
    std::vector<float> heights;
    std::vector<Summit> summits;
    RangeStyle style;
    Noise gullies;
};

// A valley glacier flowing towards the viewer from a col at (centre, top), widening as it
// comes nearer, with crevasse arcs and moraine stripes.
class Glacier
{
public:
    struct Shape
    {
        float top, centre;
        float width;       // half width at the col
        float bend;        // sideways swing of its centre line, editor units
        float spread;      // growth of its half width per unit down
        float featureSize; // scale of the crevasse pattern: 1 for a corner view
    };

    Glacier (Shape shapeToUse, std::uint64_t seed) : shape (shapeToUse), texture (seed) {}

    // Blends the ice over `colour` at (x, y); `pixel` is one picture pixel in editor units.
    void paintOver (Rgb& colour, float x, float y, float pixel) const;

private:
    Shape shape;
    Noise texture;
};

} // namespace kestrand::picture
