#pragma once

#include "editor/ActivityDisplay.h"
#include "editor/EditorLayout.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kestrand::snapshot
{
struct EditorClock;
}

// Kestrand's window: seven knobs, the factory sound list, bank, file and switch buttons, and the
// activity display, all at fixed places in a 1080 x 720 editor. No control takes keyboard focus.
class KestrandEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    // The slider of every knob: Shift held at mouse-down makes that whole drag ten times finer.
    class FineSlider final : public juce::Slider
    {
    public:
        static constexpr int normalSensitivity = 250; // pixels of drag for the whole range
        static constexpr int fineSensitivity = 2500;

        FineSlider() = default;
        ~FineSlider() override = default;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    // The editor's appearance: one typeface, four colours, a metal knob face rendered once per
    // process, and its own knobs, button faces, slider text boxes and tooltips.
    class Look final : public juce::LookAndFeel_V4
    {
    public:
        Look();
        ~Look() override;

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
        juce::Font getPopupMenuFont() override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        juce::Font getLabelFont (juce::Label& label) override;
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
        juce::Label* createSliderTextBox (juce::Slider& slider) override;
        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    private:
        juce::Image knobTexture; // shared by every look of the process

        friend struct EditorInspector;
    };

    explicit KestrandEditor (KestrandProcessor& processorToEdit);
    ~KestrandEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The factory sound list: a combo box that also tells screen readers its title and, when no
    // sound matches, "custom settings" as its value.
    class SoundList final : public juce::ComboBox
    {
    public:
        // What a screen reader hears as the list's value.
        juce::String spokenValue() const;

    private:
        class Accessibility;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    };

    void timerCallback() override;

    // What the window shows of the display state and the processor, as drawn.
    struct Shown
    {
        kestrand::display::Picture display; // meters and traces
        juce::String statusWord;
        int openPercent = 100;
        const char* banner = nullptr;
        bool overloaded = false;
        juce::String message;
    };
    Shown shown() const;

    // Asks for a repaint of each part of the window whose shown content differs from what the
    // repaints asked for so far will show: nothing at all while nothing changes.
    void repaintChangedParts();
    void repaintArea (kestrand::layout::Box area);

    // What the window shows whatever the state, at a pixel scale: shared by every editor.
    juce::Image windowLayer (float pixelScale) const;

    // The picture of the display area for what it shows at a pixel scale, drawn again only when
    // that changes.
    const juce::Image& displayPictureFor (const kestrand::display::Picture& shows, float pixelScale);

    void setUpKnob (FineSlider& knob, kestrand::layout::TextBoxSize textBox);
    juce::Component& controlFor (kestrand::layout::Control control);
    void browse (bool forward);

    // Shows the save (true) or open (false) preset dialog without blocking; ignored while one
    // is still pending.
    void chooseFile (bool save);

    // Declaration order is destruction order in reverse: each attachment goes before the control
    // it binds, every control before the look, and the look last.
    Look look;
    KestrandProcessor& processorRef;
    juce::TooltipWindow tooltipWindow;

    std::array<FineSlider, 5> knobs; // patch order: breathing, space, bloom, warmth, mix
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 5> knobAttachments;
    FineSlider sensitivityKnob;
    FineSlider outputKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sensitivityAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;

    juce::TextButton saveButton;
    juce::TextButton openButton;
    juce::TextButton bankAButton;
    juce::TextButton bankBButton;
    juce::TextButton copyButton;
    juce::TextButton mixLockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> mixLockAttachment;

    std::unique_ptr<juce::FileChooser> chooser; // the preset dialog while one is open
    juce::String message;                       // the feedback line, replaced but never cleared
    juce::String statusWord { "open" };

    juce::Label sensitivityLabel;
    SoundList presetBox;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::TextButton bypassButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    // Display state: the last 100 ticks of input and openness, and the smoothed readings.
    kestrand::display::History inputHistory {};
    kestrand::display::History openHistory {};
    float smoothedInput = 0.0f;
    float smoothedOpen = 1.0f;
    float smoothedWet = 0.0f;

    juce::Image background;
    int lastPreset = -1; // factory index last matched or browsed to; -1 before either

    // The raw values of the switches and knobs that the status word and the banner read.
    const std::atomic<float>& bypassValue;
    const std::atomic<float>& mixValue;
    const std::atomic<float>& breathingValue;

    Shown requested;                        // what the window shows once the repaints asked for are done
    juce::Image displayPicture;             // the display area as last drawn
    kestrand::display::Picture displayPictureShows;
    float displayPictureScale = 0.0f;       // its pixel scale; 0 while nothing is drawn

    // Tests read the private state through this; kestrand-snapshot ticks the refresh in audio
    // time through the clock.
    friend struct EditorInspector;
    friend struct kestrand::snapshot::EditorClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrandEditor)
};
