// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ActivityDisplay.h"
#include "editor/FineSlider.h"
#include "editor/Layout.h"
#include "editor/Look.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// Kestrand's window: seven knobs, the factory sound list, bank, file and switch buttons, and the
// activity display, all at fixed places in a 1080 x 720 editor. No control takes keyboard focus.
//
// Its member functions live by job: PluginEditor.cpp builds and places the controls,
// EditorRefresh.cpp follows the processor and asks for repaints, EditorPaint.cpp paints, and
// PresetDialog.cpp opens the preset dialogs.
class KestrandEditor final : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    using FineSlider = kestrand::FineSlider;
    using Look = kestrand::Look;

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

    // What the activity display has gathered from the refreshes: the status word, the last 100
    // refreshes of input and openness, and the smoothed readings the meters and status line show.
    struct DisplayState
    {
        juce::String statusWord { "open" };
        kestrand::display::History inputHistory {};
        kestrand::display::History openHistory {};
        float smoothedInput = 0.0f;
        float smoothedOpen = 1.0f;
        float smoothedWet = 0.0f;
    };

    explicit KestrandEditor (KestrandProcessor& processorToEdit);
    ~KestrandEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One refresh of the window, as the timer runs it 30 times a second: follows the processor's
    // published values and asks for the repaints that makes necessary. A caller that keeps its
    // own time (audio time, a test) calls it in place of the timer.
    void refresh();

    // The control at a place of the layout.
    juce::Component& control (kestrand::layout::Control which);

    // The factory sound list (the control at Control::presetBox).
    SoundList& soundList() noexcept { return presetBox; }

    // The look every control and the tooltips are drawn with.
    Look& look() noexcept { return editorLook; }

    // The activity display as the last refresh left it.
    const DisplayState& displayState() const noexcept { return activity; }

    // Shows `state` in the activity display at once, as if the refreshes had gathered it; the
    // next refresh moves on from it. For still pictures of chosen moments.
    void showDisplayState (const DisplayState& state);

    // The feedback line under the display: the last copy or preset dialog's outcome.
    const juce::String& feedbackMessage() const noexcept { return message; }

    // The factory index that "<" and ">" step from when no sound matches the live values: the
    // last one matched or browsed to, -1 before either.
    int lastPresetIndex() const noexcept { return lastPreset; }

    // Whether a preset dialog is held: shown, or closed with its release still queued. The save
    // and open buttons are ignored meanwhile.
    bool presetDialogHeld() const noexcept { return chooser != nullptr; }

private:
    void timerCallback() override;

    // What the window shows of the display state and the processor, as drawn.
    struct Shown
    {
        kestrand::display::Heights display; // meters and traces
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

    // The image of the display area for the heights it shows at a pixel scale, drawn again only
    // when those change.
    const juce::Image& displayImageFor (const kestrand::display::Heights& shows, float pixelScale);

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> bindKnob (FineSlider& knob, const char* parameterId,
                                                                                    kestrand::layout::TextBoxSize textBox,
                                                                                    const juce::String& tooltip);
    void browse (bool forward);

    // Shows the save (true) or open (false) preset dialog without blocking; ignored while one
    // is still pending.
    void chooseFile (bool save);

    // Declaration order is destruction order in reverse: each attachment goes before the control
    // it binds, every control before the look, and the look last.
    Look editorLook;
    KestrandProcessor& processorRef;
    juce::TooltipWindow tooltipWindow;

    std::array<FineSlider, kestrand::layout::largeKnobs.size()> knobs; // the large knobs, in the order of largeKnobs
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, kestrand::layout::largeKnobs.size()> knobAttachments;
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

    juce::Label sensitivityLabel;
    SoundList presetBox;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    juce::TextButton bypassButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    DisplayState activity;

    juce::Image background;
    int lastPreset = -1; // factory index last matched or browsed to; -1 before either

    // The raw values of the switches and knobs that the status word and the banner read.
    const std::atomic<float>& bypassValue;
    const std::atomic<float>& mixValue;
    const std::atomic<float>& breathingValue;

    Shown requested;          // what the window shows once the repaints asked for are done
    juce::Image displayImage; // the display area as last drawn
    kestrand::display::Heights displayImageShows;
    float displayImageScale = 0.0f; // its pixel scale; 0 while nothing is drawn

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrandEditor)
};
