// SPDX-License-Identifier: GPL-3.0-or-later
#include "KestrandClap.h"

#include "parameters/ParameterTable.h"
#include "testsupport/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

// The CLAP against the VST3, both as hosts load them. The CLAP's state is the VST3's: the
// processor's own bytes, which the VST3 keeps as its component state (JUCE's VST3 client appends
// a marker of its private data after them), so a host, or a user moving a session from one
// format to the other, can hand either to the other. And automation lands as in the VST3: a
// value arriving in a block applies from that block's start, so the same automation gives the
// same audio.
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

TEST (ClapAndVst3, TheSameAutomationGivesTheSameAudio)
{
    juce::AudioPluginFormatManager manager;
    testsupport::addFormatsForBuiltBundles (manager);
    auto vst3 = testsupport::loadBundle (manager, testsupport::bundles[0]);
    ASSERT_NE (vst3, nullptr);
    auto clap = claptest::kestrand();
    ASSERT_TRUE (clap.ok());

    constexpr int blockSize = 512;
    vst3->enableAllBuses();
    vst3->prepareToPlay (48000.0, blockSize);
    ASSERT_TRUE (clap.activate (48000.0, blockSize));

    // Plain values at blocks; the CLAP gets each a little into its block, the VST3 (whose host
    // sends what it set before the block) at its start.
    const struct
    {
        int block;
        const char* id;
        float value;
    } automation[] = {
        { 3, kestrand::parameterIds::mix, 0.9f },      { 3, kestrand::parameterIds::bloom, 1500.0f },
        { 6, kestrand::parameterIds::space, 0.2f },    { 9, kestrand::parameterIds::bypass, 1.0f },
        { 14, kestrand::parameterIds::bypass, 0.0f },  { 17, kestrand::parameterIds::sensitivity, -50.0f },
        { 17, kestrand::parameterIds::output, -6.0f }, { 20, kestrand::parameterIds::breathing, 0.1f },
    };

    juce::AudioBuffer<float> vst3Audio (2, blockSize), clapAudio (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 30; ++block)
    {
        testsupport::clap::ParameterEvents events;
        for (const auto& change : automation)
        {
            if (change.block != block)
                continue;
            const auto& row = *kestrand::findParameter (change.id);
            const juce::NormalisableRange<float> range { row.minimum, row.maximum, row.step, row.skew };
            for (auto* parameter : vst3->getParameters())
                if (parameter->getName (100) == row.name)
                    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (change.value)));
            events.add (clap.parameterId (row.name), change.value, 100);
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                vst3Audio.setSample (c, i,
                                     block < 12 ? 0.3f * std::sin (0.02f * static_cast<float> ((block * blockSize + i) * (c + 2))) : 0.0f);
        clapAudio.makeCopyOf (vst3Audio);
        vst3->processBlock (vst3Audio, midi);
        clap.process (clapAudio.getArrayOfWritePointers(), clapAudio.getArrayOfWritePointers(), blockSize, events);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (clapAudio.getSample (c, i), vst3Audio.getSample (c, i))
                    << "block " << block << ", channel " << c << ", frame " << i << ": the CLAP and the VST3 differ";
    }
}
