// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The picture while it is being made: floating-point RGB pixels, so that soft gradients and
// many faint layers add up without banding. Motifs either shade pixels directly (in editor
// coordinates) or paint with juce::Graphics onto a transparent layer that is blended in.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kestrand::picture
{

// A colour with channels 0..1 (values outside are clipped only when the picture is written).
struct Rgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    friend Rgb operator+ (Rgb x, Rgb y) { return { x.r + y.r, x.g + y.g, x.b + y.b }; }
    friend Rgb operator- (Rgb x, Rgb y) { return { x.r - y.r, x.g - y.g, x.b - y.b }; }
    friend Rgb operator* (Rgb x, float k) { return { x.r * k, x.g * k, x.b * k }; }
    friend Rgb operator* (Rgb x, Rgb y) { return { x.r * y.r, x.g * y.g, x.b * y.b }; }

    juce::Colour toColour (float alpha = 1.0f) const;
};

// 0xRRGGBB as a colour.
constexpr Rgb hex (std::uint32_t rgb)
{
    return { (float) ((rgb >> 16) & 0xff) / 255.0f, (float) ((rgb >> 8) & 0xff) / 255.0f, (float) (rgb & 0xff) / 255.0f };
}

inline Rgb mix (Rgb a, Rgb b, float t)
{
    return a + (b - a) * t;
}

float clamp01 (float x);
float smoothstep (float edge0, float edge1, float x);

// Signed distance from a point to a rounded rectangle: negative inside.
float roundedBoxDistance (juce::Rectangle<float> box, float corner, float x, float y);

// Colour at position t (0..1) of a gradient through evenly spaced stops.
Rgb gradient (std::initializer_list<Rgb> stops, float t);

// A transparent ARGB image the size of the picture, painted in editor coordinates.
using LayerPainter = std::function<void (juce::Graphics&)>;

// Straight (non-premultiplied) colour and coverage of a layer at one point.
struct LayerSample
{
    Rgb colour;
    float alpha = 0.0f;
};

class Canvas
{
public:
    Canvas (int width, int height, float pixelsPerUnit);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float getScale() const { return scale; }

    Rgb& at (int x, int y) { return pixels[(size_t) y * (size_t) width + (size_t) x]; }
    Rgb at (int x, int y) const { return pixels[(size_t) y * (size_t) width + (size_t) x]; }

    // Calls shade (pixel, x, y) for each pixel whose centre lies in `area`, with x and y the
    // pixel centre in editor coordinates.
    template <typename Shader>
    void shade (juce::Rectangle<float> area, Shader&& shadePixel)
    {
        const auto pixelArea = (area * scale).getSmallestIntegerContainer().getIntersection ({ width, height });

        for (int y = pixelArea.getY(); y < pixelArea.getBottom(); ++y)
        {
            const auto ey = ((float) y + 0.5f) / scale;
            for (int x = pixelArea.getX(); x < pixelArea.getRight(); ++x)
            {
                const auto ex = ((float) x + 0.5f) / scale;
                if (area.contains (ex, ey))
                    shadePixel (at (x, y), ex, ey);
            }
        }
    }

    // A new transparent layer painted by `paint` (editor coordinates), blurred by
    // `blurRadius` editor units when that is above zero.
    juce::Image makeLayer (const LayerPainter& paint, float blurRadius = 0.0f) const;

    // Blends a layer made by makeLayer over the picture.
    void composite (const juce::Image& layer, float opacity = 1.0f);

    void paintLayer (const LayerPainter& paint, float blurRadius = 0.0f, float opacity = 1.0f)
    {
        composite (makeLayer (paint, blurRadius), opacity);
    }

    // Bilinear sample of a layer at a point in editor coordinates.
    LayerSample sample (const juce::Image::BitmapData& layer, float x, float y) const;

    // Fine film grain over the whole picture: it gives the frosted surface its tooth and
    // keeps slow gradients from banding once they are quantised.
    void addGrain (float amount, std::uint64_t seed);

    // The picture as an opaque 8-bit RGB image, dithered.
    juce::Image toImage (std::uint64_t seed) const;

private:
    int width, height;
    float scale;
    std::vector<Rgb> pixels;
};

// Gaussian-like blur (three box passes) of an ARGB image, radius in pixels.
void blurImage (juce::Image& image, float radius);

} // namespace kestrand::picture
