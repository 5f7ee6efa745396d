// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/SafeXml.h"

#include "persistence/MarkupScan.h"
#include "persistence/Utf8.h"

namespace kestrand
{

bool isSafeXmlText (const juce::String& text)
{
    const char* const utf8 = text.toRawUTF8();
    return isValidUtf8 (utf8) && isPlainMarkup (utf8);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return {};

    // Parsed from text, never from a file: the parser then has no input source to resolve
    // anything through.
    return juce::parseXML (text);
}

} // namespace kestrand
