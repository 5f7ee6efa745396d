// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/Utf8.h"

namespace kestrand
{

bool isValidUtf8 (const char* text) noexcept
{
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const unsigned char lead = *p;
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        // Bytes 0x80 to 0xbf here are stray continuation bytes, and 0xc0 and 0xc1 could only begin
        // overlong two-byte forms.
        if (lead < 0xc2)
            return false;
        if (lead < 0xe0)
            extra = 1;
        else if (lead < 0xf0)
        {
            extra = 2;
            // After lead 0xe0, a second byte of at least 0xa0 rules out overlong forms. After
            // 0xed, at most 0x9f keeps out the surrogates U+D800 to U+DFFF.
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead < 0xf5)
        {
            extra = 3;
            // After lead 0xf0, at least 0x90 rules out overlong forms. After 0xf4, at most 0x8f
            // keeps the code point at or below U+10FFFF.
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        ++p;
        for (int i = 0; i < extra; ++i, ++p)
        {
            // A terminating zero fails this test, so a sequence cut short by the string's end is
            // refused without reading past it.
            if (*p < low || *p > high)
                return false;
            // Only the first continuation byte has a narrowed range; the rest take the full 0x80
            // to 0xbf.
            low = 0x80;
            high = 0xbf;
        }
    }
    return true;
}

} // namespace kestrand
