// SPDX-License-Identifier: GPL-3.0-or-later
#include "KestrandClap.h"

#include "testsupport/HostedPlugin.h"

#include <gtest/gtest.h>

// The CLAP's state is the VST3's: the processor's own bytes, which the VST3 keeps as its
// component state (JUCE's VST3 client appends a marker of its private data after them). A host,
// or a user moving a session from one format to the other, can hand either to the other.
namespace
{
// The VST3's component state inside the block JUCE's VST3 hosting saves ("VST3PluginState",
// its "IComponent" as base64), and such a block made of component bytes.
juce::MemoryBlock componentState (juce::AudioPluginInstance& vst3)
{
    juce::MemoryBlock saved;
    vst3.getStateInformation (saved);
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize())))
        if (const auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

void setComponentState (juce::AudioPluginInstance& vst3, const std::vector<std::uint8_t>& bytes)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    vst3.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

std::vector<std::uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// Whether `whole` starts with `part` and only JUCE's private-data marker follows it.
bool isStateWithJuceMarker (const std::vector<std::uint8_t>& whole, const std::vector<std::uint8_t>& part)
{
    const std::string marker = "JUCEPrivateData";
    return ! part.empty() && whole.size() > part.size() && std::equal (part.begin(), part.end(), whole.begin())
           && std::string (whole.end() - static_cast<std::ptrdiff_t> (marker.size()), whole.end()) == marker;
}
} // namespace

TEST (ClapAndVst3, AStateSavedByEitherLoadsInTheOther)
{
    juce::AudioPluginFormatManager manager;
    testsupport::addFormatsForBuiltBundles (manager);
    const testsupport::Bundle vst3Bundle = testsupport::bundles[0];
    ASSERT_STREQ (vst3Bundle.format, "VST3");

    // VST3 to CLAP: every value set through the VST3's parameters.
    auto vst3 = testsupport::loadBundle (manager, vst3Bundle);
    ASSERT_NE (vst3, nullptr);
    for (auto* parameter : vst3->getParameters())
        if (parameter->getName (100) != "Bypass")
            parameter->setValueNotifyingHost (0.37f);
    vst3->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    vst3->processBlock (buffer, midi);
    const auto fromVst3 = bytesOf (componentState (*vst3));

    auto clap = claptest::kestrand();
    ASSERT_TRUE (clap.ok());
    ASSERT_TRUE (clap.loadState (fromVst3));
    const auto clapSaved = clap.saveState();
    auto fresh = claptest::kestrand();
    EXPECT_NE (clapSaved, fresh.saveState()) << "the VST3's values did not reach the state";
    EXPECT_TRUE (isStateWithJuceMarker (fromVst3, clapSaved))
        << "the CLAP does not save the state the VST3 gave it (" << clapSaved.size() << " bytes from " << fromVst3.size() << ")";

    // CLAP to VST3: the state with two banks and bank B selected.
    auto twoBanks = claptest::kestrand();
    ASSERT_TRUE (twoBanks.ok());
    const auto text = juce::File (KESTRAND_FIXTURES).getChildFile ("state-two-banks.xml").loadFileAsString();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
    ASSERT_TRUE (twoBanks.loadState (bytesOf (block)));
    const auto fromClap = twoBanks.saveState();

    auto other = testsupport::loadBundle (manager, vst3Bundle);
    ASSERT_NE (other, nullptr);
    setComponentState (*other, fromClap);
    EXPECT_TRUE (isStateWithJuceMarker (bytesOf (componentState (*other)), fromClap))
        << "the VST3 does not save the state the CLAP gave it";
}
