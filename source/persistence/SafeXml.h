#pragma once

// Reading XML that comes from outside: preset files written by other people and plug-in
// states from project files that may be damaged. JUCE's parser follows a document type's
// external entities (any local file, or a device that never ends), expands nested entities
// without bound, descends into nested elements by recursion and never returns from a
// processing instruction followed by text inside an element. Everything here reads at most a
// bounded number of bytes itself and only ever hands the parser text that has no
// declarations, no entities beyond the predefined and numeric ones, no processing
// instructions inside elements, and shallow nesting.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace kestrand
{

namespace untrustedXml
{
    // Largest document read, in bytes.
    constexpr std::size_t maxBytes = 1048576;

    // Deepest element nesting accepted (a preset is 1 deep, a plug-in state 3).
    constexpr int maxDepth = 32;

    // Most attributes in one tag (a preset has 9). Each is compared with the tag's others.
    constexpr std::size_t maxAttributesPerTag = 256;

    // Most character references in one attribute value. JUCE copies a value again for every
    // reference in it, so a long value full of references costs time that grows with the
    // square of its length.
    constexpr int maxReferencesPerValue = 256;
}

// Whether JUCE's parser may be given this text: valid UTF-8, no declaration (no document
// type, no entity), only the five predefined and numeric character references, processing
// instructions only outside elements, every tag well-formed, with no attribute given twice
// and at most untrustedXml::maxAttributesPerTag, and nested no deeper than
// untrustedXml::maxDepth.
bool isSafeXmlText (const juce::String& text);

// The document element of untrusted text, or nullptr when the text is unsafe or not XML.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

// The text of an untrusted file, read without following it beyond untrustedXml::maxBytes + 1
// bytes and without waiting on anything that is not a regular file.
struct UntrustedFile
{
    enum class Status
    {
        ok,
        notAFile,  // missing, a folder, a device, a pipe or anything else that is not a regular file
        tooLarge,  // longer than untrustedXml::maxBytes
        unreadable // could not be opened or read
    };

    Status status = Status::notAFile;
    juce::String text; // decoded as JUCE decodes files: UTF-8, or UTF-16 with a byte-order mark
};

UntrustedFile readUntrustedFile (const juce::File& file);

// The document element stored in a host's state block by juce::AudioProcessor::copyXmlToBinary,
// read with the bounds of juce::AudioProcessor::getXmlFromBinary and the checks above; nullptr
// when the block is not such a block, its text is longer than untrustedXml::maxBytes, or the
// text is unsafe or not XML.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

} // namespace kestrand
