// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/HostedPlugin.h"
#include "testsupport/ImpulseEchoes.h"

#include <gtest/gtest.h>

#include <cmath>

// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting, the way a DAW
// does, and checks what a host relies on: the parameter list, audio, and the state round trip.
namespace
{
using testsupport::Bundle;

class HostTest : public testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override { testsupport::addFormatsForBuiltBundles (manager); }
    juce::AudioPluginFormatManager manager;
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
} // namespace

TEST_P (HostTest, ListsTheNineParametersInOrder)
{
    auto plugin = testsupport::loadBundle (manager, GetParam());
    ASSERT_NE (plugin, nullptr) << "could not load " << GetParam().path;
    EXPECT_EQ (plugin->getName(), "Kestrand");

    juce::StringArray names;
    for (auto* parameter : plugin->getParameters())
        names.add (parameter->getName (100));
    names.removeString ("Bypass"); // wrappers may present the bypass separately
    const juce::StringArray expected { "Breathing Room", "Space", "Bloom", "Warmth", "Mix", "Sensitivity", "Output trim", "Mix lock" };
    for (const auto& name : expected)
        EXPECT_TRUE (names.contains (name)) << name << " missing from " << names.joinIntoString (", ");
    EXPECT_LT (names.indexOf ("Breathing Room"), names.indexOf ("Mix lock"));
}

TEST_P (HostTest, ProcessesStereoAudio)
{
    auto plugin = testsupport::loadBundle (manager, GetParam());
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float tail = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (
                    c, i, block < 10 ? 0.5f * std::sin (0.05f * static_cast<float> (i + 512 * block) * static_cast<float> (c + 1)) : 0.0f);
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        if (block > 20)
            tail = std::max (tail, buffer.getMagnitude (0, 512));
    }
    EXPECT_GT (tail, 1.0e-4f) << "the reverb tail must ring on after the input stops";
    plugin->releaseResources();
}

TEST_P (HostTest, AnImpulseInOneChannelAloneGetsItsEchoes)
{
    for (const auto& impulse : testsupport::impulseCases())
    {
        auto plugin = testsupport::loadBundle (manager, GetParam());
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        // Values are set once the plug-in is prepared: JUCE's LV2 hosting writes them to the
        // ports only when a block runs, and its prepareToPlay rebuilds the instance from the
        // ports it saved.
        plugin->prepareToPlay (48000.0, impulse.silentUntil);
        for (const auto& [name, value] : { std::pair { "Mix", 1.0f }, std::pair { "Breathing Room", 0.0f } })
        {
            auto* parameter = findParameter (*plugin, name);
            ASSERT_NE (parameter, nullptr) << name;
            parameter->setValueNotifyingHost (value);
        }

        // One block delivers the values; saving and restoring the state then starts the next
        // block from silent lines with every smoothed value at its target.
        juce::AudioBuffer<float> buffer (2, impulse.silentUntil);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        buffer.clear();
        buffer.setSample (0, 0, impulse.left);
        buffer.setSample (1, 0, impulse.right);
        plugin->processBlock (buffer, midi);
        testsupport::expectEchoes (impulse, buffer.getReadPointer (0), buffer.getReadPointer (1), GetParam().format);
        plugin->releaseResources();
    }
}

TEST_P (HostTest, StateRoundTripsThroughTheWrapper)
{
    auto original = testsupport::loadBundle (manager, GetParam());
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (48000.0, 512); // before the values, as above
    const std::pair<const char*, float> edits[] = { { "Space", 0.9f }, { "Bloom", 0.25f }, { "Output trim", 0.3f }, { "Mix lock", 1.0f } };
    for (const auto& [name, value] : edits)
    {
        auto* parameter = findParameter (*original, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    // Some formats deliver parameter changes with the next audio block, as in a running host.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    original->processBlock (buffer, midi);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = testsupport::loadBundle (manager, GetParam());
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    restored->prepareToPlay (48000.0, 512);
    restored->processBlock (buffer, midi);

    for (const auto& [name, value] : edits)
        EXPECT_NEAR (findParameter (*restored, name)->getValue(), findParameter (*original, name)->getValue(), 1.0e-5f) << name;

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_EQ (again, state) << "saving a restored state must give the same bytes";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostTest, testing::ValuesIn (testsupport::bundles), testsupport::bundleName);
