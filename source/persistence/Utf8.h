// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrand
{

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF. JUCE steps through text by its lead bytes; only in valid UTF-8 does every ASCII
// byte (and so every '<', '>', '&' and quote) sit where its parser also sees a character.
bool isValidUtf8 (const char* text) noexcept;

} // namespace kestrand
