#pragma once

// The editor's palette and its one font, shared by the look and feel and by the painting.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrand::style
{

inline const juce::Colour iceColour { 0xffedf7ff };  // light text on dark ground; light fields
inline const juce::Colour inkColour { 0xff243b4b };  // dark text on light ground; dark fields
inline const juce::Colour glowColour { 0xff81d7ff }; // accent: active states, values, meters
inline const juce::Colour mistColour { 0xffa4b9c8 }; // muted outlines and inactive marks

// The typeface every text of the editor asks for, and the installed one used in its place
// where the system lacks it.
inline constexpr const char* preferredTypeface = "Avenir Next";
inline constexpr const char* fallbackTypeface = "Manrope";

// The family that font() requests: the preferred typeface when the system has it, else the
// fallback when that is installed, else the preferred name (the framework then substitutes).
const juce::String& typefaceName();

// The one font of the editor: plain style, extra kerning 0.1, built afresh on each call.
juce::Font font (float height);

} // namespace kestrand::style
