// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/StateBlock.h"

#include "persistence/SafeXml.h"
#include "persistence/UntrustedLimits.h"

#include <cstddef>

namespace kestrand
{

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    // The same bounds as juce::AudioProcessor::getXmlFromBinary.
    if (data == nullptr || sizeInBytes <= stateBlock::headerBytes || juce::ByteOrder::littleEndianInt (data) != stateBlock::magic)
        return {};

    // The length follows the magic number; a stored value of 0x80000000 or more turns negative as
    // an int and is rejected below along with zero.
    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (storedLength <= 0)
        return {};

    // The text is cut to what the block holds after its header, so an overstated length never
    // reads past it: a 108-byte block claiming 500 bytes gives 100.
    const int textBytes = juce::jmin (sizeInBytes - stateBlock::headerBytes, storedLength);
    if (static_cast<std::size_t> (textBytes) > untrustedXml::maxBytes)
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (static_cast<const char*> (data) + stateBlock::headerBytes, textBytes));
}

} // namespace kestrand
