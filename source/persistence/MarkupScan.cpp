// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/MarkupScan.h"

#include "persistence/UntrustedLimits.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestrand
{
namespace
{
using namespace untrustedXml;

bool startsWith (const char* text, const char* prefix) noexcept
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The characters JUCE's parser takes for names, restricted to ASCII.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

int digitValue (char c, int base) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One left-to-right pass over a document's markup that accepts only a plain subset of XML,
// read exactly as JUCE's parser reads it, and counts how deeply elements nest.
class MarkupScanner
{
public:
    explicit MarkupScanner (const char* text) noexcept : p (text) {}

    bool isSafe() noexcept
    {
        while (*p != 0)
        {
            if (*p == '&')
            {
                if (! skipReference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (p + 4, "-->"))
                    return false;
            }
            else if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast (p + 9, "]]>"))
                    return false;
            }
            else if (startsWith (p, "<?"))
            {
                // Inside an element, JUCE's parser loops for ever on a processing instruction
                // that text follows; outside the root element it skips them as it should.
                if (depth > 0 || ! skipPast (p + 2, "?>"))
                    return false;
            }
            else if (p[1] == '!')
            {
                return false; // a document type, an entity or any other declaration
            }
            else if (p[1] == '/')
            {
                if (depth == 0 || ! skipPast (p + 2, ">"))
                    return false;
                --depth;
            }
            else if (! readStartTag())
            {
                return false;
            }
        }
        return true;
    }

private:
    bool skipPast (const char* from, const char* terminator) noexcept
    {
        const char* found = std::strstr (from, terminator);
        if (found == nullptr)
            return false;
        p = found + std::strlen (terminator);
        return true;
    }

    void skipSpaces() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    void skipName() noexcept
    {
        while (isNameChar (*p))
            ++p;
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a numeric reference to a Unicode scalar value.
    bool skipReference() noexcept
    {
        for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (p, name))
            {
                p += std::strlen (name);
                return true;
            }
        }

        if (p[1] != '#')
            return false;

        const bool hex = p[2] == 'x' || p[2] == 'X';
        const int base = hex ? 16 : 10;
        const int maxDigits = hex ? 6 : 7;
        const char* q = p + (hex ? 3 : 2);
        long value = 0;
        int digits = 0;

        for (int digit = digitValue (*q, base); digit >= 0; digit = digitValue (*++q, base))
        {
            if (++digits > maxDigits)
                return false;
            value = value * base + digit;
        }

        if (digits == 0 || *q != ';' || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        p = q + 1;
        return true;
    }

    // At '<' followed by anything but '/', '!' or '?'.
    bool readStartTag() noexcept
    {
        ++p;
        if (! isNameChar (*p))
            return false;
        skipName();

        for (std::size_t attributes = 0;; ++attributes)
        {
            skipSpaces();

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return ++depth <= maxDepth;
            }

            if (! isNameChar (*p) || attributes == maxAttributesPerTag)
                return false;
            const char* const nameStart = p;
            skipName();
            attributeNames[attributes] = std::string_view (nameStart, static_cast<std::size_t> (p - nameStart));

            // A name given twice is not XML. JUCE's value tree would keep both values, read
            // the first and save the last, so a restored state would save another sound.
            for (std::size_t i = 0; i < attributes; ++i)
                if (attributeNames[i] == attributeNames[attributes])
                    return false;

            skipSpaces();

            if (*p != '=')
                return false;
            ++p;
            skipSpaces();

            if (! readAttributeValue())
                return false;
        }
    }

    bool readAttributeValue() noexcept
    {
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        for (int references = 0; *p != quote;)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (++references > maxReferencesPerValue || ! skipReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        return true;
    }

    const char* p;
    int depth = 0;
    std::array<std::string_view, maxAttributesPerTag> attributeNames;
};

} // namespace

bool isPlainMarkup (const char* utf8Text) noexcept
{
    return MarkupScanner { utf8Text }.isSafe();
}

} // namespace kestrand
