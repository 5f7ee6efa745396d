// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/FramedFields.h"

#include "picture/Crystals.h"
#include "picture/Layout.h"
#include "picture/Mountains.h"
#include "picture/Noise.h"
#include "picture/Palette.h"

#include <cmath>
#include <tuple>

namespace kestrand::picture
{

namespace
{
// The same corner radius is used for the motifs' shaded coverage, their clip path and their
// border, so the three line up.
constexpr float motifCorner = 3.0f;

// Coverage of a motif's rounded rectangle at a point, with a one-pixel soft edge.
float insideMotif (const Canvas& canvas, juce::Rectangle<float> area, float x, float y)
{
    // Signed distance in editor units times the scale gives pixels. Adding 0.5 gives the exact
    // edge half coverage and spreads the ramp over one pixel. For example, at scale 2 a distance
    // of -0.25 gives 1, 0 gives 0.5, and 0.25 gives 0.
    return clamp01 (-roundedBoxDistance (area, motifCorner, x, y) * canvas.getScale() + 0.5f);
}

// A frosted card lying on the panel: a soft shadow below, a lighter face, a dark border with a
// bright inner edge.
void paintCard (Canvas& canvas, juce::Rectangle<float> field)
{
    // The shadow is offset 1.5 units down and blurred by 3 units. It is painted before the face,
    // which covers most of it and leaves a soft fringe showing below.
    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            g.setColour (palette::ink.toColour (0.22f));
            g.fillRoundedRectangle (field.translated (0.0f, 1.5f), layout::fieldCorner);
        },
        3.0f);

    const Noise frost (301);
    canvas.shade (field,
                  [&] (Rgb& pixel, float x, float y)
                  {
                      // t runs from 0 at the top of the field to 1 at its bottom, fading the face
                      // from frost white to the panel tone.
                      const auto t = (y - field.getY()) / field.getHeight();
                      const auto face = mix (palette::frostWhite, palette::panelHigh, t);
                      const auto mottle = frost.fractal (x / 16.0f, y / 16.0f, 3);
                      // The face covers 82 percent of the panel, plus 8 percent times the noise,
                      // so a little of the panel shows through unevenly.
                      pixel = mix (pixel, face, 0.82f + 0.08f * mottle);
                  });
}

// The bright line is inset 1.6 units with a corner one unit smaller, inside the dark line. The
// dark line is inset 0.5 so its one-unit stroke stays within the field, and it is drawn second so
// it lies over the bright one.
void paintBorder (Canvas& canvas, juce::Rectangle<float> field, float corner)
{
    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            g.setColour (palette::frostWhite.toColour (0.9f));
            g.drawRoundedRectangle (field.reduced (1.6f), corner - 1.0f, 0.8f);
            g.setColour (palette::borderInk.toColour (0.9f));
            g.drawRoundedRectangle (field.reduced (0.5f), corner, 1.0f);
        });
}

