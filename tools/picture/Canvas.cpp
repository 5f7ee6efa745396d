// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Canvas.h"

#include "picture/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrand::picture
{

namespace
{
// Maps a 0..1 channel to a byte by rounding to the nearest of 256 steps and clamping anything
// outside to 0 or 255; for example 0.5 gives lround (127.5) = 128.
std::uint8_t toByte (float value)
{
    return (std::uint8_t) juce::jlimit (0, 255, (int) std::lround (value * 255.0f));
}
} // namespace

juce::Colour Rgb::toColour (float alpha) const
{
    return juce::Colour (toByte (r), toByte (g), toByte (b)).withAlpha (alpha);
}

float clamp01 (float x)
{
    return std::clamp (x, 0.0f, 1.0f);
}

float smoothstep (float edge0, float edge1, float x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// The box is shrunk by `corner` on each side, and q is how far the point lies beyond that inner
// box on each axis. Outside, the distance is the Euclidean one to the inner box; inside, it is the
// larger (least negative) q. Subtracting `corner` then grows the inner box back out with rounded
// corners. For example, a 20 by 20 box with corner 4, at its centre: qx = qy = -6, outside 0,
// giving -6 - 4 = -10, ten units inside.
float roundedBoxDistance (juce::Rectangle<float> box, float corner, float x, float y)
{
    const auto qx = std::abs (x - box.getCentreX()) - (box.getWidth() * 0.5f - corner);
    const auto qy = std::abs (y - box.getCentreY()) - (box.getHeight() * 0.5f - corner);
    const auto outside = std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f));
    return outside + std::min (std::max (qx, qy), 0.0f) - corner;
}

// t is scaled across the count - 1 segments between stops. The index is capped at count - 2 so
// that t = 1 uses the last segment at fraction 1 rather than reading past the end, which needs at
// least two stops. For example, with three stops and t = 0.75: position 1.5, index 1, halfway
// between stops 1 and 2.
Rgb gradient (std::initializer_list<Rgb> stops, float t)
{
    const auto count = (int) stops.size();
    const auto position = clamp01 (t) * (float) (count - 1);
    const auto index = std::min ((int) position, count - 2);
    const auto* first = stops.begin() + index;
    return mix (first[0], first[1], position - (float) index);
}

// Every pixel starts as Rgb's default of zero, so the picture begins black until motifs paint over
// it.
Canvas::Canvas (int widthToUse, int heightToUse, float pixelsPerUnit) :
    width (widthToUse), height (heightToUse), scale (pixelsPerUnit), pixels ((size_t) widthToUse * (size_t) heightToUse)
{
}

// The image is created cleared to transparent. The Graphics lives in its own block so that it is
// destroyed, and drawing has finished, before the blur reads the pixels. The blur radius is given
// in editor units and is converted to pixels with the canvas scale.
juce::Image Canvas::makeLayer (const LayerPainter& paint, float blurRadius) const
{
    juce::Image layer (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (layer);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
    }

    if (blurRadius > 0.0f)
        blurImage (layer, blurRadius * scale);

    return layer;
}

// JUCE's ARGB pixels are premultiplied, so their colour channels already carry coverage and need
// no further multiplication by alpha. Each pixel uses the over rule: destination * (1 - alpha) +
// source * opacity. The layer is read at every canvas pixel, so it must be at least the canvas
// size, as makeLayer's images are.
void Canvas::composite (const juce::Image& layer, float opacity)
{
    const juce::Image::BitmapData data (layer, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto& source = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
            if (source.getAlpha() == 0)
                continue;

            // For example, source alpha 128 at opacity 0.5 gives about 0.25, so about a quarter of
            // the existing pixel is replaced.
            const auto alpha = (float) source.getAlpha() / 255.0f * opacity;
            const Rgb premultiplied { (float) source.getRed() / 255.0f, (float) source.getGreen() / 255.0f,
                                      (float) source.getBlue() / 255.0f };
            auto& pixel = at (x, y);
            pixel = pixel * (1.0f - alpha) + premultiplied * opacity;
        }
    }
}

// Editor coordinates become pixel coordinates, with the 0.5 shift putting samples on pixel
// centres. The clamp to size - 1.001 keeps x0 + 1 and y0 + 1 inside the image. For example, px =
// 3.25 weights columns 3 and 4 by 0.75 and 0.25.
LayerSample Canvas::sample (const juce::Image::BitmapData& layer, float x, float y) const
{
    const auto px = std::clamp (x * scale - 0.5f, 0.0f, (float) width - 1.001f);
    const auto py = std::clamp (y * scale - 0.5f, 0.0f, (float) height - 1.001f);
    const auto x0 = (int) px, y0 = (int) py;
    const auto fx = px - (float) x0, fy = py - (float) y0;

    std::array<float, 4> sum {};
    const auto add = [&] (int sx, int sy, float weight)
    {
        const auto& p = *reinterpret_cast<const juce::PixelARGB*> (layer.getPixelPointer (sx, sy));
        sum[0] += weight * (float) p.getRed();
        sum[1] += weight * (float) p.getGreen();
        sum[2] += weight * (float) p.getBlue();
        sum[3] += weight * (float) p.getAlpha();
    };

    add (x0, y0, (1.0f - fx) * (1.0f - fy));
    add (x0 + 1, y0, fx * (1.0f - fy));
    add (x0, y0 + 1, (1.0f - fx) * fy);
    add (x0 + 1, y0 + 1, fx * fy);

    // A fully transparent neighbourhood returns a zero sample and so avoids dividing by zero.
    if (sum[3] <= 0.0f)
        return {};

    // Dividing the premultiplied colour sums by the summed alpha gives straight colour in 0..1,
    // and the alpha is rescaled from bytes to 0..1.
    return { { sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3] }, sum[3] / 255.0f };
}

