// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor's one font, shared by the look and feel and by the painting.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrand::style
{

// The typeface every text of the editor asks for, and the installed one used in its place
// where the system lacks it.
inline constexpr const char* preferredTypeface = "Avenir Next";
inline constexpr const char* fallbackTypeface = "Manrope";

// The family that font() requests: the preferred typeface when the system has it, else the
// fallback when that is installed, else the preferred name (the framework then substitutes).
const juce::String& typefaceName();

// The one font of the editor: plain style, extra kerning 0.1, built afresh on each call.
juce::Font font (float height);

// The width of a line of text in a font, as the framework lays it out.
float textWidth (const juce::Font& font, const juce::String& text);

} // namespace kestrand::style
