#include "editor/PluginEditor.h"

#include "editor/EditorPictures.h"
#include "editor/EditorStyle.h"

#include <cmath>

using namespace kestrand::style;

namespace
{
// The metal face of every knob, computed once per process.
namespace knobFace
{
    constexpr int size = 512;
    constexpr double centre = 255.5;
    constexpr double radius = 255.0;
    const juce::Colour shadowMetal { 0xff625741 };
    const juce::Colour brightMetal { 0xfff3e8cc };
}

// Tooltips: text wrapped at 270 pixels inside 12 / 10 pixel margins, kept clear of the top row
// of controls and 8 pixels inside the editor.
namespace tip
{
    constexpr float fontHeight = 12.0f;
    constexpr float wrapWidth = 270.0f;
    constexpr int marginX = 12;
    constexpr int marginY = 10;
    constexpr int topBand = 108;
    constexpr int belowTopBand = 110;
    constexpr int offsetX = 18;
    constexpr int gapBelowPointer = 26;
    constexpr int gapAbovePointer = 22;
    constexpr int edgeInset = 8;
}

// Button faces: dark when toggled on, light otherwise; the gradient flips while held down.
namespace buttonFace
{
    constexpr float cornerSize = 5.0f;
    const juce::Colour toggledTop { 0xff34566b };
    const juce::Colour toggledBottom { 0xff172d3b };
    const juce::Colour plainTop { 0xfff1f7f8 };
    const juce::Colour plainBottom { 0xffacbdc6 };
    const juce::Colour plainOutline { 0xff708895 };
}

// Knob drawing: radii are offsets from R, half the smaller side of the area inside the margin.
namespace knob
{
    constexpr float margin = 12.0f;
    constexpr int shadowLayers = 7;
    constexpr float shadowDrop = 6.0f;
    constexpr float shadowAlpha = 0.035f;
    constexpr int tickCount = 31;
    constexpr float tickInner = 3.0f, tickOuter = 7.0f, tickThickness = 1.5f;
    constexpr float wellInset = 6.0f;
    constexpr float faceInset = 11.0f;
    constexpr float arcOffset = 6.0f;
    const juce::Colour rimLight { 0xffece0b5 };
    const juce::Colour rimDark { 0xff392f23 };
}

juce::Image renderKnobTexture()
{
    using namespace knobFace;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto u = (x - centre) / radius;
            const auto v = (y - centre) / radius;
            const auto d = std::sqrt (u * u + v * v);
            if (d > 1.0)
                continue;

            const auto angle = std::atan2 (v, u);
            const auto band = std::pow (std::abs (std::cos (angle - 0.7)), 3.0);
            const auto shade = juce::jlimit (0.0, 1.0, 0.36 + 0.55 * band + 0.018 * std::sin (1250.0 * d) + 0.07 * (1.0 - d));
            const auto alpha = juce::jlimit (0.0, 1.0, 255.0 * (1.0 - d));
            pixels.setPixelColour (x, y, shadowMetal.interpolatedWith (brightMetal, static_cast<float> (shade))
                                             .withAlpha (static_cast<float> (alpha)));
        }
    }
    return image;
}

// The tooltip text as laid out both to size the tip and to draw it.
juce::TextLayout tooltipLayout (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.append (text, font (tip::fontHeight), iceColour);

    juce::TextLayout layout;
    layout.createLayout (attributed, tip::wrapWidth);
    return layout;
}

juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

// The knob face, shared by every look of the process.
juce::Image sharedKnobTexture()
{
    return kestrand::pictures::shared ({ kestrand::pictures::Kind::knobTexture, knobFace::size, knobFace::size },
                                       renderKnobTexture);
}

// Where a knob sits in the area JUCE gives it: centre and radius R.
struct KnobGeometry
{
    float cx, cy, R;

    explicit KnobGeometry (juce::Rectangle<float> sliderArea)
    {
        const auto area = sliderArea.reduced (knob::margin);
        cx = area.getCentreX();
        cy = area.getCentreY();
        R = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    }

    float faceRadius() const { return R - knob::faceInset; }

