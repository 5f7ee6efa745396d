// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the picture's motifs lie, in the editor's own 1080 x 720 coordinates, and the
// picture's size. The motifs are drawn to these rectangles so that the dark window, the calm
// knob field and the two framed fields sit exactly behind the editor's display, knobs and
// captions; what the editor places itself comes from its layout.

#include "editor/Layout.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrand::picture::layout
{

using Area = juce::Rectangle<float>;

inline Area areaOf (kestrand::layout::Box box)
{
    return juce::Rectangle<int> (box.x, box.y, box.width, box.height).toFloat();
}

constexpr int pictureWidth = 1536;
constexpr int pictureHeight = 1024;
constexpr float editorWidth = static_cast<float> (kestrand::layout::editorWidth);
constexpr float editorHeight = static_cast<float> (kestrand::layout::editorHeight);
constexpr float pixelsPerUnit = (float) pictureWidth / editorWidth; // 1536 / 1080

// The dark window with the lake at dusk; the editor's activity panel (painted::panel) sits
// inside it with a margin of about ten units.
const Area lakeWindow { 265.0f, 95.0f, 551.0f, 205.0f };
constexpr float lakeWindowCorner = 10.0f;

// The far shore of the lake: the editor's trace baseline and its mirrored reflection meet here.
constexpr float shoreline = kestrand::layout::painted::zeroLine;

// The views through the ice in the upper corners, left and right of the window.
const Area glacierView { 0.0f, 0.0f, 300.0f, 370.0f };
const Area mountainView { 780.0f, 0.0f, 300.0f, 370.0f };

// The open field for the seven knobs and their captions: kept light and quiet.
const Area knobField { 0.0f, 300.0f, 1080.0f, 262.0f };
// The centre of the breathing knob: the middle of its rectangle above its text box.
const juce::Point<float> breathingKnobCentre =
    areaOf (kestrand::layout::lookUp (kestrand::layout::rectangles, kestrand::layout::Control::breathingKnob))
        .withTrimmedBottom (static_cast<float> (kestrand::layout::largeKnobTextBox.height))
        .getCentre();

// The framed fields behind the sensitivity and output-trim controls; the motifs sit in the
// left part of each, where no text or control is drawn.
const Area sensitivityField { 31.0f, 565.0f, 359.0f, 99.0f };
const Area outputField { 692.0f, 565.0f, 360.0f, 99.0f };
const Area crystalMotif { 39.0f, 573.0f, 64.0f, 83.0f };
const Area glacierMotif { 700.0f, 573.0f, 66.0f, 83.0f };
constexpr float fieldCorner = 4.0f;

// The band of ice crystals along the lower edge, under the footer's line of text.
const Area crystalBand { 0.0f, 664.0f, 1080.0f, 56.0f };
constexpr float footerTextTop = static_cast<float> (kestrand::layout::painted::makerBox.y);
constexpr float footerTextBottom = static_cast<float> (kestrand::layout::painted::makerBox.y + kestrand::layout::painted::makerBox.height);

} // namespace kestrand::picture::layout
