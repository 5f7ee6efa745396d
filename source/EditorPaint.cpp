#include "PluginEditor.h"

#include "ActivityDisplay.h"
#include "EditorLayout.h"
#include "EditorStyle.h"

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

// The picture scaled to the pixels that `area` covers at `pixelScale`, made again only when
// that size changes (a window moved to a screen of another scale), so a repaint copies pixels
// instead of resampling the whole picture 30 times a second.
void fitPicture (const juce::Image& picture, juce::Image& fitted, juce::Rectangle<int> area, float pixelScale)
{
    const int width = juce::roundToInt (static_cast<float> (area.getWidth()) * pixelScale);
    const int height = juce::roundToInt (static_cast<float> (area.getHeight()) * pixelScale);
    if (! picture.isValid() || width <= 0 || height <= 0)
        fitted = {};
    else if (fitted.getWidth() != width || fitted.getHeight() != height)
        fitted = picture.rescaled (width, height, juce::Graphics::highResamplingQuality);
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
void drawMeter (juce::Graphics& g, painted::Meter meter, float level)
{
    using namespace painted;
    const int lit = kestrand::display::litSegments (level);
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
} // namespace

// Draws everything that is not a control, from the display state and a few processor values
// read once each. It changes nothing but the scaled copy of the background picture.
void KestrandEditor::paint (juce::Graphics& g)
{
    using namespace painted;
    namespace display = kestrand::display;

    fitPicture (background, scaledBackground, getLocalBounds(), g.getInternalContext().getPhysicalPixelScaleFactor());
    g.drawImage (scaledBackground, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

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
    drawMeter (g, inputMeter, smoothedInput);
    drawMeter (g, reverbMeter, smoothedWet);

    {
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (traceClip.x, traceClip.y, traceClip.width, traceClip.height);
        drawInputArea (g, inputHistory);
        drawCurve (g, openHistory, glowColour, openScale);
        drawCurve (g, inputHistory, iceColour.withAlpha (alpha::inputTrace), inputScale);
        drawBaseline (g);
    }

    drawTexts (g, panelCaptions, glowColour);

    g.setColour (iceColour);
    drawText (g, statusWord + statusSeparator + juce::String (display::openPercent (smoothedOpen)) + openSuffix,
              font (statusFontHeight), statusLine, Align::centre, Setting::line);

    drawTexts (g, labels, inkColour);
    drawText (g, message, font (messageFontHeight), messageBox, Align::centre, Setting::fitted);

    const auto raw = [this] (const char* id) { return processorRef.parameters.getRawParameterValue (id)->load(); };
    const auto* banner = display::banner (raw ("bypass"), raw ("mix"), raw ("breathing"), smoothedInput);
    const bool overloaded = display::overloaded (processorRef.outputPeak.load());

    const auto footerFont = font (footerFontHeight);
    drawText (g, juce::String (makerPrefix) + JucePlugin_VersionString, footerFont, makerBox, Align::left, Setting::line);
    drawText (g, banner, footerFont, bannerBox, Align::centre, Setting::line);
    g.setColour (overloaded ? warningColour : inkColour);
    drawText (g, overloaded ? display::warnings::lowerOutputTrim : display::warnings::zeroLatency, footerFont, warningBox,
              Align::right, Setting::line);
}
