// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/ParameterTable.h"
#include "testsupport/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// The built bundles through JUCE's plug-in hosting, for what a DAW session relies on beyond
// audio and state: where the host files the plug-in, both ways of bypassing it, the values the
// host shows, and offline renders that start from silence.
namespace
{
using testsupport::Bundle;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class HostSession : public testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override
    {
        testsupport::addFormatsForBuiltBundles (manager);
        plugin = testsupport::loadBundle (manager, GetParam());
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (rate, blockSize);
    }

    // The plug-in's own parameter of that name. An LV2 host adds a "Bypass" of its own (the
    // plug-in's enabled port), which is the host's bypass parameter and is skipped here.
    juce::AudioProcessorParameter* own (const juce::String& name) const
    {
        for (auto* parameter : plugin->getParameters())
            if (parameter->getName (100) == name
                && (juce::String (GetParam().format) != "LV2" || parameter != plugin->getBypassParameter()))
                return parameter;
        ADD_FAILURE() << GetParam().format << " has no parameter " << name;
        return nullptr;
    }

    // Plays `blocks` blocks of a chord-like signal (or silence) and returns the last one's
    // input and output.
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> play (int blocks, bool sound)
    {
        juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    input.setSample (c, i, sound ? 0.4f * std::sin (0.031f * static_cast<float> ((played + i) * (c + 2))) : 0.0f);
            output.makeCopyOf (input);
            plugin->processBlock (output, midi);
            played += blockSize;
        }
        return { input, output };
    }

    static float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return worst;
    }

    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int played = 0;
};
} // namespace

TEST_P (HostSession, IsFiledAsAReverb)
{
    const auto description = testsupport::describeBundle (manager, GetParam());
    ASSERT_TRUE (description.has_value());
    EXPECT_TRUE (description->category.contains ("Reverb")) << GetParam().format << " category: " << description->category;
}

TEST_P (HostSession, BothBypassesFadeToTheDryInputAndBack)
{
    // The plug-in's own Bypass (its parameter, as automation or the editor's button set it) and
    // the host's bypass; in VST3 they are one parameter, in LV2 the host's is the enabled port.
    struct Way
    {
        const char* name;
        juce::AudioProcessorParameter* parameter;
    };
    const Way ways[] = { { "the plug-in's Bypass parameter", own ("Bypass") }, { "the host's bypass", plugin->getBypassParameter() } };

    own ("Mix")->setValueNotifyingHost (0.8f);
    for (const auto& way : ways)
    {
        ASSERT_NE (way.parameter, nullptr) << way.name;
        play (40, true);

        way.parameter->setValueNotifyingHost (1.0f);
        const auto [dryIn, dryOut] = play (40, true);
        EXPECT_LT (difference (dryIn, dryOut), 1.0e-5f) << GetParam().format << ": " << way.name << " must fade to the dry input";

        way.parameter->setValueNotifyingHost (0.0f);
        const auto [wetIn, wetOut] = play (40, true);
        EXPECT_GT (difference (wetIn, wetOut), 0.01f) << GetParam().format << ": releasing " << way.name << " must bring the reverb back";
    }
}

TEST_P (HostSession, AnOfflineRenderStartsFromSilence)
{
    play (100, true);
    const auto [liveIn, liveOut] = play (1, false);
    ASSERT_GT (liveOut.getMagnitude (0, 0, blockSize), 1.0e-4f) << "the tail rings on in real time";

    // An export or a bounce switches the plug-in into offline rendering: no earlier tail.
    plugin->setNonRealtime (true);
    const auto [offlineIn, offlineOut] = play (1, false);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (offlineOut.getMagnitude (channel, 0, blockSize), 0.0f)
            << GetParam().format << ": an offline render carries the tail of what played before it";
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostSession, testing::ValuesIn (testsupport::bundles), testsupport::bundleName);

// An LV2 host owns the values of the plug-in's control ports: it shows the table's defaults
// after creating the plug-in, and a restored state's values after restoring it.
TEST (Lv2Host, ShowsTheDefaultsAfterCreationAndTheRestoredValuesAfterARestore)
{
    juce::AudioPluginFormatManager manager;
    testsupport::addFormatsForBuiltBundles (manager);
    const Bundle lv2 = testsupport::bundles[1];
    ASSERT_STREQ (lv2.format, "LV2");

    auto source = testsupport::loadBundle (manager, lv2);
    auto plugin = testsupport::loadBundle (manager, lv2);
    ASSERT_TRUE (source != nullptr && plugin != nullptr);
    for (auto* p : { source.get(), plugin.get() })
    {
        p->enableAllBuses();
        p->prepareToPlay (rate, blockSize);
    }
    const auto own = [] (juce::AudioPluginInstance& p)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (auto* parameter : p.getParameters())
            if (parameter != p.getBypassParameter())
                result.push_back (parameter);
        return result;
    };
    const auto ownParameters = own (*plugin);
    ASSERT_EQ (ownParameters.size(), kestrand::parameterTable.size());

    for (std::size_t row = 0; row < ownParameters.size(); ++row)
    {
        const auto& parameter = kestrand::parameterTable[row];
        EXPECT_FLOAT_EQ (ownParameters[row]->getValue(),
                         (parameter.defaultValue - parameter.minimum) / (parameter.maximum - parameter.minimum))
            << parameter.name << " does not show its default after creation";
    }

    // A state with every value away from its default, saved by another instance.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto* parameter : own (*source))
        parameter->setValueNotifyingHost (parameter->getName (100) == "Bypass" || parameter->getName (100) == "Mix lock" ? 1.0f : 0.37f);
    buffer.clear();
    source->processBlock (buffer, midi);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    buffer.clear();
    plugin->processBlock (buffer, midi);
    const auto sourceParameters = own (*source);
    for (std::size_t row = 0; row < ownParameters.size(); ++row)
        EXPECT_EQ (ownParameters[row]->getCurrentValueAsText(), sourceParameters[row]->getCurrentValueAsText())
            << ownParameters[row]->getName (100) << " shows another value than the restored one";
}
