/*
 * Keeps a process-wide cache of pictures keyed by kind, size and pixel scale, built on first
 * request on the message thread and held until shutdown. Helpers size images in physical pixels,
 * scale drawing to match, and draw pictures back at logical size.
 */
#include "EditorPictures.h"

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
    // Compares kind first, then width, height and pixel scale, so keys match only when all four
    // match.
    return std::tie (kind, width, height, pixelScale) < std::tie (other.kind, other.width, other.height, other.pixelScale);
}

juce::Image shared (const Key& key, const std::function<juce::Image()>& make)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& pictures = SharedPictures::getInstance()->pictures;
    // `make` runs only on a miss, and its result is stored whatever it is.
    if (const auto found = pictures.find (key); found != pictures.end())
        return found->second;
    return pictures.emplace (key, make()).first->second;
}

std::size_t sharedCount()
{
    const auto* holder = SharedPictures::getInstanceWithoutCreating();
    // Counts without creating the holder, so zero before any picture exists.
    return holder == nullptr ? 0 : holder->pictures.size();
}

juce::Image makeImage (juce::Image::PixelFormat format, int width, int height, float pixelScale)
{
    // Width 100 at scale 1.5 gives 150 pixels; neither side drops below 1.
    return { format, juce::jmax (1, juce::roundToInt (static_cast<float> (width) * pixelScale)),
             juce::jmax (1, juce::roundToInt (static_cast<float> (height) * pixelScale)), true };
}

void scaleForDrawing (juce::Graphics& g, float pixelScale)
{
    g.addTransform (juce::AffineTransform::scale (pixelScale));
}

void drawAt (juce::Graphics& g, const juce::Image& picture, int x, int y, float pixelScale)
{
    g.setOpacity (1.0f);
    // Scaling by 1/pixelScale undoes makeImage's scaling, e.g. 150 pixels at 1.5 cover 100 units.
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / pixelScale)
                                         .translated (static_cast<float> (x), static_cast<float> (y)));
}

float pixelScaleOf (juce::Graphics& g)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor();
}

} // namespace kestrand::pictures
