// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
// A plug-in's editor open in a window of its own on the desktop, as a host shows it, until
// this goes. Needs an X display (the host test runs with one of its own).
class ShownEditor
{
public:
    explicit ShownEditor (juce::AudioProcessor& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    }

    // The editor leaves the desktop as it is deleted, after its own parts (an embedded
    // plug-in window first, then the host's window around it).
    ~ShownEditor() = default;

    ShownEditor (const ShownEditor&) = delete;
    ShownEditor& operator= (const ShownEditor&) = delete;

    juce::AudioProcessorEditor* get() const { return editor.get(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace testsupport
