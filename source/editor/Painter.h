// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawing steps of everything the editor paints around its controls, apart from any
// editor: the fixed texts and the panel, the meters and traces, the status line and the footer.
// The editor's painting puts them together; the picture tool draws its preview with them.

#include "editor/ActivityDisplay.h"
#include "editor/Layout.h"

#include <juce_graphics/juce_graphics.h>

namespace kestrand::painter
{

// Draws a text in the current colour: one line with an ellipsis, or at most two fitted lines.
void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& textFont, layout::Box box, layout::painted::Align align,
               layout::painted::Setting setting);

// What the window shows over its background whatever the state: the header, the panel's tint
// and captions, the labels and the maker line.
void drawFixedParts (juce::Graphics& g);

// Both meters with their lit segments, from the bottom up.
void drawMeters (juce::Graphics& g, int inputLit, int reverbLit);

// The input area, both traces and the zero line with its centre mark, clipped to the traces'
// area (the clip stays reduced afterwards).
void drawTraces (juce::Graphics& g, const display::History& inputHistory, const display::History& openHistory);

// The status line: the status word and the percentage open.
void drawStatusLine (juce::Graphics& g, const juce::String& statusWord, int openPercent);

// The feedback line of the copy button and the preset dialogs.
void drawMessage (juce::Graphics& g, const juce::String& message);

// The footer's banner, and its notice: the output warning in red, else the latency note.
void drawBanner (juce::Graphics& g, const char* banner);
void drawNotice (juce::Graphics& g, bool overloaded);

} // namespace kestrand::painter
