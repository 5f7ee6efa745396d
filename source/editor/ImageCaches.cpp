// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ImageCaches.h"

#include "engine/ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace kestrand::imagecache
{
namespace
{
// Images are kept for at most this many pixel scales: a window switched between zooms keeps the
// last few at hand, and one shown at many scales in turn holds no more than these.
constexpr std::size_t keptScales = 3;

// The process's shared images, released with the framework's other caches at shutdown.
class SharedImages final : private juce::DeletedAtShutdown
{
public:
    SharedImages() = default;
    ~SharedImages() override { clearSingletonInstance(); }

    std::map<Key, juce::Image> images;
    std::vector<float> scales; // the pixel scales asked for, the latest last

    // Notes that an image at this pixel scale is wanted, and forgets the images of the scale
    // asked for longest ago once more scales than keptScales are held.
    void use (float pixelScale)
    {
        scales.erase (std::remove_if (scales.begin(), scales.end(), [pixelScale] (float held) { return exactlyEqual (held, pixelScale); }),
                      scales.end());
        scales.push_back (pixelScale);
        if (scales.size() <= keptScales)
            return;

        const auto oldest = scales.front();
        scales.erase (scales.begin());
        for (auto image = images.begin(); image != images.end();)
            image = image->first.kind != Kind::knobTexture && exactlyEqual (image->first.pixelScale, oldest) ? images.erase (image)
                                                                                                             : std::next (image);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedImages)
    JUCE_DECLARE_NON_COPYABLE (SharedImages)
};

JUCE_IMPLEMENT_SINGLETON (SharedImages)

// The physical pixels that `width` x `height` component pixels cover at `pixelScale` (at least
// one).
juce::Rectangle<int> pixelBounds (int width, int height, float pixelScale)
{
    return { juce::jmax (1, juce::roundToInt (static_cast<float> (width) * pixelScale)),
             juce::jmax (1, juce::roundToInt (static_cast<float> (height) * pixelScale)) };
}
} // namespace

bool Key::operator<(const Key& other) const noexcept
{
    return std::tie (kind, width, height, pixelScale) < std::tie (other.kind, other.width, other.height, other.pixelScale);
}

juce::Image shared (const Key& key, const std::function<juce::Image()>& make)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& holder = *SharedImages::getInstance();
    if (key.kind != Kind::knobTexture) // the face is drawn at its own size, whatever the scale
        holder.use (key.pixelScale);

    auto& images = holder.images;
    if (const auto found = images.find (key); found != images.end())
        return found->second;
    return images.emplace (key, make()).first->second;
}

std::size_t sharedCount()
{
    const auto* holder = SharedImages::getInstanceWithoutCreating();
    return holder == nullptr ? 0 : holder->images.size();
}

juce::Rectangle<int> coveredPixels (juce::Rectangle<int> area, float pixelScale)
{
    // Products that land on a pixel's edge only through rounding count as on it.
    constexpr double margin = 1.0e-3;
    const auto scale = static_cast<double> (pixelScale);
    const auto left = static_cast<int> (std::floor (area.getX() * scale + margin));
    const auto top = static_cast<int> (std::floor (area.getY() * scale + margin));
    const auto right = static_cast<int> (std::ceil (area.getRight() * scale - margin));
    const auto bottom = static_cast<int> (std::ceil (area.getBottom() * scale - margin));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, juce::jmax (right, left + 1), juce::jmax (bottom, top + 1));
}

juce::Image makeImage (juce::Image::PixelFormat format, int width, int height, float pixelScale)
{
    const auto bounds = pixelBounds (width, height, pixelScale);
    return { format, bounds.getWidth(), bounds.getHeight(), true };
}

void scaleForDrawing (juce::Graphics& g, float pixelScale)
{
    g.addTransform (juce::AffineTransform::scale (pixelScale));
}

void drawInWindowPixels (juce::Graphics& g, juce::Rectangle<int> pixels, float pixelScale)
{
    g.addTransform (
        juce::AffineTransform::scale (pixelScale).translated (static_cast<float> (-pixels.getX()), static_cast<float> (-pixels.getY())));
}

void drawAt (juce::Graphics& g, const juce::Image& image, juce::Point<float> topLeft, float pixelScale)
{
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // At the image's own scale the transform is a shift by whole pixels, give or take rounding:
    // copied to the nearest pixel, never blended between two.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / pixelScale).translated (topLeft));
}

void drawOverPixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> pixels, float pixelScale, juce::Point<int> origin)
{
    drawAt (g, image, pixels.getPosition().toFloat() / pixelScale - origin.toFloat(), pixelScale);
}

float pixelScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

void ControlImageCache::install (juce::Component& control, Layer layerBeneath)
{
    control.setCachedComponentImage (new ControlImageCache (control, std::move (layerBeneath)));
}

ControlImageCache::ControlImageCache (juce::Component& controlToKeep, Layer layerBeneath) :
    control (controlToKeep), layer (std::move (layerBeneath))
{
}

// The image covers the window's pixels under the control, with the parent's layer beneath the
// control drawn in first. Where the control's edges fall on whole pixels (a whole pixel scale),
// only its invalid parts are drawn again; elsewhere an edge pixel holds parts of two areas, and
// any change draws the whole image again.
void ControlImageCache::paint (juce::Graphics& g)
{
    const auto pixelScale = pixelScaleOf (g);
    const auto bounds = control.getBounds();
    const auto pixels = coveredPixels (bounds, pixelScale);
    const auto beneath = layer (pixelScale);
    const auto format = beneath.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;

    if (! kestrand::exactlyEqual (pixelScale, imageScale) || ! image.isValid() || image.getFormat() != format
        || image.getBounds() != pixels.withZeroOrigin())
    {
        image = juce::Image (format, pixels.getWidth(), pixels.getHeight(), true);
        imageScale = pixelScale;
        validArea.clear();
    }

    const auto localBounds = control.getLocalBounds();
    if (! validArea.containsRectangle (localBounds))
    {
        const auto wholePixels = kestrand::exactlyEqual (pixelScale, std::round (pixelScale));
        if (! wholePixels)
            validArea.clear();

        juce::Graphics imageGraphics (image);
        drawInWindowPixels (imageGraphics, pixels, pixelScale);
        imageGraphics.setOrigin (bounds.getPosition());
        for (const auto& valid : validArea)
            imageGraphics.excludeClipRegion (valid);

        if (format == juce::Image::ARGB)
        {
            imageGraphics.setColour (juce::Colours::transparentBlack);
            imageGraphics.getInternalContext().fillRect (wholePixels ? localBounds : localBounds.expanded (1), true);
        }
        if (beneath.isValid())
            drawAt (imageGraphics, beneath, -bounds.getPosition().toFloat(), pixelScale);
        control.paintEntireComponent (imageGraphics, true);
        validArea = localBounds;
    }

    drawOverPixels (g, image, pixels, pixelScale, bounds.getPosition());
}

bool ControlImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool ControlImageCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void ControlImageCache::releaseResources()
{
    image = {};
}

} // namespace kestrand::imagecache
