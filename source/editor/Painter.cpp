// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Painter.h"

#include "editor/Font.h"
#include "editor/Palette.h"
#include "editor/Words.h"

namespace kestrand::painter
{
namespace
{
using palette::glow;
using palette::ice;
using palette::ink;
using palette::mist;
using style::font;
namespace painted = layout::painted;

// Alphas of the palette colours where the painting tones them down.
namespace alpha
{
// Each alpha scales one palette colour where it is used; the input area's gradient runs from the
// top value at its top edge down to the bottom value at the zero line.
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
// The array order is the stroking order, so the 11-pixel layer at 0.09 lies beneath the 5-pixel
// layer at 0.2, and both lie beneath the sharp 1.4-pixel trace stroked after them.
constexpr std::array<GlowLayer, 2> traceGlow { { { 11.0f, 0.09f }, { 5.0f, 0.2f } } };
constexpr float traceThickness = 1.4f;
constexpr float reflectionThickness = 1.0f;
constexpr float baselineGlowThickness = 7.0f;
constexpr float lineThickness = 1.0f;

juce::Justification justificationFor (painted::Align align)
{
    // Every enumerator returns inside the switch; the trailing return is reached only for a value
    // outside the three.
    switch (align)
    {
        case painted::Align::left: return juce::Justification::centredLeft;
        case painted::Align::centre: return juce::Justification::centred;
        case painted::Align::right: return juce::Justification::centredRight;
    }
    return juce::Justification::centred;
}

} // namespace

void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, layout::Box box, painted::Align align,
               painted::Setting setting)
{
    g.setFont (textFont);
    // The colour is not set here, so callers set it first; any setting other than line goes
    // through drawFittedText, which may wrap or squeeze the text into at most two lines.
    if (setting == painted::Setting::line)
        g.drawText (text, box.x, box.y, box.width, box.height, justificationFor (align), true);
    else
        g.drawFittedText (text, box.x, box.y, box.width, box.height, justificationFor (align), 2);
}

namespace
{
// The array's length is a template parameter, so caption tables of any length share this one loop
// and one colour.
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
    // Segment 0 is the bottom one and segment i is lit while i < lit, so lit 0 leaves every
    // segment faint and lit at or above the segment count lights them all; segment 2 sits at
    // meterBottomY - 2 x meterPitch, the same height in both bars.
    for (int i = 0; i < display::meter::segments; ++i)
    {
        g.setColour (i < lit ? glow : mist.withAlpha (alpha::unlitSegment));
        const int y = meterBottomY - meterPitch * i;
        g.fillRect (meter.leftX, y, meterBarWidth, meterBarHeight);
        g.fillRect (meter.rightX, y, meterBarWidth, meterBarHeight);
    }
}

float traceX (std::size_t index)
{
    // Index 0 sits at traceLeft and each later index one traceStep further right.
    return painted::traceLeft + painted::traceStep * static_cast<float> (index);
}

// The filled input area: the square root of the input history, so quiet playing still shows.
void drawInputArea (juce::Graphics& g, const display::History& inputHistory)
{
    using namespace painted;
    juce::Path area;
    // The outline starts and ends on the zero line at both edges, so closing it lets the fill
    // reach down to the zero line; an input of 0.01 is drawn at 0.1 of inputAreaScale above it.
    area.startNewSubPath (traceLeft, zeroLine);
    for (std::size_t i = 0; i < inputHistory.size(); ++i)
        area.lineTo (traceX (i), zeroLine - inputAreaScale * std::sqrt (inputHistory[i]));
    area.lineTo (traceRight, zeroLine);
    area.closeSubPath();

    g.setGradientFill (
        { glow.withAlpha (alpha::inputAreaTop), 0.0f, inputAreaTop, glow.withAlpha (alpha::inputAreaBottom), 0.0f, zeroLine, false });
    g.fillPath (area);
}

// One trace: the history as a line over the zero line, with a glow and a faint reflection
// squeezed below the zero line.
void drawCurve (juce::Graphics& g, const display::History& history, juce::Colour colour, float scale)
{
    using namespace painted;
    juce::Path curve;
    // history[0] is read before the loop, so the history must hold at least one value.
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
    const juce::AffineTransform mirror (1.0f, 0.0f, 0.0f, 0.0f, -reflectionSqueeze, (1.0f + reflectionSqueeze) * zeroLine);
    g.setColour (colour.withAlpha (alpha::reflection));
    g.strokePath (curve, juce::PathStrokeType (reflectionThickness), mirror);
}

void drawBaseline (juce::Graphics& g)
{
    using namespace painted;
    // The 7-pixel faint line goes first so the 1-pixel line and the centre mark are drawn sharp
    // over it.
    g.setColour (glow.withAlpha (alpha::baselineGlow));
    g.drawLine (baselineLeft, zeroLine, baselineRight, zeroLine, baselineGlowThickness);
    g.setColour (glow);
    g.drawLine (baselineLeft, zeroLine, baselineRight, zeroLine, lineThickness);
    g.drawLine (centreMarkX, centreMarkTop, centreMarkX, centreMarkBottom, lineThickness);
}
} // namespace

