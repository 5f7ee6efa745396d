// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Font.h"

namespace kestrand::style
{
namespace
{
constexpr float extraKerning = 0.1f;

juce::String chooseTypeface()
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const auto* name : { preferredTypeface, fallbackTypeface })
        if (installed.contains (name))
            return name;
    return preferredTypeface;
}

// Framework 8 describes a font by its options; earlier versions take the name directly.
juce::Font makeFont (const juce::String& name, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (name, height, juce::Font::plain));
#else
    return juce::Font (name, height, juce::Font::plain);
#endif
}
} // namespace

const juce::String& typefaceName()
{
    // The installed typefaces do not change while the plug-in runs: look them up once.
    static const juce::String name = chooseTypeface();
    return name;
}

juce::Font font (float height)
{
    return makeFont (typefaceName(), height).withExtraKerningFactor (extraKerning);
}

// Framework 8 measures text through its glyph arrangement; earlier versions through the font.
float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}

} // namespace kestrand::style
