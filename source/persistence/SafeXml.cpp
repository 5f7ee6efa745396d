#include "persistence/SafeXml.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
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

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF. JUCE steps through text by its lead bytes; only in valid UTF-8 does every ASCII
// byte (and so every '<', '>', '&' and quote) sit where its parser also sees a character.
bool isValidUtf8 (const char* text) noexcept
{
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
    {
        const unsigned char lead = *p;
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead < 0x80)          { ++p; continue; }
        if (lead < 0xc2)          return false;
        if (lead < 0xe0)          extra = 1;
        else if (lead < 0xf0)     { extra = 2; low = lead == 0xe0 ? 0xa0 : 0x80; high = lead == 0xed ? 0x9f : 0xbf; }
        else if (lead < 0xf5)     { extra = 3; low = lead == 0xf0 ? 0x90 : 0x80; high = lead == 0xf4 ? 0x8f : 0xbf; }
        else                      return false;

        ++p;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if (*p < low || *p > high)
                return false;
            low = 0x80;
            high = 0xbf;
        }
    }
    return true;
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

// Closes a file descriptor when it goes out of scope.
struct OpenFile
{
    explicit OpenFile (int descriptor) noexcept : fd (descriptor) {}
    ~OpenFile()
    {
        if (fd >= 0)
            ::close (fd);
    }
    OpenFile (const OpenFile&) = delete;
    OpenFile& operator= (const OpenFile&) = delete;

    const int fd;
};

// The header that juce::AudioProcessor::copyXmlToBinary puts before the text: a magic number,
// then the text's length in bytes, both as little-endian 32-bit integers.
constexpr juce::uint32 stateBlockMagic = 0x21324356;
constexpr int stateBlockHeaderBytes = 8;

} // namespace

bool isSafeXmlText (const juce::String& text)
{
    const char* const utf8 = text.toRawUTF8();
    return isValidUtf8 (utf8) && MarkupScanner { utf8 }.isSafe();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return {};

    // Parsed from text, never from a file: the parser then has no input source to resolve
    // anything through.
    return juce::parseXML (text);
}

UntrustedFile readUntrustedFile (const juce::File& file)
{
    using Status = UntrustedFile::Status;
    const auto path = file.getFullPathName();
    struct stat info {};

    // Checked before opening, so that a device or a pipe is never opened, and again on the
    // open descriptor, in case the path was replaced in between.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return { Status::notAFile, {} };

    const OpenFile opened { ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    if (opened.fd < 0)
        return { Status::unreadable, {} };
    if (::fstat (opened.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return { Status::notAFile, {} };

    // Whatever size the file claims, one byte past the limit is all that is ever read.
    std::vector<char> bytes (maxBytes + 1);
    std::size_t total = 0;

    while (total < bytes.size())
    {
        const auto count = ::read (opened.fd, bytes.data() + total, bytes.size() - total);
        if (count > 0)
            total += static_cast<std::size_t> (count);
        else if (count == 0)
            break;
        else if (errno != EINTR)
            return { Status::unreadable, {} };
    }

    if (total > maxBytes)
        return { Status::tooLarge, {} };

    return { Status::ok, juce::String::createStringFromData (bytes.data(), static_cast<int> (total)) };
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    // The same bounds as juce::AudioProcessor::getXmlFromBinary.
    if (data == nullptr || sizeInBytes <= stateBlockHeaderBytes || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return {};

    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (storedLength <= 0)
        return {};

    const int textBytes = juce::jmin (sizeInBytes - stateBlockHeaderBytes, storedLength);
    if (static_cast<std::size_t> (textBytes) > maxBytes)
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (static_cast<const char*> (data) + stateBlockHeaderBytes, textBytes));
}

} // namespace kestrand
