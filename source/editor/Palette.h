// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every colour the editor paints with: the four colours of its texts, fields and accents, and
// the few surfaces drawn in colours of their own (the knobs' metal and rim, the button faces,
// the display panel's tint and the output warning).

#include <juce_graphics/juce_graphics.h>

namespace kestrand::palette
{

// The four colours as numbers (0xAARRGGBB), for code that keeps colours in its own form.
namespace argb
{
inline constexpr juce::uint32 ice = 0xffedf7ff;
inline constexpr juce::uint32 ink = 0xff243b4b;
inline constexpr juce::uint32 glow = 0xff81d7ff;
inline constexpr juce::uint32 mist = 0xffa4b9c8;
}

inline const juce::Colour ice { argb::ice };   // light text on dark ground; light fields
inline const juce::Colour ink { argb::ink };   // dark text on light ground; dark fields
inline const juce::Colour glow { argb::glow }; // accent: active states, values, meters
inline const juce::Colour mist { argb::mist }; // muted outlines and inactive marks

// The knobs: the metal face shades between these two, the rim runs from light at the top left
// to dark at the bottom right.
namespace knob
{
inline const juce::Colour shadowMetal { 0xff625741 };
inline const juce::Colour brightMetal { 0xfff3e8cc };
inline const juce::Colour rimLight { 0xffece0b5 };
inline const juce::Colour rimDark { 0xff392f23 };
}

// Button faces: dark when toggled on, light otherwise, each a gradient from top to bottom.
namespace buttonFace
{
inline const juce::Colour toggledTop { 0xff34566b };
inline const juce::Colour toggledBottom { 0xff172d3b };
inline const juce::Colour plainTop { 0xfff1f7f8 };
inline const juce::Colour plainBottom { 0xffacbdc6 };
inline const juce::Colour plainOutline { 0xff708895 };
}

inline const juce::Colour panelTint { 0xff071d2c }; // laid faintly over the display's window
inline const juce::Colour warning { 0xffa32c25 };   // the output warning

} // namespace kestrand::palette
