// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testsupport/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>

// Helpers for the tests of factory sounds, banks, the plug-in state and preset files.
namespace testsupport
{
using Patch = KestrandProcessor::Patch;
using Banks = std::array<Patch, 2>;

// The nine parameter values, in registration order.
inline std::array<float, 9> allValues (const KestrandProcessor& processor)
{
    std::array<float, 9> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = plain (processor, kestrand::parameterTable[i].id);
    return values;
}

// What a host sees of a processor: parameter changes, gestures and display updates.
struct HostRecorder final : juce::AudioProcessorListener
{
    explicit HostRecorder (KestrandProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++parameterChanges;
        if (! processor.loading.load())
            ++changesWhileNotLoading;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }

    KestrandProcessor& processor;
    int parameterChanges = 0;
    int changesWhileNotLoading = 0;
    std::vector<int> gestures; // parameter index of each gesture begun
    int gestureEnds = 0;
    int displayUpdates = 0;
};

inline juce::MemoryBlock saveState (KestrandProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> stateXml (KestrandProcessor& processor)
{
    const auto block = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// A state block around arbitrary text, laid out as copyXmlToBinary lays it out.
inline juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline void restoreState (KestrandProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Both stored banks as a saved state reports them (the selected one holds the live values).
inline Banks savedBanks (KestrandProcessor& processor)
{
    Banks banks {};
    const auto xml = stateXml (processor);
    const auto* comparisons = xml != nullptr ? xml->getChildByName ("Comparisons") : nullptr;
    EXPECT_NE (comparisons, nullptr);
    if (comparisons == nullptr)
        return banks;

    for (const auto* bank : comparisons->getChildIterator())
    {
        const auto slot = static_cast<std::size_t> (bank->getIntAttribute ("slot"));
        for (std::size_t i = 0; i < KestrandProcessor::ids.size(); ++i)
            banks[slot][i] = static_cast<float> (bank->getDoubleAttribute (KestrandProcessor::ids[i]));
    }
    return banks;
}

// Everything a whole-sound write could touch: parameters, both banks and the bank selection.
struct SoundSnapshot
{
    explicit SoundSnapshot (KestrandProcessor& processor) :
        values (allValues (processor)), banks (savedBanks (processor)), bank (processor.selectedBank.load())
    {
    }

    bool operator== (const SoundSnapshot& other) const { return values == other.values && banks == other.banks && bank == other.bank; }

    std::array<float, 9> values;
    Banks banks;
    int bank;
};

// Live values equal a patch to within the rounding of the parameters' step grid.
inline void expectLivePatch (const KestrandProcessor& processor, const Patch& expected, const char* context = "")
{
    const auto live = processor.currentPatch();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (live[i], expected[i], 1.0e-4f) << context << " " << KestrandProcessor::ids[i];
}

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::createTempFile ("kestrand-test");
};
} // namespace testsupport