    void fillCircle (juce::Graphics& g, float centreY, float radius) const
    {
        g.fillEllipse (cx - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
    }
};

// What a knob of one size shows whatever its value: the shadow, the rim, the well, the metal
// face and its grooves, drawn over a transparent area of the slider's size. The ticks, arcs and
// pointer drawn later either came after these parts anyway or do not touch them, so the knob
// looks as if drawn in one pass.
void drawKnobBase (juce::Graphics& g, const juce::Image& texture, int width, int height)
{
    using namespace knob;
    const KnobGeometry shape (juce::Rectangle<int> (width, height).toFloat());
    const auto faceRadius = shape.faceRadius();

    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    for (int k = shadowLayers; k >= 1; --k)
        shape.fillCircle (g, shape.cy + shadowDrop, shape.R + static_cast<float> (k));

    g.setGradientFill (juce::ColourGradient (rimLight, shape.cx - shape.R, shape.cy - shape.R, rimDark, shape.cx + shape.R,
                                             shape.cy + shape.R, false));
    shape.fillCircle (g, shape.cy, shape.R);

    g.setColour (inkColour);
    shape.fillCircle (g, shape.cy, shape.R - wellInset);

    g.drawImage (texture, { shape.cx - faceRadius, shape.cy - faceRadius, 2.0f * faceRadius, 2.0f * faceRadius },
                 juce::RectanglePlacement::stretchToFit, false);

    if (faceRadius > 3.0f)
    {
        g.setColour (iceColour.withAlpha (0.04f));
        for (float rho = 3.0f; rho < faceRadius; rho += 2.0f)
            g.drawEllipse (shape.cx - rho, shape.cy - rho, 2.0f * rho, 2.0f * rho, 0.5f);
    }
}

// The static parts of a knob of this size at this pixel scale, shared by every knob and editor.
juce::Image sharedKnobBase (const juce::Image& texture, int width, int height, float pixelScale)
{
    using namespace kestrand::pictures;
    return shared ({ Kind::knobBase, width, height, pixelScale }, [&]
    {
        auto image = makeImage (juce::Image::ARGB, width, height, pixelScale);
        juce::Graphics g (image);
        scaleForDrawing (g, pixelScale);
        drawKnobBase (g, texture, width, height);
        return image;
    });
}
} // namespace

KestrandEditor::Look::Look()
    : knobTexture (sharedKnobTexture())
{
    setColour (juce::Slider::textBoxTextColourId, inkColour);
    setColour (juce::Slider::textBoxBackgroundColourId, iceColour.withAlpha (0.85f));
    setColour (juce::Slider::textBoxOutlineColourId, mistColour.withAlpha (0.5f));
    setColour (juce::ComboBox::backgroundColourId, inkColour);
    setColour (juce::ComboBox::textColourId, iceColour);
    setColour (juce::ComboBox::outlineColourId, mistColour);
    setColour (juce::PopupMenu::backgroundColourId, inkColour);
    setColour (juce::PopupMenu::textColourId, iceColour);
    setColour (juce::TextButton::textColourOffId, inkColour);
    setColour (juce::TextButton::textColourOnId, glowColour);
}

KestrandEditor::Look::~Look() = default;

juce::Font KestrandEditor::Look::getTextButtonFont (juce::TextButton&, int)
{
    return font (13.0f);
}

juce::Font KestrandEditor::Look::getPopupMenuFont()
{
    return font (15.0f);
}

juce::Font KestrandEditor::Look::getComboBoxFont (juce::ComboBox&)
{
    return font (14.0f);
}

// A label keeps its own size and takes the editor's typeface and kerning.
juce::Font KestrandEditor::Look::getLabelFont (juce::Label& label)
{
    return font (label.getFont().getHeight());
}

juce::Label* KestrandEditor::Look::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (font (14.0f));
    label->setColour (juce::Label::textColourId, inkColour);
    label->setColour (juce::Label::textWhenEditingColourId, inkColour);
    label->setColour (juce::TextEditor::textColourId, inkColour);
    label->setColour (juce::TextEditor::backgroundColourId, iceColour);
    return label;
}

