// SPDX-License-Identifier: GPL-3.0-or-later
// setStateInformation with any text in a well-formed host block (the header that
// juce::AudioProcessor::copyXmlToBinary writes: magic number, text length, text, terminator),
// so that the fuzzer spends its time on the XML rather than on the header.

#include "fuzz/FuzzHarness.h"
#include "persistence/StateBlock.h"
#include "persistence/UntrustedLimits.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kestrand::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > kestrand::untrustedXml::maxBytes + 16)
        return -1;

    juce::MemoryOutputStream block;
    block.writeInt (static_cast<int> (kestrand::stateBlock::magic));
    block.writeInt (static_cast<int> (size));
    block.write (data, size);
    block.writeByte (0);

    kestrand::fuzz::checkStateRestore (block.getData(), static_cast<int> (block.getDataSize()));
    return 0;
}
