// SPDX-License-Identifier: GPL-3.0-or-later
// The painting: the window's unchanging layer shared by every editor, the display area's image
// kept by each editor, and the texts that follow the state, put together from Painter.h.

#include "editor/PluginEditor.h"

#include "editor/ImageCaches.h"
#include "editor/Layout.h"
#include "editor/Painter.h"
#include "engine/ExactlyEqual.h"

#include <KestrandDoubleAssets.h>

namespace painted = kestrand::layout::painted;
namespace painter = kestrand::painter;

namespace
{
// The art that a window `pixelWidth` physical pixels wide is drawn from: the background
// picture, or its double-size rendering once the window is wider than the picture, so that the
// art is only ever scaled down.
juce::Image artFor (const juce::Image& background, int pixelWidth)
{
    if (! background.isValid() || pixelWidth <= background.getWidth())
        return background;
    const auto large =
        juce::ImageCache::getFromMemory (KestrandDoubleAssets::DovizurOduzeDouble_png, KestrandDoubleAssets::DovizurOduzeDouble_pngSize);
    return large.isValid() ? large : background;
}

// The background art scaled to the pixels that a window of `width` x `height` covers at
// `pixelScale`. The image is cleared first (the framework's own rescaling leaves it as memory
// happens to hold it, which shows wherever an edge pixel is not wholly covered).
juce::Image scaledBackground (const juce::Image& background, int width, int height, float pixelScale)
{
    const auto pixelWidth = juce::roundToInt (static_cast<float> (width) * pixelScale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (height) * pixelScale);
    if (! background.isValid() || pixelWidth <= 0 || pixelHeight <= 0)
        return {};

    const auto art = artFor (background, pixelWidth);
    juce::Image scaled (art.getFormat(), pixelWidth, pixelHeight, true);
    juce::Graphics g (scaled);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (art, juce::AffineTransform::scale (static_cast<float> (pixelWidth) / static_cast<float> (art.getWidth()),
                                                               static_cast<float> (pixelHeight) / static_cast<float> (art.getHeight())));
    return scaled;
}

// What the window shows whatever the state: the background art and the fixed parts over it.
void drawWindowLayer (juce::Graphics& g, const juce::Image& background, int width, int height, float pixelScale)
{
    if (const auto scaled = scaledBackground (background, width, height, pixelScale); scaled.isValid())
        kestrand::imagecache::drawAt (g, scaled, {}, pixelScale);

    kestrand::painter::drawFixedParts (g);
}

// The window layer at a pixel scale, drawn once for every editor of the process: opaque over
// the background art, transparent where the art could not be decoded.
juce::Image sharedWindowLayer (const juce::Image& background, int width, int height, float pixelScale)
{
    using namespace kestrand::imagecache;
    return shared ({ Kind::windowLayer, width, height, pixelScale },
                   [&]
                   {
                       auto layer = makeImage (background.isValid() ? juce::Image::RGB : juce::Image::ARGB, width, height, pixelScale);
                       juce::Graphics g (layer);
                       scaleForDrawing (g, pixelScale);
                       drawWindowLayer (g, background, width, height, pixelScale);
                       return layer;
                   });
}

juce::Rectangle<int> areaOf (kestrand::layout::Box box)
{
    return { box.x, box.y, box.width, box.height };
}

bool showsAny (juce::Graphics& g, kestrand::layout::Box box)
{
    return g.clipRegionIntersects (areaOf (box));
}

// The window's pixels that the display area covers at a pixel scale.
juce::Rectangle<int> displayPixels (float pixelScale)
{
    return kestrand::imagecache::coveredPixels (areaOf (painted::displayArea), pixelScale);
}
} // namespace

juce::Image KestrandEditor::windowLayer (float pixelScale) const
{
    return sharedWindowLayer (background, getWidth(), getHeight(), pixelScale);
}

// The display area drawn over the window layer: both meters, then the input area, the traces and
// the baseline inside the panel's clip. Drawn again only when what it shows changes.
const juce::Image& KestrandEditor::displayImageFor (const kestrand::display::Heights& shows, float pixelScale)
{
    if (kestrand::exactlyEqual (displayImageScale, pixelScale) && displayImageShows == shows)
        return displayImage;

    const auto layer = windowLayer (pixelScale);
    const auto pixels = displayPixels (pixelScale);
    if (displayImage.getFormat() != layer.getFormat() || displayImage.getBounds() != pixels.withZeroOrigin())
        displayImage = juce::Image (layer.getFormat(), pixels.getWidth(), pixels.getHeight(), true);
    else
        displayImage.clear (displayImage.getBounds());

    juce::Graphics g (displayImage);
    kestrand::imagecache::drawInWindowPixels (g, pixels, pixelScale);
    kestrand::imagecache::drawAt (g, layer, {}, pixelScale);

    painter::drawMeters (g, shows.inputLit, shows.reverbLit);
    painter::drawTraces (g, activity.inputHistory, activity.openHistory);

    displayImageShows = shows;
    displayImageScale = pixelScale;
    return displayImage;
}

// Draws everything that is not a control: the shared window layer, the display area's image
// and the texts that follow the state, each only where the repaint needs it.
void KestrandEditor::paint (juce::Graphics& g)
{
    using namespace painted;
    namespace imagecache = kestrand::imagecache;

    const auto pixelScale = imagecache::pixelScaleOf (g);
    const auto now = shown();

    imagecache::drawAt (g, windowLayer (pixelScale), {}, pixelScale);
    if (showsAny (g, displayArea))
        imagecache::drawOverPixels (g, displayImageFor (now.display, pixelScale), displayPixels (pixelScale), pixelScale);

    if (showsAny (g, statusLine))
        painter::drawStatusLine (g, now.statusWord, now.openPercent);
    if (showsAny (g, messageBox))
        painter::drawMessage (g, now.message);
    if (showsAny (g, bannerBox))
        painter::drawBanner (g, now.banner);
    if (showsAny (g, warningBox))
        painter::drawNotice (g, now.overloaded);
}
