// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/KnobPainter.h"

#include "editor/ImageCaches.h"
#include "editor/Palette.h"

#include <cmath>

namespace kestrand::knobpainter
{
namespace
{
// The metal face: a square texture, opaque metal inside the circle it holds.
namespace face
{
// The texture is drawn once at this fixed size and stretched onto each knob's face; its alpha
// fades over the last pixel of the circle, so the stretched edge stays smooth.
constexpr int size = 512;
// The middle of a 512-pixel grid falls between pixels 255 and 256, so the circle is symmetric
// about the texture's centre.
constexpr double centre = 255.5;
constexpr double radius = 255.0;
}

// Knob drawing: radii are offsets from R, half the smaller side of the area inside the margin.
namespace knob
{
// The margin leaves room outside R for what is drawn beyond the rim: ticks reach R + 7, and the
// 12-pixel glow of the value arc at R + 6 reaches R + 12.
constexpr float margin = 12.0f;
// Seven translucent circles, each one pixel smaller, stack over the shadow's middle, so it darkens
// toward the centre and fades at its edge.
constexpr int shadowLayers = 7;
constexpr float shadowDrop = 6.0f;
constexpr float shadowAlpha = 0.035f;
constexpr int tickCount = 31;
constexpr float tickInner = 3.0f, tickOuter = 7.0f, tickThickness = 1.5f;
constexpr float wellInset = 6.0f;
// With a 148 x 162 area, the margin leaves 124 x 138, so R = 62 and the face radius is 62 - 11 =
// 51.
constexpr float faceInset = 11.0f;
constexpr float arcOffset = 6.0f;
}

juce::Image renderFace()
{
    using namespace face;
    using palette::knob::brightMetal;
    using palette::knob::shadowMetal;
    // The image starts cleared, so every pixel skipped outside the circle stays transparent.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto u = (x - centre) / radius;
            const auto v = (y - centre) / radius;
            const auto d = std::sqrt (u * u + v * v);
            if (d > 1.0)
                continue;

            const auto angle = std::atan2 (v, u);
            // Cubed, the cosine gives two narrow bright bands, at 0.7 radians and opposite it; the
            // sine term adds fine rings, and (1 - d) brightens the middle.
            const auto band = std::pow (std::abs (std::cos (angle - 0.7)), 3.0);
            const auto shade = juce::jlimit (0.0, 1.0, 0.36 + 0.55 * band + 0.018 * std::sin (1250.0 * d) + 0.07 * (1.0 - d));
            // Alpha is 1 until the last 1/255 of the radius, one texture pixel, then falls to 0 at
            // the edge: at d = 1 - 0.5/255 it is 0.5.
            const auto alpha = juce::jlimit (0.0, 1.0, 255.0 * (1.0 - d));
            pixels.setPixelColour (
                x, y, shadowMetal.interpolatedWith (brightMetal, static_cast<float> (shade)).withAlpha (static_cast<float> (alpha)));
        }
    }
    return image;
}

juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
{
    // Angles run clockwise from 12 o'clock with y growing downward: angle 0 gives the top of the
    // circle, and pi/2 gives its right.
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float thickness)
{
    juce::Path arc;
    // Passing true starts a new sub-path, so each arc is stroked alone rather than joined to
    // anything before it.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

// Where a knob sits in the area it is given: centre and radius R.
struct KnobGeometry
{
    float cx, cy, R;

    explicit KnobGeometry (juce::Rectangle<float> sliderArea)
    {
        const auto area = sliderArea.reduced (knob::margin);
        cx = area.getCentreX();
        cy = area.getCentreY();
        // Taking the smaller side keeps the round knob inside an area that is not square.
        R = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    }

    float faceRadius() const { return R - knob::faceInset; }

    void fillCircle (juce::Graphics& g, float centreY, float radius) const
    {
        g.fillEllipse (cx - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
    }
};

// What a knob of one size shows whatever its value: the shadow, the rim, the well, the metal
// face and its grooves, drawn over a transparent area of the knob's size. The ticks, arcs and
// pointer drawn later either came after these parts anyway or do not touch them, so the knob
// looks as if drawn in one pass.
void drawBase (juce::Graphics& g, const juce::Image& texture, int width, int height)
{
    using namespace knob;
    // The base is drawn at the origin; paint() computes the same geometry from the area's position
    // and draws this image there, so both parts line up.
    const KnobGeometry shape (juce::Rectangle<int> (width, height).toFloat());
    const auto faceRadius = shape.faceRadius();

    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    for (int k = shadowLayers; k >= 1; --k)
        shape.fillCircle (g, shape.cy + shadowDrop, shape.R + static_cast<float> (k));

    g.setGradientFill (juce::ColourGradient (palette::knob::rimLight, shape.cx - shape.R, shape.cy - shape.R, palette::knob::rimDark,
                                             shape.cx + shape.R, shape.cy + shape.R, false));
    shape.fillCircle (g, shape.cy, shape.R);

    g.setColour (palette::ink);
    shape.fillCircle (g, shape.cy, shape.R - wellInset);

    // The texture is transparent outside its circle, so stretching the square to the face's
    // bounding box shows only a round face.
    g.drawImage (texture, { shape.cx - faceRadius, shape.cy - faceRadius, 2.0f * faceRadius, 2.0f * faceRadius },
                 juce::RectanglePlacement::stretchToFit, false);

    // Faint concentric grooves every 2 pixels; a face of 3 pixels or less gets none.
    if (faceRadius > 3.0f)
    {
        g.setColour (palette::ice.withAlpha (0.04f));
        for (float rho = 3.0f; rho < faceRadius; rho += 2.0f)
            g.drawEllipse (shape.cx - rho, shape.cy - rho, 2.0f * rho, 2.0f * rho, 0.5f);
    }
}

// The static parts of a knob of this size at this pixel scale, shared by every knob and editor.
juce::Image sharedBase (const juce::Image& texture, int width, int height, float pixelScale)
{
    using namespace kestrand::imagecache;
    // The lambda captures by reference, which holds because shared() calls it, if at all, before
    // returning; the key's pixel scale gives each zoom an image of its own resolution.
    return shared ({ Kind::knobBase, width, height, pixelScale },
                   [&]
                   {
                       auto image = makeImage (juce::Image::ARGB, width, height, pixelScale);
                       juce::Graphics g (image);
                       scaleForDrawing (g, pixelScale);
                       drawBase (g, texture, width, height);
                       return image;
                   });
}
} // namespace

juce::Image sharedFace()
{
    // The texture's key keeps the default pixel scale, and shared() lets scale changes drop only
    // non-texture images, so the face stays until shutdown.
    return imagecache::shared ({ imagecache::Kind::knobTexture, face::size, face::size }, renderFace);
}

void paint (juce::Graphics& g, const juce::Image& face, juce::Rectangle<int> area, float sliderPos, float startAngle, float endAngle)
{
    using namespace knob;
    using palette::glow;
    using palette::ink;
    // An empty area draws nothing and never reaches the image cache.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto pixelScale = imagecache::pixelScaleOf (g);
    imagecache::drawAt (g, sharedBase (face, area.getWidth(), area.getHeight(), pixelScale), area.getPosition().toFloat(), pixelScale);

    const KnobGeometry geometry (area.toFloat());
    const auto cx = geometry.cx;
    const auto cy = geometry.cy;
    const auto R = geometry.R;
    const auto faceRadius = geometry.faceRadius();

    for (int i = 0; i < tickCount; ++i)
    {
        const auto proportion = static_cast<float> (i) / static_cast<float> (tickCount - 1);
        const auto angle = startAngle + (endAngle - startAngle) * proportion;
        // A tick is lit when its share of the range is at most sliderPos: at 0.5, ticks 0 to 15 of
        // 31 are lit, and at 0 only the first.
        g.setColour (proportion <= sliderPos ? ink : palette::mist.withAlpha (0.45f));
        g.drawLine ({ pointOnCircle (cx, cy, R + tickInner, angle), pointOnCircle (cx, cy, R + tickOuter, angle) }, tickThickness);
    }

    const auto arcRadius = R + arcOffset;
    g.setColour (ink.withAlpha (0.3f));
    strokeArc (g, cx, cy, arcRadius, startAngle, endAngle, 4.0f);

    const auto valueAngle = startAngle + sliderPos * (endAngle - startAngle);
    g.setColour (glow.withAlpha (0.18f));
    // The value arc is stroked wide and faint first, then narrower and brighter, so the white core
    // sits on a glow.
    strokeArc (g, cx, cy, arcRadius, startAngle, valueAngle, 12.0f);
    g.setColour (glow);
    strokeArc (g, cx, cy, arcRadius, startAngle, valueAngle, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    strokeArc (g, cx, cy, arcRadius, startAngle, valueAngle, 1.0f);

    // The pointer spans from 48 % to 90 % of the face radius; with a face radius of 51 that is
    // about 24.5 to 45.9 pixels from the centre.
    const juce::Line<float> pointer { pointOnCircle (cx, cy, 0.48f * faceRadius, valueAngle),
                                      pointOnCircle (cx, cy, 0.9f * faceRadius, valueAngle) };
    g.setColour (ink);
    // The 5-pixel ink line under the 2-pixel glow line gives the pointer a dark outline.
    g.drawLine (pointer, 5.0f);
    g.setColour (glow);
    g.drawLine (pointer, 2.0f);
}

} // namespace kestrand::knobpainter
