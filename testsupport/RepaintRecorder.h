// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Records every area that a component asks to have repainted, its own requests and those of its
// children, through the framework's cached-image hook that each request passes on its way to
// the screen. The component owns the recorder once installed, and must be visible for repaint
// requests to be made at all.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    static RepaintRecorder& install (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        recorder->clear();
        return *recorder;
    }

    const juce::RectangleList<int>& areas() const { return requested; }
    void clear() { requested.clear(); }

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        requested.add (area);
        return true;
    }
    void releaseResources() override {}

private:
    explicit RepaintRecorder (juce::Component& component) : owner (component) {}

    juce::Component& owner;
    juce::RectangleList<int> requested;
};
