// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Crystals.h"

#include "picture/Palette.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
// The first point starts the subpath, each later point adds a straight edge, and the path is
// closed back to the start.
juce::Path polygon (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto first = true;
    for (const auto& point : points)
    {
        if (first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        first = false;
    }
    path.closeSubPath();
    return path;
}
} // namespace

// In local coordinates the base is at the origin and the tip at -length. The shoulder, where the
// tip pyramid begins, lies 0.9 widths below the tip. For example, length 40 and width 10 give half
// 5, quarter 2.5, shoulder -31 and tip -40. The faces are filled in order, so later ones lie over
// earlier ones where they meet.
void drawPrism (juce::Graphics& g, const Prism& prism)
{
    // Drawn upright in local coordinates (y grows towards the tip), then turned into place.
    const auto transform = juce::AffineTransform::rotation (prism.angle).translated (prism.base);
    const auto half = prism.width * 0.5f;
    const auto quarter = prism.width * 0.25f;
    const auto shoulder = -(prism.length - prism.width * 0.9f);
    const auto tip = -prism.length;
    const juce::Point<float> apex { 0.0f, tip };

    // The gradient's points are in the Graphics' own coordinates, not the path's, so the apex is
    // turned into place with the same transform. Every face then shades from its bottom colour at
    // the base to its top colour at the tip, scaled by the prism's opacity.
    const auto fill = [&] (const juce::Path& face, Rgb bottom, Rgb top, float alpha)
    {
        g.setGradientFill ({ bottom.toColour (alpha * prism.opacity), prism.base, top.toColour (alpha * prism.opacity),
                             apex.transformedBy (transform), false });
        g.fillPath (face, transform);
    };

    // Faces: the lit left one, the broad front, the shaded right one, then the tip facets.
    fill (polygon ({ { -half, 0.0f }, { -quarter, 0.0f }, { -quarter, shoulder }, { -half, shoulder } }), palette::crystalMid,
          palette::crystalLit, 0.92f);
    fill (polygon ({ { -quarter, 0.0f }, { quarter, 0.0f }, { quarter, shoulder }, { -quarter, shoulder } }), palette::crystalShade,
          palette::crystalMid, 0.82f);
    fill (polygon ({ { quarter, 0.0f }, { half, 0.0f }, { half, shoulder }, { quarter, shoulder } }), palette::crystalEdge,
          palette::crystalShade, 0.85f);
    fill (polygon ({ { -half, shoulder }, { -quarter, shoulder }, apex }), palette::crystalLit, palette::frostWhite, 0.95f);
    fill (polygon ({ { -quarter, shoulder }, { quarter, shoulder }, apex }), palette::crystalMid, palette::crystalLit, 0.9f);
    fill (polygon ({ { quarter, shoulder }, { half, shoulder }, apex }), palette::crystalShade, palette::crystalMid, 0.9f);

    // A brighter streak inside the front face, as light caught in the ice.
    fill (polygon ({ { -quarter * 0.6f, -prism.length * 0.1f },
                     { -quarter * 0.2f, -prism.length * 0.1f },
                     { -quarter * 0.2f, shoulder * 0.95f },
                     { -quarter * 0.6f, shoulder * 0.9f } }),
          palette::crystalLit, palette::frostWhite, 0.5f);

    // Edges: white along the lit ridges, a fine dark outline around the whole crystal.
    const auto thin = juce::jmax (0.35f, prism.width * 0.05f);
    // The ridges trace the front face's left edge from base to shoulder to apex, plus the shoulder
    // line across the lit left face.
    juce::Path ridges;
    ridges.startNewSubPath (-quarter, 0.0f);
    ridges.lineTo (-quarter, shoulder);
    ridges.lineTo (apex);
    ridges.startNewSubPath (-half, shoulder);
    ridges.lineTo (-quarter, shoulder);
    g.setColour (palette::frostWhite.toColour (0.9f * prism.opacity));
    g.strokePath (ridges, juce::PathStrokeType (thin), transform);

    // The outline follows the five corners of the silhouette, and mitered joins keep the tip
    // sharp.
    const auto outline = polygon ({ { -half, 0.0f }, { -half, shoulder }, apex, { half, shoulder }, { half, 0.0f } });
    g.setColour (palette::crystalEdge.toColour (0.55f * prism.opacity));
    g.strokePath (outline, juce::PathStrokeType (thin, juce::PathStrokeType::mitered), transform);
}

// One arm is built pointing up, from 0.12 of the radius out to the full radius, and then copied at
// six 60-degree steps. Each branch leans towards the tip at 60 degrees from the arm. For example,
// radius 15 at position 0.5 starts at y = -7.5 with reach 4.5 and ends near (±3.9, -9.75).
void drawSnowflake (juce::Graphics& g, juce::Point<float> centre, float radius, float rotation, juce::Colour colour, float thickness)
{
    juce::Path arm;
    arm.startNewSubPath (0.0f, -radius * 0.12f);
    arm.lineTo (0.0f, -radius);

    // Side branches: pairs at sixty degrees, longest near the middle of the arm.
    const float positions[] { 0.3f, 0.5f, 0.68f, 0.84f };
    const float lengths[] { 0.2f, 0.3f, 0.22f, 0.12f };
    const auto sin60 = std::sqrt (3.0f) * 0.5f;
    for (size_t i = 0; i < std::size (positions); ++i)
    {
        const auto y = -radius * positions[i];
        const auto reach = radius * lengths[i];
        for (const auto side : { -1.0f, 1.0f })
        {
            arm.startNewSubPath (0.0f, y);
            arm.lineTo (side * reach * sin60, y - reach * 0.5f);
        }
    }

    juce::Path flake;
    for (int i = 0; i < 6; ++i)
        flake.addPath (arm, juce::AffineTransform::rotation (rotation + (float) i * juce::MathConstants<float>::pi / 3.0f));

    // A small hexagonal plate at the heart.
    juce::Path plate;
    // The plate is centred on the origin and turned with the arms. The whole flake is moved to
    // `centre` only when it is stroked.
    plate.addPolygon ({}, 6, radius * 0.14f, rotation);
    flake.addPath (plate);

    g.setColour (colour);
    g.strokePath (flake, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (centre));
}

// The star alternates tips at `size` on the axes with waist points at 0.12 of `size` on the
// diagonals. For example, size 5 gives waist points at ±0.6. A half-alpha disc 0.7 of `size`
// across softens the centre.
void drawSparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour)
{
    juce::Path star;
    const auto waist = size * 0.12f;
    star.startNewSubPath (0.0f, -size);
    star.lineTo (waist, -waist);
    star.lineTo (size, 0.0f);
    star.lineTo (waist, waist);
    star.lineTo (0.0f, size);
    star.lineTo (-waist, waist);
    star.lineTo (-size, 0.0f);
    star.lineTo (-waist, -waist);
    star.closeSubPath();

    g.setColour (colour);
    g.fillPath (star, juce::AffineTransform::translation (centre));
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillEllipse (juce::Rectangle<float> (size * 0.7f, size * 0.7f).withCentre (centre));
}

} // namespace kestrand::picture
