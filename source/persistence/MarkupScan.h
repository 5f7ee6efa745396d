// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestrand
{

// Whether a document's markup, given as valid UTF-8, keeps to the plain subset of XML that
// JUCE's parser may be given: no declaration (no document type, no entity), only the five
// predefined and numeric character references, processing instructions only outside
// elements, every tag well-formed, with no attribute given twice and at most
// untrustedXml::maxAttributesPerTag, references per value at most
// untrustedXml::maxReferencesPerValue, and nesting no deeper than untrustedXml::maxDepth.
// The markup is read exactly as JUCE's parser reads it.
bool isPlainMarkup (const char* utf8Text) noexcept;

} // namespace kestrand
