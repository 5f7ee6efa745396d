#include "Preview.h"

#include "Layout.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
const juce::Colour ice (0xffedf7ff), ink (0xff243b4b), glow (0xff81d7ff), outline (0xccff3060);

struct Text
{
    const char* text;
    juce::Rectangle<float> area;
    float height;
    juce::Colour colour;
    juce::Justification justification;
};

const Text texts[] {
    { "kestrand", { 35, 21, 326, 48 }, 42, ink, juce::Justification::centredLeft },
    { "makes space around your playing", { 39, 69, 313, 22 }, 11, ink, juce::Justification::centredLeft },
    { "preset", { 424, 5, 232, 15 }, 11, ink, juce::Justification::centred },
    { "natural reverb", { 779, 28, 150, 21 }, 11, ink, juce::Justification::centred },
    { "for a more human sound", { 745, 50, 194, 21 }, 11, ink, juce::Justification::centred },
    { "input", { 283, 112, 55, 19 }, 11, ice, juce::Justification::centred },
    { "reverb", { 742, 112, 55, 19 }, 11, ice, juce::Justification::centred },
    { "plays less\nspace grows", { 353, 112, 168, 35 }, 11, glow, juce::Justification::centred },
    { "you play\nspace ducks", { 557, 112, 168, 35 }, 11, glow, juce::Justification::centred },
    { "open  /  100% open", { 336, 150, 402, 18 }, 10, ice, juce::Justification::centred },
    { "space", { 41, 527, 148, 24 }, 19, ink, juce::Justification::centred },
    { "bloom", { 217, 527, 148, 24 }, 19, ink, juce::Justification::centred },
    { "warmth", { 715, 527, 148, 24 }, 19, ink, juce::Justification::centred },
    { "mix", { 891, 527, 148, 24 }, 19, ink, juce::Justification::centred },
    { "breathing room", { 385, 569, 310, 31 }, 24, ink, juce::Justification::centred },
    { "duck   /   respond   /   bloom", { 400, 611, 280, 22 }, 12, ink, juce::Justification::centred },
    { "sensitivity", { 111, 583, 136, 27 }, 16, ink, juce::Justification::centredLeft },
    { "Detects your playing.\nLower dB = more sensitive.", { 111, 613, 146, 36 }, 11, ink, juce::Justification::centredLeft },
    { "output trim", { 776, 583, 149, 27 }, 16, ink, juce::Justification::centredLeft },
    { "shared across a / b", { 776, 617, 149, 27 }, 11, ink, juce::Justification::centredLeft },
    { "copied to bank b", { 395, 645, 289, 30 }, 10, ink, juce::Justification::centred },
    { "BRINDLEWICK AUDIO  /  0.3.4", { 35, 683, 296, 18 }, 10, ink, juce::Justification::centredLeft },
    { "LISTENING TO YOUR PLAYING", { 333, 683, 455, 18 }, 10, ink, juce::Justification::centred },
    { "ZERO ADDED LATENCY", { 799, 683, 245, 18 }, 10, ink, juce::Justification::centredRight },
};

// Knob rectangles and the height of each one's text box.
const std::pair<juce::Rectangle<float>, float> knobs[] {
    { { 416, 310, 248, 253 }, 25 }, { { 41, 360, 148, 162 }, 25 }, { { 217, 360, 148, 162 }, 25 },
    { { 715, 360, 148, 162 }, 25 }, { { 891, 360, 148, 162 }, 25 }, { { 264, 566, 104, 92 }, 21 }, { { 939, 566, 104, 92 }, 21 },
};

const juce::Rectangle<float> buttons[] {
    { 380, 24, 28, 28 }, { 672, 24, 28, 28 }, { 952, 37, 91, 32 }, { 380, 60, 58, 24 }, { 444, 60, 58, 24 },
    { 526, 60, 34, 24 }, { 564, 60, 34, 24 }, { 606, 60, 94, 24 }, { 877, 81, 166, 25 },
};

juce::Font font (float height)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain).withExtraKerningFactor (0.1f);
}

