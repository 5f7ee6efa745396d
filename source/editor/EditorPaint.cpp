// SPDX-License-Identifier: GPL-3.0-or-later
// The painting: the window's unchanging layer shared by every editor, the display area's image
// kept by each editor, and the texts that follow the state, put together from Painter.h.

#include "editor/PluginEditor.h"

#include "editor/ImageCaches.h"
#include "editor/Layout.h"
#include "editor/Painter.h"
#include "engine/ExactlyEqual.h"

namespace painted = kestrand::layout::painted;
namespace painter = kestrand::painter;

namespace
{
// The background art scaled to the pixels that a window of `width` x `height` covers at
// `pixelScale`.
juce::Image scaledBackground (const juce::Image& background, int width, int height, float pixelScale)
{
    const auto pixelWidth = juce::roundToInt (static_cast<float> (width) * pixelScale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (height) * pixelScale);
    if (! background.isValid() || pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    return background.rescaled (pixelWidth, pixelHeight, juce::Graphics::highResamplingQuality);
}

// What the window shows whatever the state: the background art and the fixed parts over it.
void drawWindowLayer (juce::Graphics& g, const juce::Image& background, int width, int height, float pixelScale)
{
    if (const auto scaled = scaledBackground (background, width, height, pixelScale); scaled.isValid())
        kestrand::imagecache::drawAt (g, scaled, 0, 0, pixelScale);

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

bool showsAny (juce::Graphics& g, kestrand::layout::Box box)
{
    return g.clipRegionIntersects ({ box.x, box.y, box.width, box.height });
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
    using namespace painted;
    if (kestrand::exactlyEqual (displayImageScale, pixelScale) && displayImageShows == shows)
        return displayImage;

    const auto layer = windowLayer (pixelScale);
    if (displayImage.getFormat() != layer.getFormat()
        || displayImage.getBounds() != kestrand::imagecache::pixelBounds (displayArea.width, displayArea.height, pixelScale))
        displayImage = kestrand::imagecache::makeImage (layer.getFormat(), displayArea.width, displayArea.height, pixelScale);
    else
        displayImage.clear (displayImage.getBounds());

    juce::Graphics g (displayImage);
    kestrand::imagecache::scaleForDrawing (g, pixelScale);
    g.setOrigin ({ -displayArea.x, -displayArea.y });
    kestrand::imagecache::drawAt (g, layer, 0, 0, pixelScale);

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

    imagecache::drawAt (g, windowLayer (pixelScale), 0, 0, pixelScale);
    if (showsAny (g, displayArea))
        imagecache::drawAt (g, displayImageFor (now.display, pixelScale), displayArea.x, displayArea.y, pixelScale);

    if (showsAny (g, statusLine))
        painter::drawStatusLine (g, now.statusWord, now.openPercent);
    if (showsAny (g, messageBox))
        painter::drawMessage (g, now.message);
    if (showsAny (g, bannerBox))
        painter::drawBanner (g, now.banner);
    if (showsAny (g, warningBox))
        painter::drawNotice (g, now.overloaded);
}
