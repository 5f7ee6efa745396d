// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/LakeWindow.h"

#include "picture/Layout.h"
#include "picture/Mountains.h"
#include "picture/Noise.h"
#include "picture/Palette.h"
#include "picture/Spruce.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
using layout::shoreline;

// Where the sun went down: the afterglow in the sky and its gleam on the water centre here.
constexpr float afterglowX = 630.0f;

// Mountains in the last light: dim lavender snow, slate rock, lost in the evening haze below.
const RangeColours duskColours { hex (0x74849c), hex (0x3d5069), hex (0x2a3d52), hex (0x17273a), hex (0x9d8c99) };

// Everything above the water: sky, glow, clouds, snowy mountains and a dark forested ridge,
// without the trees of the shore.
class DuskScene
{
public:
    explicit DuskScene (float pixelSize) : pixel (pixelSize) {}

    Rgb at (float x, float y) const
    {
        auto colour = sky (x, y);
        mountains.paintOver (colour, x, y, pixel);

        const auto ridgeTop = forestRidge.ridge (x);
        if (y > ridgeTop - 1.0f)
        {
            const auto hill = mix (palette::nearRidge, palette::duskLow, 0.3f * smoothstep (ridgeTop + 8.0f, shoreline, y));
            colour = mix (colour, hill, clamp01 ((y - ridgeTop) / pixel + 0.5f));
        }
        return colour;
    }

private:
    Rgb sky (float x, float y) const
    {
        const auto& window = layout::lakeWindow;
        const auto height = (y - window.getY()) / (shoreline - window.getY());
        auto colour = gradient ({ palette::duskZenith, palette::duskHigh, palette::duskMid, palette::duskLow, palette::duskHorizon },
                                std::pow (clamp01 (height), 1.2f));

        // The last of the sunset, low and off-centre behind the mountains, with a cooler teal
        // band above it.
        const auto glow = std::exp (-std::pow ((x - afterglowX) / 260.0f, 2.0f)) * smoothstep (0.3f, 0.75f, height);
        colour = mix (colour, palette::duskEmber, 0.6f * glow);
        colour = mix (colour, palette::duskTeal, 0.4f * std::exp (-std::pow ((height - 0.4f) / 0.12f, 2.0f)));

        // Thin stratus: dark against the upper sky, lit from below near the horizon.
        const auto streak = smoothstep (0.12f, 0.45f, clouds.fractal (x / 140.0f, y / 6.0f, 5));
        const auto low = smoothstep (0.45f, 0.85f, height);
        colour = mix (colour, mix (palette::duskHigh, palette::duskEmber, low), streak * 0.35f * smoothstep (0.25f, 0.6f, height));
        return colour;
    }

    float pixel;
    Noise clouds { 201 };
    MountainRange mountains { { { 250, 226 },
                                { 300, 208 },
                                { 345, 190 },
                                { 390, 214 },
                                { 430, 206 },
                                { 470, 218 },
                                { 540, 226 },
                                { 600, 205 },
                                { 660, 182 },
                                { 700, 198 },
                                { 735, 192 },
                                { 790, 216 },
                                { 830, 210 } },
                              { 0.3f, 214.0f, 12.0f, 0.2f, 205.0f, 248.0f, palette::duskLow, 0.8f, duskColours },
                              202 };
    MountainRange forestRidge { { { 250, 238 }, { 290, 233 }, { 420, 241 }, { 560, 238 }, { 660, 243 }, { 800, 232 }, { 830, 234 } },
                                { 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, palette::nearRidge },
                                203 };
};

// The tree line of the far shore: two rows, the back one smaller and paler.
juce::Image treeLayer (const Canvas& canvas)
{
    return canvas.makeLayer (
        [] (juce::Graphics& g)
        {
            const auto& window = layout::lakeWindow;
            const auto left = window.getX() - 4.0f, right = window.getRight() + 4.0f;

            g.setColour (mix (palette::treeLine, palette::nearRidge, 0.6f).toColour());
            g.fillPath (spruceRow (204, left, right, shoreline - 0.9f, 17.0f, 1.4f));
            g.setColour (palette::treeLine.toColour());
            g.fillPath (spruceRow (205, left, right, shoreline + 0.6f, 28.0f, 2.2f));
        });
}

// Points of light in the upper sky, a few with a soft halo.
void paintStars (Canvas& canvas)
{
    const auto& window = layout::lakeWindow;
    const auto draw = [&] (juce::Graphics& g, bool halos)
    {
        Random random (206);
        for (int i = 0; i < 140; ++i)
        {
            const auto x = random.between (window.getX() + 6.0f, window.getRight() - 6.0f);
            const auto y = window.getY() + 4.0f + std::pow (random.unit(), 1.6f) * 110.0f;
            const auto brightness = random.unit() * smoothstep (200.0f, 110.0f, y);
            const auto radius = 0.3f + 0.45f * brightness * brightness;
            if (halos && brightness < 0.85f)
                continue;
            const auto size = halos ? radius * 3.0f : radius;
            g.setColour (hex (0xdfefff).toColour (halos ? 0.35f : 0.2f + 0.7f * brightness));
            g.fillEllipse (x - size, y - size, size * 2.0f, size * 2.0f);
        }
    };

    canvas.paintLayer ([&] (juce::Graphics& g) { draw (g, true); }, 1.2f, 0.6f);
    canvas.paintLayer ([&] (juce::Graphics& g) { draw (g, false); });
}

