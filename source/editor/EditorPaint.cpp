#include "editor/PluginEditor.h"

#include "editor/ActivityDisplay.h"
#include "editor/EditorLayout.h"
#include "editor/EditorPictures.h"
#include "editor/EditorStyle.h"

using namespace kestrand::style;
namespace painted = kestrand::layout::painted;

namespace
{
// The few colours beyond the palette.
const juce::Colour panelTint { 0xff071d2c };
const juce::Colour warningColour { 0xffa32c25 };

// Alphas of the palette colours where the painting tones them down.
namespace alpha
{
    constexpr float panelTint = 0.1f;
    constexpr float unlitSegment = 0.15f;
    constexpr float inputAreaTop = 0.36f;
    constexpr float inputAreaBottom = 0.03f;
    constexpr float inputTrace = 0.55f;
    constexpr float reflection = 0.12f;
    constexpr float baselineGlow = 0.2f;
}

// A trace is stroked wide and faint, then narrower, then sharp in its own colour.
struct GlowLayer
{
    float thickness;
    float alpha;
};
constexpr std::array<GlowLayer, 2> traceGlow { { { 11.0f, 0.09f }, { 5.0f, 0.2f } } };
constexpr float traceThickness = 1.4f;
constexpr float reflectionThickness = 1.0f;
constexpr float baselineGlowThickness = 7.0f;
constexpr float lineThickness = 1.0f;

// The picture scaled to the pixels that a window of `width` x `height` covers at `pixelScale`.
juce::Image scaledPicture (const juce::Image& picture, int width, int height, float pixelScale)
{
    const auto pixelWidth = juce::roundToInt (static_cast<float> (width) * pixelScale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (height) * pixelScale);
    if (! picture.isValid() || pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    return picture.rescaled (pixelWidth, pixelHeight, juce::Graphics::highResamplingQuality);
}

juce::Justification justificationFor (painted::Align align)
{
    switch (align)
    {
        case painted::Align::left:   return juce::Justification::centredLeft;
        case painted::Align::centre: return juce::Justification::centred;
        case painted::Align::right:  return juce::Justification::centredRight;
    }
    return juce::Justification::centred;
}

// Draws a text in the current colour: one line with an ellipsis, or at most two fitted lines.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, kestrand::layout::Box box,
               painted::Align align, painted::Setting setting)
{
    g.setFont (textFont);
    if (setting == painted::Setting::line)
        g.drawText (text, box.x, box.y, box.width, box.height, justificationFor (align), true);
    else
        g.drawFittedText (text, box.x, box.y, box.width, box.height, justificationFor (align), 2);
}

template <std::size_t size>
void drawTexts (juce::Graphics& g, const std::array<painted::Text, size>& texts, juce::Colour colour)
{
    g.setColour (colour);
    for (const auto& text : texts)
        drawText (g, text.text, font (text.fontHeight), text.box, text.align, text.setting);
}

// Lit segments in glow, unlit ones faint, from the bottom up.
void drawMeter (juce::Graphics& g, painted::Meter meter, int lit)
{
    using namespace painted;
    for (int i = 0; i < kestrand::display::meter::segments; ++i)
    {
        g.setColour (i < lit ? glowColour : mistColour.withAlpha (alpha::unlitSegment));
        const int y = meterBottomY - meterPitch * i;
        g.fillRect (meter.leftX, y, meterBarWidth, meterBarHeight);
        g.fillRect (meter.rightX, y, meterBarWidth, meterBarHeight);
    }
}

float traceX (std::size_t index)
{
    return painted::traceLeft + painted::traceStep * static_cast<float> (index);
}

// The filled input area: the square root of the input history, so quiet playing still shows.
void drawInputArea (juce::Graphics& g, const kestrand::display::History& inputHistory)
{
    using namespace painted;
    juce::Path area;
    area.startNewSubPath (traceLeft, zeroLine);
    for (std::size_t i = 0; i < inputHistory.size(); ++i)
        area.lineTo (traceX (i), zeroLine - inputAreaScale * std::sqrt (inputHistory[i]));
    area.lineTo (traceRight, zeroLine);
    area.closeSubPath();

    g.setGradientFill ({ glowColour.withAlpha (alpha::inputAreaTop), 0.0f, inputAreaTop,
                         glowColour.withAlpha (alpha::inputAreaBottom), 0.0f, zeroLine, false });
    g.fillPath (area);
}

// One trace: the history as a line over the zero line, with a glow and a faint reflection
// squeezed below the zero line.
void drawCurve (juce::Graphics& g, const kestrand::display::History& history, juce::Colour colour, float scale)
{
    using namespace painted;
    juce::Path curve;
    curve.startNewSubPath (traceX (0), zeroLine - scale * history[0]);
    for (std::size_t i = 1; i < history.size(); ++i)
        curve.lineTo (traceX (i), zeroLine - scale * history[i]);

    for (const auto& layer : traceGlow)
    {
        g.setColour (colour.withAlpha (layer.alpha));
        g.strokePath (curve, juce::PathStrokeType (layer.thickness));
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (traceThickness));

    // y' = (1 + squeeze) x zero line - squeeze x y: mirrored about the zero line, 30 % high.
    const juce::AffineTransform mirror (1.0f, 0.0f, 0.0f,
                                        0.0f, -reflectionSqueeze, (1.0f + reflectionSqueeze) * zeroLine);
    g.setColour (colour.withAlpha (alpha::reflection));
    g.strokePath (curve, juce::PathStrokeType (reflectionThickness), mirror);
}

void drawBaseline (juce::Graphics& g)
{
    using namespace painted;
    g.setColour (glowColour.withAlpha (alpha::baselineGlow));
    g.drawLine (baselineLeft, zeroLine, baselineRight, zeroLine, baselineGlowThickness);
    g.setColour (glowColour);
    g.drawLine (baselineLeft, zeroLine, baselineRight, zeroLine, lineThickness);
    g.drawLine (centreMarkX, centreMarkTop, centreMarkX, centreMarkBottom, lineThickness);
}
// What the window shows whatever the state: the picture, the header, the panel's tint and
// captions, the labels and the maker line.
void drawWindowLayer (juce::Graphics& g, const juce::Image& background, int width, int height, float pixelScale)
{
    using namespace painted;
    if (const auto picture = scaledPicture (background, width, height, pixelScale); picture.isValid())
        kestrand::pictures::drawAt (g, picture, 0, 0, pixelScale);

    g.setColour (inkColour);
    for (std::size_t i = 0; i < headerTexts.size(); ++i)
    {
        const auto& text = headerTexts[i];
        const auto textFont = i == 0 ? font (text.fontHeight).withExtraKerningFactor (titleKerning) : font (text.fontHeight);
        drawText (g, text.text, textFont, text.box, text.align, text.setting);
    }

    g.setColour (panelTint.withAlpha (alpha::panelTint));
    g.fillRoundedRectangle (juce::Rectangle<int> (panel.x, panel.y, panel.width, panel.height).toFloat(), panelCorner);

    drawTexts (g, meterCaptions, iceColour);
    drawTexts (g, panelCaptions, glowColour);
    drawTexts (g, labels, inkColour);

    g.setColour (inkColour);
    drawText (g, juce::String (makerPrefix) + JucePlugin_VersionString, font (footerFontHeight), makerBox, Align::left,
              Setting::line);
}

// The window layer at a pixel scale, drawn once for every editor of the process: opaque over
// the picture, transparent where the picture could not be decoded.
juce::Image sharedWindowLayer (const juce::Image& background, int width, int height, float pixelScale)
{
    using namespace kestrand::pictures;
    return shared ({ Kind::windowLayer, width, height, pixelScale }, [&]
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
const juce::Image& KestrandEditor::displayPictureFor (const kestrand::display::Picture& shows, float pixelScale)
{
    using namespace painted;
    if (displayPictureScale == pixelScale && displayPictureShows == shows)
        return displayPicture;

    const auto layer = windowLayer (pixelScale);
    if (displayPicture.getFormat() != layer.getFormat()
        || displayPicture.getBounds() != kestrand::pictures::pixelBounds (displayArea.width, displayArea.height, pixelScale))
        displayPicture = kestrand::pictures::makeImage (layer.getFormat(), displayArea.width, displayArea.height, pixelScale);
    else
        displayPicture.clear (displayPicture.getBounds());

    juce::Graphics g (displayPicture);
    kestrand::pictures::scaleForDrawing (g, pixelScale);
    g.setOrigin ({ -displayArea.x, -displayArea.y });
    kestrand::pictures::drawAt (g, layer, 0, 0, pixelScale);

    drawMeter (g, inputMeter, shows.inputLit);
    drawMeter (g, reverbMeter, shows.reverbLit);

    g.reduceClipRegion (traceClip.x, traceClip.y, traceClip.width, traceClip.height);
    drawInputArea (g, inputHistory);
    drawCurve (g, openHistory, glowColour, openScale);
    drawCurve (g, inputHistory, iceColour.withAlpha (alpha::inputTrace), inputScale);
    drawBaseline (g);

    displayPictureShows = shows;
    displayPictureScale = pixelScale;
    return displayPicture;
}

// Draws everything that is not a control: the shared window layer, the display area's picture
// and the texts that follow the state, each only where the repaint needs it.
void KestrandEditor::paint (juce::Graphics& g)
{
    using namespace painted;
    namespace pictures = kestrand::pictures;

    const auto pixelScale = pictures::pixelScaleOf (g);
    const auto now = shown();

    pictures::drawAt (g, windowLayer (pixelScale), 0, 0, pixelScale);
    if (showsAny (g, displayArea))
        pictures::drawAt (g, displayPictureFor (now.display, pixelScale), displayArea.x, displayArea.y, pixelScale);

    if (showsAny (g, statusLine))
    {
        g.setColour (iceColour);
        drawText (g, now.statusWord + statusSeparator + juce::String (now.openPercent) + openSuffix, font (statusFontHeight),
                  statusLine, Align::centre, Setting::line);
    }

    g.setColour (inkColour);
    if (showsAny (g, messageBox))
        drawText (g, now.message, font (messageFontHeight), messageBox, Align::centre, Setting::fitted);
    if (showsAny (g, bannerBox))
        drawText (g, now.banner, font (footerFontHeight), bannerBox, Align::centre, Setting::line);

    if (showsAny (g, warningBox))
    {
        g.setColour (now.overloaded ? warningColour : inkColour);
        drawText (g, now.overloaded ? kestrand::display::warnings::lowerOutputTrim : kestrand::display::warnings::zeroLatency,
                  font (footerFontHeight), warningBox, Align::right, Setting::line);
    }
}