void drawFixedParts (juce::Graphics& g)
{
    using namespace painted;
    g.setColour (ink);
    for (std::size_t i = 0; i < headerTexts.size(); ++i)
    {
        const auto& text = headerTexts[i];
        // Only the first header text, the title, gets the extra kerning.
        const auto textFont = i == 0 ? font (text.fontHeight).withExtraKerningFactor (titleKerning) : font (text.fontHeight);
        drawText (g, text.text, textFont, text.box, text.align, text.setting);
    }

    // The tint is laid after the header texts and before the captions, so the captions show over
    // it.
    g.setColour (palette::panelTint.withAlpha (alpha::panelTint));
    g.fillRoundedRectangle (juce::Rectangle<int> (panel.x, panel.y, panel.width, panel.height).toFloat(), panelCorner);

    drawTexts (g, meterCaptions, ice);
    drawTexts (g, panelCaptions, glow);
    drawTexts (g, labels, ink);

    g.setColour (ink);
    // The maker line takes the footer size as a single left-aligned line.
    drawText (g, words::painted::maker, font (footerFontHeight), makerBox, Align::left, Setting::line);
}

void drawMeters (juce::Graphics& g, int inputLit, int reverbLit)
{
    // Both meters share one segment geometry and differ only in their bar positions and lit
    // counts.
    drawMeter (g, painted::inputMeter, inputLit);
    drawMeter (g, painted::reverbMeter, reverbLit);
}

void drawTraces (juce::Graphics& g, const display::History& inputHistory, const display::History& openHistory)
{
    using namespace painted;
    // The order sets the stacking: the filled area lowest, then the open trace in glow, then the
    // input trace in faint ice, with the baseline on top.
    g.reduceClipRegion (traceClip.x, traceClip.y, traceClip.width, traceClip.height);
    drawInputArea (g, inputHistory);
    drawCurve (g, openHistory, glow, openScale);
    drawCurve (g, inputHistory, ice.withAlpha (alpha::inputTrace), inputScale);
    drawBaseline (g);
}

void drawStatusLine (juce::Graphics& g, const juce::String& statusWord, int openPercent)
{
    using namespace painted;
    g.setColour (ice);
    // The percentage is printed as a whole number between the separator and the suffix.
    drawText (g, statusWord + words::painted::statusSeparator + juce::String (openPercent) + words::painted::openSuffix,
              font (statusFontHeight), statusLine, Align::centre, Setting::line);
}

void drawMessage (juce::Graphics& g, const juce::String& message)
{
    using namespace painted;
    g.setColour (ink);
    drawText (g, message, font (messageFontHeight), messageBox, Align::centre, Setting::fitted);
}

void drawBanner (juce::Graphics& g, const char* banner)
{
    using namespace painted;
    g.setColour (ink);
    drawText (g, banner, font (footerFontHeight), bannerBox, Align::centre, Setting::line);
}

void drawNotice (juce::Graphics& g, bool overloaded)
{
    using namespace painted;
    // The flag picks both the colour and the text: warning red with the trim warning, otherwise
    // ink with the latency note.
    g.setColour (overloaded ? palette::warning : ink);
    drawText (g, overloaded ? words::warnings::lowerOutputTrim : words::warnings::zeroLatency, font (footerFontHeight), warningBox,
              Align::right, Setting::line);
}

} // namespace kestrand::painter