// Tips of the top row open just below it; elsewhere below the pointer, or above it when there is
// no room below; always 8 pixels inside the editor.
juce::Rectangle<int> KestrandEditor::Look::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                             juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText);
    const auto width = static_cast<int> (std::ceil (layout.getWidth())) + 2 * tip::marginX;
    const auto height = static_cast<int> (std::ceil (layout.getHeight())) + 2 * tip::marginY;
    const auto x = screenPos.x + tip::offsetX;

    int y = screenPos.y - height - tip::gapAbovePointer;
    if (screenPos.y < parentArea.getY() + tip::topBand)
        y = parentArea.getY() + tip::belowTopBand;
    else if (screenPos.y + tip::gapBelowPointer + height <= parentArea.getBottom())
        y = screenPos.y + tip::gapBelowPointer;

    return juce::Rectangle<int> (x, y, width, height).constrainedWithin (parentArea.reduced (tip::edgeInset));
}

void KestrandEditor::Look::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (inkColour);
    g.setColour (glowColour.withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);
    tooltipLayout (text).draw (g, juce::Rectangle<int> (width, height).reduced (tip::marginX, tip::marginY).toFloat());
}

void KestrandEditor::Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace buttonFace;
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto toggled = button.getToggleState();

    auto top = toggled ? toggledTop : plainTop;
    auto bottom = toggled ? toggledBottom : plainBottom;
    if (shouldDrawButtonAsDown)
        std::swap (top, bottom);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, cornerSize);

    g.setColour (shouldDrawButtonAsHighlighted || toggled ? glowColour : plainOutline);
    g.drawRoundedRectangle (r, cornerSize, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (toggled ? 0.15f : 0.65f));
    g.drawLine (r.getX() + 5.0f, r.getY() + 2.0f, r.getRight() - 5.0f, r.getY() + 2.0f, 1.0f);

    if (toggled)
    {
        g.setColour (glowColour);
        g.fillRoundedRectangle ({ r.getX() + 7.0f, r.getBottom() - 4.0f, r.getWidth() - 14.0f, 2.0f }, 1.0f);
    }
}

// The knob's static parts come from the shared picture of its size; the ticks, the track, the
// value arc and the pointer are drawn over them.
void KestrandEditor::Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    using namespace knob;
    if (width <= 0 || height <= 0)
        return;

    const auto pixelScale = kestrand::pictures::pixelScaleOf (g);
    kestrand::pictures::drawAt (g, sharedKnobBase (knobTexture, width, height, pixelScale), x, y, pixelScale);

    const KnobGeometry geometry (juce::Rectangle<int> (x, y, width, height).toFloat());
    const auto cx = geometry.cx;
    const auto cy = geometry.cy;
    const auto R = geometry.R;
    const auto faceRadius = geometry.faceRadius();

    for (int i = 0; i < tickCount; ++i)
    {
        const auto proportion = static_cast<float> (i) / static_cast<float> (tickCount - 1);
        const auto angle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * proportion;
        g.setColour (proportion <= sliderPos ? inkColour : mistColour.withAlpha (0.45f));
        g.drawLine ({ pointOnCircle (cx, cy, R + tickInner, angle), pointOnCircle (cx, cy, R + tickOuter, angle) }, tickThickness);
    }

    const auto arcRadius = R + arcOffset;
    g.setColour (inkColour.withAlpha (0.3f));
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle, 4.0f);

    const auto valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour (glowColour.withAlpha (0.18f));
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, valueAngle, 12.0f);
    g.setColour (glowColour);
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, valueAngle, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    strokeArc (g, cx, cy, arcRadius, rotaryStartAngle, valueAngle, 1.0f);

    const juce::Line<float> pointer { pointOnCircle (cx, cy, 0.48f * faceRadius, valueAngle),
                                      pointOnCircle (cx, cy, 0.9f * faceRadius, valueAngle) };
    g.setColour (inkColour);
    g.drawLine (pointer, 5.0f);
    g.setColour (glowColour);
    g.drawLine (pointer, 2.0f);
}
