// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrand
{

// The editor's appearance (KestrandEditor::Look): one typeface, the palette, a metal knob face
// rendered once per process, and its own knobs, button faces, slider text boxes and tooltips.
class Look final : public juce::LookAndFeel_V4
{
public:
    Look();
    ~Look() override;

    // The metal face that every knob of this look shows; one image shared by every look of the
    // process.
    const juce::Image& knobFace() const noexcept { return knobTexture; }

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    juce::Image knobTexture; // shared by every look of the process
};

} // namespace kestrand