void Canvas::addGrain (float amount, std::uint64_t seed)
{
    Random random (seed);

    for (auto& pixel : pixels)
    {
        // Triangular distribution: two uniform draws, so the grain has no hard edge.
        const auto grain = (random.unit() + random.unit() - 1.0f) * amount;
        // Blue gets ten percent more grain than red and green, so the noise leans slightly cool.
        pixel = pixel + Rgb { grain, grain, grain * 1.1f };
    }
}

// The RGB image is not cleared because every pixel is written below.
juce::Image Canvas::toImage (std::uint64_t seed) const
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    Random random (seed);

    const auto quantise = [&random] (float value)
    {
        // Rounding at +0.5 plus the difference of two draws spreads each value over neighbouring
        // byte levels, so slow gradients come out without visible steps.
        const auto dither = (random.unit() - random.unit()) * 0.5f;
        return (std::uint8_t) juce::jlimit (0, 255, (int) std::floor (value * 255.0f + 0.5f + dither));
    };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto& pixel = at (x, y);
            auto& target = *reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y));
            target.setARGB (255, quantise (pixel.r), quantise (pixel.g), quantise (pixel.b));
        }
    }

    return image;
}

namespace
{
// One box pass along a row or column of `count` values spaced `stride` apart.
void boxPass (float* values, int count, int stride, int radius, std::vector<float>& scratch)
{
    // The strided values are copied out first, so the running sum reads the original inputs while
    // the results overwrite them in place.
    scratch.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        scratch[(size_t) i] = values[(size_t) i * (size_t) stride];

    const auto window = (float) (2 * radius + 1);
    // Clamping the index repeats the end values beyond the edges, so borders do not darken towards
    // zero.
    const auto value = [&] (int i) { return scratch[(size_t) std::clamp (i, 0, count - 1)]; };

    // The window starts centred on index 0, reaching radius entries past each side.
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += value (i);

    for (int i = 0; i < count; ++i)
    {
        values[(size_t) i * (size_t) stride] = sum / window;
        // The window slides by one step: the entering value is added and the leaving one is
        // dropped, so each output costs constant time whatever the radius. With radius 1, output i
        // is the mean of entries i - 1, i and i + 1.
        sum += value (i + radius + 1) - value (i - radius);
    }
}
} // namespace

// The box radius has a minimum of 1. For example, radius 4 gives sqrt (65) / 2 ≈ 4.03, rounded to
// 4, a window of 9.
void blurImage (juce::Image& image, float radius)
{
    // Three box passes of this width approximate a Gaussian of standard deviation `radius`.
    const auto box = std::max (1, (int) std::lround (std::sqrt (4.0f * radius * radius + 1.0f) / 2.0f));
    const auto w = image.getWidth(), h = image.getHeight();

    // One float plane per channel (alpha, red, green, blue), so sums do not lose precision between
    // passes.
    std::array<std::vector<float>, 4> planes;
    for (auto& plane : planes)
        plane.resize ((size_t) w * (size_t) h);

    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto& p = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
                const auto i = (size_t) y * (size_t) w + (size_t) x;
                planes[0][i] = p.getAlpha();
                planes[1][i] = p.getRed();
                planes[2][i] = p.getGreen();
                planes[3][i] = p.getBlue();
            }
    }

    std::vector<float> scratch;
    // Each plane gets three rounds, each a horizontal pass over every row followed by a vertical
    // pass over every column with stride w.
    for (auto& plane : planes)
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int y = 0; y < h; ++y)
                boxPass (plane.data() + (size_t) y * (size_t) w, w, 1, box, scratch);
            for (int x = 0; x < w; ++x)
                boxPass (plane.data() + x, h, w, box, scratch);
        }

    // The pixels are reopened for writing only after the read-only access above has gone out of
    // scope.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto i = (size_t) y * (size_t) w + (size_t) x;
            const auto byte = [] (float v) { return (juce::uint8) std::clamp ((int) std::lround (v), 0, 255); };
            const auto alpha = byte (planes[0][i]);
            auto& p = *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // Capping each colour at alpha keeps the pixels validly premultiplied after
            // independent rounding of the channels.
            p.setARGB (alpha, std::min (alpha, byte (planes[1][i])), std::min (alpha, byte (planes[2][i])),
                       std::min (alpha, byte (planes[3][i])));
        }
}

} // namespace kestrand::picture
