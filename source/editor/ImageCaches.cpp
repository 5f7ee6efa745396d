// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ImageCaches.h"

#include "engine/ExactlyEqual.h"

#include <map>
#include <tuple>

namespace kestrand::imagecache
{
namespace
{
// The process's shared images, released with the framework's other caches at shutdown.
class SharedImages final : private juce::DeletedAtShutdown
{
public:
    SharedImages() = default;
    ~SharedImages() override { clearSingletonInstance(); }

    std::map<Key, juce::Image> images;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedImages)
    JUCE_DECLARE_NON_COPYABLE (SharedImages)
};

JUCE_IMPLEMENT_SINGLETON (SharedImages)
} // namespace

bool Key::operator<(const Key& other) const noexcept
{
    return std::tie (kind, width, height, pixelScale) < std::tie (other.kind, other.width, other.height, other.pixelScale);
}

juce::Image shared (const Key& key, const std::function<juce::Image()>& make)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& images = SharedImages::getInstance()->images;
    if (const auto found = images.find (key); found != images.end())
        return found->second;
    return images.emplace (key, make()).first->second;
}

std::size_t sharedCount()
{
    const auto* holder = SharedImages::getInstanceWithoutCreating();
    return holder == nullptr ? 0 : holder->images.size();
}

juce::Rectangle<int> pixelBounds (int width, int height, float pixelScale)
{
    return { juce::jmax (1, juce::roundToInt (static_cast<float> (width) * pixelScale)),
             juce::jmax (1, juce::roundToInt (static_cast<float> (height) * pixelScale)) };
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

void drawAt (juce::Graphics& g, const juce::Image& image, int x, int y, float pixelScale)
{
    g.setOpacity (1.0f);
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale (1.0f / pixelScale).translated (static_cast<float> (x), static_cast<float> (y)));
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

void ControlImageCache::paint (juce::Graphics& g)
{
    const auto pixelScale = pixelScaleOf (g);
    const auto bounds = control.getLocalBounds();
    const auto beneath = layer (pixelScale);
    const auto format = beneath.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;

    if (! kestrand::exactlyEqual (pixelScale, imageScale) || ! image.isValid() || image.getFormat() != format
        || image.getBounds() != pixelBounds (bounds.getWidth(), bounds.getHeight(), pixelScale))
    {
        image = makeImage (format, bounds.getWidth(), bounds.getHeight(), pixelScale);
        imageScale = pixelScale;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        scaleForDrawing (imageGraphics, pixelScale);
        for (const auto& valid : validArea)
            imageGraphics.excludeClipRegion (valid);

        if (format == juce::Image::ARGB)
        {
            imageGraphics.setColour (juce::Colours::transparentBlack);
            imageGraphics.getInternalContext().fillRect (bounds, true);
        }
        if (beneath.isValid())
            drawAt (imageGraphics, beneath, -control.getX(), -control.getY(), pixelScale);
        control.paintEntireComponent (imageGraphics, true);
        validArea = bounds;
    }

    drawAt (g, image, 0, 0, pixelScale);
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