void paintScene (Canvas& canvas)
{
    const auto& window = layout::lakeWindow;
    const DuskScene scene (1.0f / canvas.getScale());
    const auto trees = treeLayer (canvas);
    const juce::Image::BitmapData treePixels (trees, juce::Image::BitmapData::readOnly);
    const Noise ripples (207), mist (208);

    canvas.shade (
        window,
        [&] (Rgb& pixel, float x, float y)
        {
            Rgb colour;
            if (y < shoreline)
            {
                colour = scene.at (x, y);
                const auto tree = canvas.sample (treePixels, x, y);
                colour = mix (colour, tree.colour, tree.alpha);
            }
            else
            {
                // The water mirrors the shore, broken by long low ripples.
                const auto below = y - shoreline;
                const auto wobble = (0.6f + below * 0.06f) * ripples.fractal (x / 40.0f, y / 1.6f, 4);
                const auto mirrorY = shoreline - below * 1.05f - 0.5f;
                colour = scene.at (x + wobble * 2.0f, mirrorY + wobble);
                const auto tree = canvas.sample (treePixels, x + wobble * 2.0f, mirrorY + wobble);
                colour = mix (colour, tree.colour, tree.alpha);

                // Darker and bluer towards the viewer; bright slivers where ripples catch the glow.
                colour = mix (colour * hex (0xb8d0dc), palette::lakeDeep, 0.15f + 0.6f * smoothstep (0.0f, 50.0f, below));
                const auto sliver = smoothstep (0.55f, 0.8f, ripples.fractal (x / 25.0f, y / 0.9f, 3))
                                    * std::exp (-std::pow ((x - afterglowX) / 200.0f, 2.0f)) * smoothstep (40.0f, 2.0f, below);
                colour = mix (colour, palette::duskHorizon, 0.5f * sliver);
            }

            // Mist hanging over the water along the shore.
            const auto veil =
                std::exp (-std::pow ((y - shoreline - 1.0f) / 5.0f, 2.0f)) * clamp01 (0.5f + mist.fractal (x / 60.0f, y / 4.0f, 4));
            colour = mix (colour, palette::duskHorizon, 0.4f * veil);

            // The pane darkens towards its edges, most under the frame's top.
            const auto edge = std::min ({ x - window.getX(), window.getRight() - x, (y - window.getY()) * 0.7f, window.getBottom() - y });
            colour = colour * (0.7f + 0.3f * smoothstep (0.0f, 16.0f, edge));

            // A faint sheen across the glass.
            const auto sheen = std::exp (-std::pow ((x * 0.45f + y - 470.0f) / 40.0f, 2.0f));
            colour = mix (colour, palette::frostWhite, 0.03f * sheen);

            const auto inside = -roundedBoxDistance (window, layout::lakeWindowCorner, x, y);
            pixel = mix (pixel, colour, clamp01 (inside * canvas.getScale() + 0.5f));
        });
}

// The window is set into the ice: a soft recess shadow around it, a light bevel on the rim.
void paintRecess (Canvas& canvas)
{
    const auto window = layout::lakeWindow;
    const auto corner = layout::lakeWindowCorner;

    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            g.setColour (palette::ink.toColour (0.45f));
            g.fillRoundedRectangle (window.expanded (2.0f).translated (0.0f, 2.0f), corner + 2.0f);
        },
        4.0f);
    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            g.setColour (palette::frostWhite.toColour (0.8f));
            g.drawRoundedRectangle (window.expanded (2.2f).translated (0.0f, 0.8f), corner + 2.0f, 1.4f);
        },
        0.6f);
}

// The pane's edge: a dark line, and a faint lighter one just inside it.
void paintRim (Canvas& canvas)
{
    const auto window = layout::lakeWindow;
    const auto corner = layout::lakeWindowCorner;

    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            g.setColour (palette::borderInk.toColour (0.8f));
            g.drawRoundedRectangle (window.reduced (0.5f), corner, 1.2f);
            g.setColour (palette::windowFrame.toColour (0.5f));
            g.drawRoundedRectangle (window.reduced (2.0f), corner - 1.5f, 0.8f);
        });
}
} // namespace

void paintLakeWindow (Canvas& canvas)
{
    paintRecess (canvas);
    paintScene (canvas);
    paintStars (canvas);
    paintRim (canvas);
}

} // namespace kestrand::picture
