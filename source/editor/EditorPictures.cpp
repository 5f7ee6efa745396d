/*
 * Keeps one image per key (kind, size, pixel scale) for the whole process, made on the message
 * thread the first time it is asked for and kept until shutdown. The helpers build images in
 * physical pixels and draw them back in logical coordinates. ControlPicture keeps a control's
 * rendering over the window layer beneath it and redraws only the areas marked invalid since the
 * last paint.
 */
#include "editor/EditorPictures.h"

#include <map>
#include <tuple>

namespace kestrand::pictures
{
namespace
{
// The process's shared pictures, released with the framework's other caches at shutdown.
class SharedPictures final : private juce::DeletedAtShutdown
{
public:
    SharedPictures() = default;
    ~SharedPictures() override { clearSingletonInstance(); }

    std::map<Key, juce::Image> pictures;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (SharedPictures)
    JUCE_DECLARE_NON_COPYABLE (SharedPictures)
};

JUCE_IMPLEMENT_SINGLETON (SharedPictures)
} // namespace

bool Key::operator< (const Key& other) const noexcept
{
    // Keys compare by kind, then width, height and scale, so the same size at scales 1.0 and 2.0
    // gets two entries.
    return std::tie (kind, width, height, pixelScale) < std::tie (other.kind, other.width, other.height, other.pixelScale);
}

juce::Image shared (const Key& key, const std::function<juce::Image()>& make)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& pictures = SharedPictures::getInstance()->pictures;
    // `make` runs only on a miss, and nothing is ever removed from the map.
    if (const auto found = pictures.find (key); found != pictures.end())
        return found->second;
    return pictures.emplace (key, make()).first->second;
}

std::size_t sharedCount()
{
    // Counting never creates the holder, so the count before any picture is made reads 0.
    const auto* holder = SharedPictures::getInstanceWithoutCreating();
    return holder == nullptr ? 0 : holder->pictures.size();
}

juce::Rectangle<int> pixelBounds (int width, int height, float pixelScale)
{
    // Each side is at least one pixel: a width of 100 at scale 1.5 gives 150, and a width of 0
    // gives 1.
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

void drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y, float pixelScale)
{
    g.setOpacity (1.0f);
    // Scaling by 1/pixelScale turns physical pixels back into logical units before the offset is
    // applied, so x and y are logical.
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / pixelScale)
                                         .translated (static_cast<float> (x), static_cast<float> (y)));
}

float pixelScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

void ControlPicture::install (juce::Component& control, Layer layerBeneath)
{
    control.setCachedComponentImage (new ControlPicture (control, std::move (layerBeneath)));
}

ControlPicture::ControlPicture (juce::Component& controlToKeep, Layer layerBeneath)
    : control (controlToKeep), layer (std::move (layerBeneath))
{
}

void ControlPicture::paint (juce::Graphics& g)
{
    const auto pixelScale = pixelScaleOf (g);
    const auto bounds = control.getLocalBounds();
    const auto beneath = layer (pixelScale);
    // The picture is opaque only when the layer beneath it is.
    const auto format = beneath.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;

    // A change of scale, format or size means a new image, and clearing the valid area forces a
    // full redraw.
    if (pixelScale != pictureScale || ! picture.isValid() || picture.getFormat() != format
        || picture.getBounds() != pixelBounds (bounds.getWidth(), bounds.getHeight(), pixelScale))
    {
        picture = makeImage (format, bounds.getWidth(), bounds.getHeight(), pixelScale);
        pictureScale = pixelScale;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics pictureGraphics (picture);
        scaleForDrawing (pictureGraphics, pixelScale);
        // Only the invalid parts are redrawn, because the valid ones are clipped out.
        for (const auto& valid : validArea)
            pictureGraphics.excludeClipRegion (valid);

        // A transparent picture is emptied first so the control is not drawn over its old pixels.
        if (format == juce::Image::ARGB)
        {
            pictureGraphics.setColour (juce::Colours::transparentBlack);
            pictureGraphics.getInternalContext().fillRect (bounds, true);
        }
        if (beneath.isValid())
            drawAt (pictureGraphics, beneath, -control.getX(), -control.getY(), pixelScale);
        control.paintEntireComponent (pictureGraphics, true);
        validArea = bounds;
    }

    drawAt (g, picture, 0, 0, pixelScale);
}

bool ControlPicture::invalidateAll()
{
    validArea.clear();
    return true;
}

bool ControlPicture::invalidate (const juce::Rectangle<int>& area)
{
    // The next paint redraws only this area.
    validArea.subtract (area);
    return true;
}

void ControlPicture::releaseResources()
{
    picture = {};
}

} // namespace kestrand::pictures