// Ice crystals growing from a bed of frost, on a cold blue ground.
void paintCrystalMotif (Canvas& canvas)
{
    const auto area = layout::crystalMotif;
    canvas.shade (
        area,
        [&] (Rgb& pixel, float x, float y)
        {
            const auto t = (y - area.getY()) / area.getHeight();
            // The glow is a Gaussian centred 30 units below the motif's top. At its centre it
            // tints the ground 45 percent towards the lit crystal colour.
            const auto glow =
                std::exp (-(std::pow ((x - area.getCentreX()) / 30.0f, 2.0f) + std::pow ((y - area.getY() - 30.0f) / 30.0f, 2.0f)));
            const auto ground = mix (gradient ({ hex (0x9ec3d6), hex (0x6e98b1), hex (0x3f6a86) }, t), palette::crystalLit, 0.45f * glow);
            // The coverage weight confines the ground to the rounded motif with a soft one-pixel
            // edge.
            pixel = mix (pixel, ground, insideMotif (canvas, area, x, y));
        });

    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            juce::Path clip;
            clip.addRoundedRectangle (area, motifCorner);
            // Clipping to the rounded motif cuts off prisms that lean past its sides. The foot
            // lies 2 units below the bottom edge, so the crystals' bases are hidden.
            g.reduceClipRegion (clip);

            const auto foot = juce::Point<float> (area.getCentreX() + 2.0f, area.getBottom() + 2.0f);
            // Prisms are drawn in list order, so each overlaps those before it.
            const Prism cluster[] {
                { foot.translated (-14.0f, 0.0f), -0.62f, 40.0f, 9.0f, 0.75f },
                { foot.translated (15.0f, 0.0f), 0.55f, 44.0f, 10.0f, 0.75f },
                { foot.translated (-6.0f, -2.0f), -0.3f, 58.0f, 12.0f, 0.95f },
                { foot.translated (8.0f, -1.0f), 0.22f, 66.0f, 13.0f, 1.0f },
                { foot.translated (1.0f, 0.0f), -0.05f, 48.0f, 11.0f, 1.0f },
                { foot.translated (-20.0f, 1.0f), -0.95f, 26.0f, 7.0f, 0.9f },
                { foot.translated (22.0f, 1.0f), 0.9f, 24.0f, 7.0f, 0.9f },
            };
            for (const auto& prism : cluster)
                drawPrism (g, prism);

            // Frost heaped around the foot of the cluster, with small crystals sprouting from it.
            const auto mound = juce::Rectangle<float> (76.0f, 16.0f).withCentre (foot.translated (0.0f, -2.0f));
            // A radial gradient from the mound's centre to its corner, fading the frost to
            // transparent at the rim.
            juce::ColourGradient frost (palette::frostWhite.toColour (0.95f), mound.getCentre(), palette::frostWhite.toColour (0.0f),
                                        mound.getTopLeft(), true);
            g.setGradientFill (frost);
            g.fillEllipse (mound);
            for (const auto& [dx, angle, length] :
                 { std::tuple { -26.0f, -0.7f, 10.0f }, { -9.0f, -0.2f, 8.0f }, { 17.0f, 0.5f, 9.0f }, { 28.0f, 0.9f, 8.0f } })
                drawPrism (g, { foot.translated (dx, -1.0f), angle, length, 3.5f, 0.9f });

            drawSparkle (g, { area.getCentreX() + 14.0f, area.getY() + 13.0f }, 5.0f, palette::frostWhite.toColour (0.95f));
            drawSparkle (g, { area.getX() + 12.0f, area.getY() + 34.0f }, 3.0f, palette::frostWhite.toColour (0.8f));
        });
}

// A small glacier under two peaks, with a snowflake drifting in its sky.
void paintGlacierMotif (Canvas& canvas)
{
    // The peaks and the glacier are placed by offsets from the motif's top-left corner, so they
    // move with it. `pixel` is one canvas pixel in editor units, passed on to paintOver.
    const auto area = layout::glacierMotif;
    const auto pixel = 1.0f / canvas.getScale();
    const auto left = area.getX(), top = area.getY();

    const MountainRange peaks ({ { left - 2.0f, top + 62.0f },
                                 { left + 18.0f, top + 42.0f },
                                 { left + 33.0f, top + 55.0f },
                                 { left + 50.0f, top + 36.0f },
                                 { left + 70.0f, top + 60.0f } },
                               { 0.3f, top + 60.0f, 8.0f, 0.04f, top + 70.0f, top + 95.0f, palette::haze, 0.3f }, 311);
    const Glacier glacier ({ top + 54.0f, left + 33.0f, 3.0f, -3.0f, 0.6f, 0.3f }, 312);

    canvas.shade (area,
                  [&] (Rgb& target, float x, float y)
                  {
                      // The sky runs from a tinted version of the high day colour to the low one
                      // over the top 55 units.
                      auto colour = mix (palette::daySkyHigh * hex (0xd8e6ee), palette::daySkyLow, smoothstep (top, top + 55.0f, y));
                      peaks.paintOver (colour, x, y, pixel);
                      glacier.paintOver (colour, x, y, pixel);
                      target = mix (target, colour, insideMotif (canvas, area, x, y));
                  });

    // A darker, wider stroke 0.8 units lower is laid down first as a shadow, and the thin white
    // flake is drawn over it.
    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            const juce::Point<float> centre { area.getCentreX(), top + 20.0f };
            drawSnowflake (g, centre.translated (0.0f, 0.8f), 15.0f, 0.0f, palette::crystalEdge.toColour (0.6f), 2.6f);
            drawSnowflake (g, centre, 15.0f, 0.0f, palette::frostWhite.toColour(), 1.5f);
        });
}
} // namespace

// Cards go first, then the motifs, then every border last. This way the borders lie over the
// motifs' soft edges and over the cards' faces, and nothing painted later covers them.
void paintFramedFields (Canvas& canvas)
{
    for (const auto& field : { layout::sensitivityField, layout::outputField })
        paintCard (canvas, field);

    paintCrystalMotif (canvas);
    paintGlacierMotif (canvas);

    for (const auto& field : { layout::sensitivityField, layout::outputField })
        paintBorder (canvas, field, layout::fieldCorner);
    for (const auto& motif : { layout::crystalMotif, layout::glacierMotif })
        paintBorder (canvas, motif, motifCorner);
}

} // namespace kestrand::picture
