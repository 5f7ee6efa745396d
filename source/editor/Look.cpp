// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Look.h"

#include "editor/Font.h"
#include "editor/KnobPainter.h"
#include "editor/Palette.h"

#include <cmath>

namespace kestrand
{
namespace
{
using palette::glow;
using palette::ice;
using palette::ink;
using palette::mist;
using style::font;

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

// Buttons: the corner radius of their rounded face and outline.
namespace buttonShape
{
constexpr float cornerSize = 5.0f;
}

// The tooltip text as laid out both to size the tip and to draw it.
juce::TextLayout tooltipLayout (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.append (text, font (tip::fontHeight), ice);

    juce::TextLayout layout;
    layout.createLayout (attributed, tip::wrapWidth);
    return layout;
}

} // namespace

Look::Look() : knobTexture (knobpainter::sharedFace())
{
    setColour (juce::Slider::textBoxTextColourId, ink);
    setColour (juce::Slider::textBoxBackgroundColourId, ice.withAlpha (0.85f));
    setColour (juce::Slider::textBoxOutlineColourId, mist.withAlpha (0.5f));
    setColour (juce::ComboBox::backgroundColourId, ink);
    setColour (juce::ComboBox::textColourId, ice);
    setColour (juce::ComboBox::outlineColourId, mist);
    setColour (juce::PopupMenu::backgroundColourId, ink);
    setColour (juce::PopupMenu::textColourId, ice);
    setColour (juce::TextButton::textColourOffId, ink);
    setColour (juce::TextButton::textColourOnId, glow);
}

Look::~Look() = default;

juce::Font Look::getTextButtonFont (juce::TextButton&, int)
{
    return font (13.0f);
}

juce::Font Look::getPopupMenuFont()
{
    return font (15.0f);
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return font (14.0f);
}

// A label keeps its own size and takes the editor's typeface and kerning.
juce::Font Look::getLabelFont (juce::Label& label)
{
    return font (label.getFont().getHeight());
}

juce::Label* Look::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (font (14.0f));
    label->setColour (juce::Label::textColourId, ink);
    label->setColour (juce::Label::textWhenEditingColourId, ink);
    label->setColour (juce::TextEditor::textColourId, ink);
    label->setColour (juce::TextEditor::backgroundColourId, ice);
    return label;
}

// Tips of the top row open just below it; elsewhere below the pointer, or above it when there is
// no room below; always 8 pixels inside the editor.
juce::Rectangle<int> Look::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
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

void Look::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (ink);
    g.setColour (glow.withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);
    tooltipLayout (text).draw (g, juce::Rectangle<int> (width, height).reduced (tip::marginX, tip::marginY).toFloat());
}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted,
                                 bool shouldDrawButtonAsDown)
{
    using namespace palette::buttonFace;
    using buttonShape::cornerSize;
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);
    const auto toggled = button.getToggleState();

    auto top = toggled ? toggledTop : plainTop;
    auto bottom = toggled ? toggledBottom : plainBottom;
    if (shouldDrawButtonAsDown)
        std::swap (top, bottom);

    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, cornerSize);

    g.setColour (shouldDrawButtonAsHighlighted || toggled ? glow : plainOutline);
    g.drawRoundedRectangle (r, cornerSize, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (toggled ? 0.15f : 0.65f));
    g.drawLine (r.getX() + 5.0f, r.getY() + 2.0f, r.getRight() - 5.0f, r.getY() + 2.0f, 1.0f);

    if (toggled)
    {
        g.setColour (glow);
        g.fillRoundedRectangle ({ r.getX() + 7.0f, r.getBottom() - 4.0f, r.getWidth() - 14.0f, 2.0f }, 1.0f);
    }
}

// Every knob is drawn by the editor's knob painter, with the face this look holds.
void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                             float rotaryEndAngle, juce::Slider&)
{
    knobpainter::paint (g, knobTexture, { x, y, width, height }, sliderPos, rotaryStartAngle, rotaryEndAngle);
}

} // namespace kestrand
