// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrand
{

// The slider of every knob (KestrandEditor::FineSlider): Shift held at mouse-down makes that
// whole drag ten times finer.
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

} // namespace kestrand
