// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading XML that comes from outside: preset files written by other people and plug-in
// states from project files that may be damaged. JUCE's parser follows a document type's
// external entities (any local file, or a device that never ends), expands nested entities
// without bound, descends into nested elements by recursion and never returns from a
// processing instruction followed by text inside an element. Every reader of outside text
// (BoundedFileReader.h, StateBlock.h) reads at most a bounded number of bytes itself, and this
// entry point only ever hands the parser text that has no declarations, no entities beyond the
// predefined and numeric ones, no processing instructions inside elements, and shallow
// nesting (Utf8.h, MarkupScan.h; the bounds are in UntrustedLimits.h).

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrand
{

// Whether JUCE's parser may be given this text: valid UTF-8 whose markup keeps to the plain
// subset that isPlainMarkup accepts.
bool isSafeXmlText (const juce::String& text);

// The document element of untrusted text, or nullptr when the text is unsafe or not XML.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

} // namespace kestrand
