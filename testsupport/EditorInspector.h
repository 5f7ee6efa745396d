#pragma once

#include "editor/PluginEditor.h"

// Lets the editor tests reach the editor's private parts: its controls by their place in the
// layout, its refresh, and the state that the painting shows.
struct EditorInspector
{
    KestrandEditor& editor;

    juce::Component& control (kestrand::layout::Control which) { return editor.controlFor (which); }

    template <typename ComponentType>
    ComponentType& control (kestrand::layout::Control which)
    {
        return dynamic_cast<ComponentType&> (control (which));
    }

    juce::TextButton& button (kestrand::layout::Control which) { return control<juce::TextButton> (which); }
    juce::Slider& slider (kestrand::layout::Control which) { return control<juce::Slider> (which); }
    KestrandEditor::SoundList& soundList() { return control<KestrandEditor::SoundList> (kestrand::layout::Control::presetBox); }

    void refresh() { editor.timerCallback(); }
    const juce::String& message() const { return editor.message; }
    int lastPreset() const { return editor.lastPreset; }
    KestrandEditor::Look& look() { return editor.look; }
    const juce::Image& knobTexture() const { return editor.look.knobTexture; }
    juce::TooltipWindow& tooltipWindow() { return editor.tooltipWindow; }

    // The display state, to read after a refresh or to set before a paint.
    const juce::String& statusWord() const { return editor.statusWord; }
    kestrand::display::History& inputHistory() { return editor.inputHistory; }
    kestrand::display::History& openHistory() { return editor.openHistory; }
    float& smoothedInput() { return editor.smoothedInput; }
    float& smoothedOpen() { return editor.smoothedOpen; }
    float& smoothedWet() { return editor.smoothedWet; }

    // The preset dialogs: opening one as the save and open buttons do, and whether one is
    // still held (shown, or closed with its release still queued).
    void chooseFile (bool save) { editor.chooseFile (save); }
    bool dialogHeld() const { return editor.chooser != nullptr; }
};
