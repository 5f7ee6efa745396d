// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/ParameterTable.h"
#include "testsupport/HostedPlugin.h"
#include "testsupport/MessageQueue.h"
#include "testsupport/ShownEditor.h"

#include <gtest/gtest.h>

#include <thread>

// The LV2's editor as JUCE's LV2 hosting shows it: an X11 UI embedded in the host's window, run
// from the host's idle calls, writing to the host's ports what changes inside the plug-in.
// (Opening and closing it, and the host's scale, are tried in a plain C host in
// lv2/Lv2UiTest.cpp. JUCE 7's and 8's XEmbedComponent, which embeds the window here, answers a
// change of the embedded window's configuration with a call to itself that it leaves for the
// next message loop, and does not take it back when it is deleted: an editor closed while the
// embedding still settles, within about a second of opening it, can crash JUCE's host.)
namespace
{
using namespace testsupport;

const Bundle& lv2()
{
    return bundles[1];
}

// The host's message thread at work for a while: its timers drive the UI's idle calls.
void serveMessages (int milliseconds)
{
    for (const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
         juce::Time::getMillisecondCounter() < until;)
    {
        deliverPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

// The plug-in's own parameters as the host lists them, in table order (without the host's
// bypass, the enabled port).
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            result.push_back (parameter);
    return result;
}

// The parameters in the plug-in's state in an LV2 state file, by id.
std::map<std::string, float> parametersIn (const juce::String& stateText)
{
    const auto encoded = stateText.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    std::map<std::string, float> values;
    if (! block.fromBase64Encoding (encoded))
        return values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize())))
        for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id").toStdString()] = static_cast<float> (parameter->getDoubleAttribute ("value"));
    return values;
}

class Lv2Editor : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_STREQ (lv2().format, "LV2");
        addFormatsForBuiltBundles (manager);
        plugin = loadBundle (manager, lv2());
        ASSERT_NE (plugin, nullptr);
        plugin->enableAllBuses();
        plugin->prepareToPlay (48000.0, 512);
    }

    void play (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
    }

    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

// A state whose values the host's ports do not hold (the earlier LV2's sessions keep none):
// the open editor writes them to the host's ports, and the host's parameters show them.
TEST_F (Lv2Editor, WritesTheValuesOfARestoredStateToTheHostsPorts)
{
    // The state Ardour saved with the earlier LV2, named as JUCE's hosting names the states it
    // saves (its subject is the file itself there).
    const auto stateText =
        juce::File (KESTRAND_LV2_FIXTURE).getChildFile ("state.ttl").loadFileAsString().replace ("<>", "<urn:kestrand:0.3.4>");
    const auto restored = parametersIn (stateText);
    ASSERT_EQ (restored.size(), kestrand::parameterTable.size());

    const ShownEditor editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    serveMessages (1000); // the embedding settles (see above)

    plugin->setStateInformation (stateText.toRawUTF8(), static_cast<int> (stateText.getNumBytesAsUTF8()));
    serveMessages (200);
    play (2); // JUCE's hosting takes the UI's port writes with the blocks

    const auto shown = ownParameters (*plugin);
    ASSERT_EQ (shown.size(), kestrand::parameterTable.size());
    for (std::size_t row = 0; row < shown.size(); ++row)
    {
        const auto& parameter = kestrand::parameterTable[row];
        const float expected = (restored.at (parameter.id) - parameter.minimum) / (parameter.maximum - parameter.minimum);
        EXPECT_NEAR (shown[row]->getValue(), expected, 1.0e-6f) << parameter.name << " does not show the restored value";
    }
}
