// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The block a host stores for the plug-in: juce::AudioProcessor::copyXmlToBinary puts a header
// before the state's text, a magic number and then the text's length in bytes, both as
// little-endian 32-bit integers, and a zero byte after it.

#include <juce_core/juce_core.h>

#include <memory>

namespace kestrand
{

namespace stateBlock
{
constexpr juce::uint32 magic = 0x21324356;
constexpr int headerBytes = 8;
} // namespace stateBlock

// The document element stored in a host's state block, read with the bounds of
// juce::AudioProcessor::getXmlFromBinary and the checks of parseUntrustedXml; nullptr when the
// block is not such a block, its text is longer than untrustedXml::maxBytes, or the text is
// unsafe or not XML.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

} // namespace kestrand
