// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/PluginEditor.h"

// The editor's controls as the tests handle them: each by its place in the layout, as the
// component type it has there. Everything else the tests read through the editor's public face.
struct EditorInspector
{
    KestrandEditor& editor;

    juce::Component& control (kestrand::layout::Control which) { return editor.control (which); }

    template <typename ComponentType>
    ComponentType& control (kestrand::layout::Control which)
    {
        return dynamic_cast<ComponentType&> (control (which));
    }

    juce::TextButton& button (kestrand::layout::Control which) { return control<juce::TextButton> (which); }
    juce::Slider& slider (kestrand::layout::Control which) { return control<juce::Slider> (which); }
};