// A knob much like the editor's: shadow, ticks, rim, dark well, metal face, value arc.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float textBoxHeight)
{
    const auto area = bounds.withTrimmedBottom (textBoxHeight).reduced (12.0f);
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    const auto c = area.getCentre();
    const auto start = juce::MathConstants<float>::pi * 1.2f, end = juce::MathConstants<float>::pi * 2.8f, value = start + 0.6f * (end - start);

    for (int k = 7; k >= 1; --k)
    {
        g.setColour (juce::Colours::black.withAlpha (0.035f));
        g.fillEllipse (juce::Rectangle<float> ((r + (float) k) * 2.0f, (r + (float) k) * 2.0f).withCentre (c.translated (0.0f, 6.0f)));
    }
    for (int i = 0; i <= 30; ++i)
    {
        const auto a = start + (end - start) * (float) i / 30.0f;
        g.setColour ((float) i / 30.0f <= 0.6f ? ink : juce::Colour (0xffa4b9c8).withAlpha (0.45f));
        g.drawLine ({ c.getPointOnCircumference (r + 3.0f, a), c.getPointOnCircumference (r + 7.0f, a) }, 1.5f);
    }
    g.setGradientFill ({ juce::Colour (0xffece0b5), c.x - r, c.y - r, juce::Colour (0xff392f23), c.x + r, c.y + r, false });
    g.fillEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
    g.setColour (ink);
    g.fillEllipse (juce::Rectangle<float> ((r - 6.0f) * 2.0f, (r - 6.0f) * 2.0f).withCentre (c));
    g.setGradientFill ({ juce::Colour (0xfff3e8cc), c.x - r, c.y - r, juce::Colour (0xff8a7d62), c.x + r, c.y + r, false });
    g.fillEllipse (juce::Rectangle<float> ((r - 11.0f) * 2.0f, (r - 11.0f) * 2.0f).withCentre (c));

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, r + 6.0f, r + 6.0f, 0.0f, start, value, true);
    g.setColour (glow);
    g.strokePath (arc, juce::PathStrokeType (3.0f));
    g.setColour (ink);
    g.drawLine ({ c.getPointOnCircumference (0.48f * (r - 11.0f), value), c.getPointOnCircumference (0.9f * (r - 11.0f), value) }, 5.0f);
    g.setColour (glow);
    g.drawLine ({ c.getPointOnCircumference (0.48f * (r - 11.0f), value), c.getPointOnCircumference (0.9f * (r - 11.0f), value) }, 2.0f);

    const auto box = juce::Rectangle<float> (bounds.getWidth() < 110.0f ? 92.0f : 112.0f, textBoxHeight)
                         .withCentre ({ bounds.getCentreX(), bounds.getBottom() - textBoxHeight * 0.5f });
    g.setColour (ice.withAlpha (0.85f));
    g.fillRect (box);
    g.setColour (ink);
    g.setFont (font (14.0f));
    g.drawText ("55.0 %", box, juce::Justification::centred);
}

void drawControls (juce::Graphics& g)
{
    for (const auto& button : buttons)
    {
        const auto r = button.reduced (1.0f);
        g.setGradientFill ({ juce::Colour (0xfff1f7f8), 0.0f, r.getY(), juce::Colour (0xffacbdc6), 0.0f, r.getBottom(), false });
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (juce::Colour (0xff708895));
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
    }

    g.setColour (ink);
    g.fillRect (juce::Rectangle<float> (414, 24, 252, 28));
    g.setColour (ice);
    g.setFont (font (14.0f));
    g.drawText ("custom settings", juce::Rectangle<float> (420, 24, 240, 28), juce::Justification::centredLeft);

    for (const auto& [bounds, textBox] : knobs)
        drawKnob (g, bounds, textBox);
}

void drawActivityPanel (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff071d2c).withAlpha (0.1f));
    g.fillRoundedRectangle (layout::activityPanel, 8.0f);

    juce::Path trace;
    for (int i = 0; i < 100; ++i)
    {
        const auto open = 0.75f + 0.25f * std::sin ((float) i * 0.09f);
        const juce::Point<float> p { 337.0f + 4.04f * (float) i, 251.0f - 75.0f * open };
        if (i == 0)
            trace.startNewSubPath (p);
        else
            trace.lineTo (p);
    }
    g.setColour (glow);
    g.strokePath (trace, juce::PathStrokeType (1.4f));
    g.setColour (glow.withAlpha (0.2f));
    g.drawLine (284.0f, 251.0f, 794.0f, 251.0f, 7.0f);
    g.setColour (glow);
    g.drawLine (284.0f, 251.0f, 794.0f, 251.0f, 1.0f);

    for (int i = 0; i < 24; ++i)
        for (const auto x : { 295.0f, 307.0f, 751.0f, 763.0f })
        {
            g.setColour (i < 10 ? glow : juce::Colour (0xffa4b9c8).withAlpha (0.15f));
            g.fillRect (x, 249.0f - 4.0f * (float) i, 8.0f, 2.0f);
        }
}

void drawOutlines (juce::Graphics& g)
{
    g.setColour (outline);
    for (const auto& area : { layout::lakeWindow, layout::sensitivityField, layout::outputField, layout::crystalMotif, layout::glacierMotif })
        g.drawRect (area, 0.5f);
    g.drawHorizontalLine ((int) layout::shoreline, layout::lakeWindow.getX(), layout::lakeWindow.getRight());
}
} // namespace

juce::Image drawPreview (const juce::Image& picture)
{
    juce::Image preview (juce::Image::RGB, (int) layout::editorWidth, (int) layout::editorHeight, true);
    juce::Graphics g (preview);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, { 0.0f, 0.0f, layout::editorWidth, layout::editorHeight }, juce::RectanglePlacement::stretchToFit);

    drawActivityPanel (g);
    drawControls (g);

    for (const auto& text : texts)
    {
        g.setColour (text.colour);
        g.setFont (font (text.height));
        g.drawFittedText (text.text, text.area.toNearestInt(), text.justification, 2);
    }

    drawOutlines (g);
    return preview;
}

} // namespace kestrand::picture
