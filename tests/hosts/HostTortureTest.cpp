// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/HostDriver.h"
#include "testsupport/HostedPlugin.h"
#include "testsupport/HostileParameters.h"
#include "testsupport/MessageQueue.h"
#include "testsupport/ShownEditor.h"

#include <cmath>
#include <thread>

using namespace testsupport;

// The built VST3 and LV2 bundles driven through JUCE's plug-in hosting the way real hosts
// drive them: every common rate and block size with changes in the middle of a stream, short
// blocks, mono where the format offers it, automation of every parameter every 32 samples,
// hostile parameter texts and values, and state saved and restored on the host's message
// thread while its audio thread runs, with the plug-in's editor open in a window (all along, but
// for the LV2 in the test that prepares again and again). The format wrappers sit between host
// and processor here, so what they add (parameter queues, port buffers, state chunks, the
// editor's embedding) is tested too.
namespace
{
constexpr double secondsPerSetting = 0.2;

class HostTorture : public testing::TestWithParam<Bundle>
{
protected:
    void SetUp() override { addFormatsForBuiltBundles (manager); }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto plugin = loadBundle (manager, GetParam());
        EXPECT_NE (plugin, nullptr) << "could not load " << GetParam().path;
        return plugin;
    }

    juce::AudioPluginFormatManager manager;
};

juce::MemoryBlock saveState (juce::AudioProcessor& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioProcessor& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Allocations in every block that a format's wrapper inside the bundle makes by itself, which
// the counter cannot tell from the processor's own: JUCE 7.0.5's VST3 client copies the channel
// mapping of the input bus, a std::vector, on every process call
// (ClientBufferMapperData::setUpInputChannels). The processor's own audio path is held to zero
// by ProcessorTortureTest.
long wrapperAllocationsPerBlock (const Bundle& bundle)
{
    return std::string (bundle.format) == "VST3" ? 1 : 0;
}

// The bundle's code, once loaded: the counters count what it allocates, not what JUCE's
// hosting around it does.
CodeRange bundleCode (const Bundle& bundle)
{
    const auto code = loadedLibraryCode (bundle.path);
    EXPECT_FALSE (code.isEmpty()) << "the library of " << bundle.path << " is not loaded";
    return code;
}

void expectCleanRun (const HostDriver::Report& report, const Bundle& bundle, const std::string& context)
{
    const auto where = std::string (bundle.format) + ", " + context;
    EXPECT_FALSE (report.faults.any()) << where << ": " << report.faults.nonFinite << " non-finite and " << report.faults.subnormal
                                       << " subnormal output samples, the first " << report.faults.firstBad;
    EXPECT_LE (report.mostInOneBlock, wrapperAllocationsPerBlock (bundle)) << where << ": processBlock allocated";
    EXPECT_EQ (report.automationAllocations, 0) << where << ": a parameter write allocated";
}

// The state the plug-in itself stored in an LV2 host's state (the host adds its ports).
juce::String lv2PluginState (const juce::MemoryBlock& hostState)
{
    return hostState.toString().fromFirstOccurrenceOf (":StateString>", false, false).upToFirstOccurrenceOf ("]", false, false);
}

// Saving twice gives the same bytes, and a fresh instance restores them to the same bytes.
// `portsSaved` is false where an LV2 host cannot save its own ports: lilv writes no value for
// a control port holding NaN (JUCE's LV2 hosting hands a NaN parameter value to the port
// as it is), so that port cannot come back, and only the plug-in's own state is compared.
void expectStateRoundTripsExactly (juce::AudioProcessor& plugin, juce::AudioPluginInstance& fresh, bool portsSaved = true)
{
    const auto saved = saveState (plugin);
    ASSERT_GT (saved.getSize(), 0u);
    EXPECT_EQ (saveState (plugin), saved) << "two saves in a row differ";

    restoreState (fresh, saved);
    if (portsSaved)
        EXPECT_EQ (saveState (fresh), saved) << "a restored state saves differently";
    else
    {
        ASSERT_TRUE (lv2PluginState (saved).isNotEmpty()) << "no state of the plug-in's own in " << saved.toString();
        EXPECT_EQ (lv2PluginState (saveState (fresh)), lv2PluginState (saved)) << "a restored state saves differently";
    }
}
} // namespace

TEST_P (HostTorture, EveryRateBlockSizeAndWidthWithAutomationKeepsTheOutputClean)
{
    for (const int channels : { 2, 1 })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        // JUCE's LV2 hosting rebuilds the plug-in and its window at every prepareToPlay, and its
        // XEmbedComponent can crash the host when it deletes a window that was configured
        // shortly before (see HostEditorTest.cpp): the LV2's window stays closed here.
        const auto editor = std::string (GetParam().format) == "LV2" ? nullptr : std::make_unique<ShownEditor> (*plugin);
        ASSERT_TRUE (editor == nullptr || editor->get() != nullptr);
        HostDriver driver (*plugin, static_cast<unsigned> (channels), bundleCode (GetParam()));

        // The counter sees into the bundle: preparing sizes the delay memory.
        {
            const ScopedAllocationCounter counter (bundleCode (GetParam()));
            ASSERT_TRUE (driver.prepare (48000.0, 512, 2));
            EXPECT_GT (counter.allocations(), 0) << "the allocation counter does not reach the plug-in";
        }

        if (! driver.prepare (48000.0, 512, channels))
        {
            // The LV2 bundle declares stereo ports only.
            EXPECT_STREQ (GetParam().format, "LV2") << channels << " channel(s) refused";
            continue;
        }

        // Each setting is prepared on the message thread and played on an audio thread.
        for (const auto& [rate, blockSize] : shuffledHostSettings (static_cast<unsigned> (channels)))
        {
            ASSERT_TRUE (driver.prepare (rate, blockSize, channels));
            playWhileServingMessages ([&, rate = rate] { driver.run (static_cast<int> (rate * secondsPerSetting)); });
        }

        expectCleanRun (driver.report(), GetParam(), std::to_string (channels) + " channel(s)");
        EXPECT_GT (driver.report().calls, 50000) << "the run was shorter than planned";

        auto fresh = load();
        ASSERT_NE (fresh, nullptr);
        expectStateRoundTripsExactly (*plugin, *fresh);
    }
}

TEST_P (HostTorture, ParameterTextConversionsSurviveHostileText)
{
    if (std::string (GetParam().format) == "LV2")
        GTEST_SKIP() << "LV2 has no text conversions: the host formats and parses values itself";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    tortureParameterText (*plugin, 9, 300);

    // Some formats deliver parameter changes with the next block.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    expectStateRoundTripsExactly (*plugin, *fresh);
}

// Whatever normalised value the host applies, the sound plays on cleanly and the state saved
// afterwards restores exactly in a fresh instance.
TEST_P (HostTorture, HostileParameterValuesLeaveAPlayableRestorableSound)
{
    auto plugin = load();
    auto fresh = load();
    ASSERT_TRUE (plugin != nullptr && fresh != nullptr);
    HostDriver driver (*plugin, 17, bundleCode (GetParam()));
    ASSERT_TRUE (driver.prepare (48000.0, 256, 2));
    const ShownEditor editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    juce::AudioBuffer<float> silence (2, 256);
    juce::MidiBuffer midi;

    for (auto* parameter : plugin->getParameters())
    {
        for (const float value : hostileParameterValues())
        {
            parameter->setValueNotifyingHost (value);
            silence.clear();
            playWhileServingMessages ([&] { plugin->processBlock (silence, midi); }); // some formats deliver the value with a block
            SCOPED_TRACE ((parameter->getName (100) + " set to " + juce::String (value)).toStdString());
            expectStateRoundTripsExactly (*plugin, *fresh, std::string (GetParam().format) != "LV2" || ! std::isnan (value));
        }
    }

    playWhileServingMessages ([&] { driver.run (48000); });
    expectCleanRun (driver.report(), GetParam(), "after hostile parameter values");
}

// The host's message thread (this thread) saves and restores its own saves and older sounds
// while the host's audio thread processes with automation. (Damaged states are for
// ProcessorTortureTest and the fuzzers: here the host would parse its own wrapper around the
// state first, and JUCE's LV2 hosting has undefined behaviour in its Turtle parser for some
// damaged text.)
TEST_P (HostTorture, StateTrafficOnTheMessageThreadWhileAudioRuns)
{
    constexpr int rounds = 300;

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    HostDriver driver (*plugin, 33, bundleCode (GetParam()));
    ASSERT_TRUE (driver.prepare (48000.0, 256, 2));
    const ShownEditor editor (*plugin);
    ASSERT_NE (editor.get(), nullptr);
    const std::vector<juce::MemoryBlock> sounds { saveState (*plugin) };

    std::atomic<bool> stop { false };
    std::atomic<long> audioCalls { 0 };
    std::thread audio (
        [&]
        {
            while (! stop.load())
            {
                driver.run (512);
                audioCalls.fetch_add (1);
            }
        });

    std::mt19937 random (3);
    std::vector<juce::MemoryBlock> savedDuringRun;
    for (int round = 0; round < rounds; ++round)
    {
        // Let some audio through between state calls, serving the message queue meanwhile.
        for (const auto target = audioCalls.load() + 1; audioCalls.load() < target;)
        {
            deliverPendingMessages();
            std::this_thread::yield();
        }

        auto state = saveState (*plugin);
        switch (round % 4)
        {
            case 0: restoreState (*plugin, state); break;
            case 1: restoreState (*plugin, sounds.front()); break;
            case 2: restoreState (*plugin, savedDuringRun.empty() ? state : savedDuringRun[random() % savedDuringRun.size()]); break;
            default: savedDuringRun.push_back (std::move (state)); break;
        }
    }

    stop.store (true);
    audio.join();

    expectCleanRun (driver.report(), GetParam(), "while the state changed hands");

    // A state saved while automation runs holds the parameters as they were when it was
    // copied and the selected bank as it was a moment later, so it need not come back byte for
    // byte; what comes back must be a real restore (not the defaults) that then holds still.
    auto fresh = load();
    auto other = load();
    ASSERT_TRUE (fresh != nullptr && other != nullptr);
    const auto defaults = saveState (*fresh);
    for (const auto& state : savedDuringRun)
    {
        restoreState (*fresh, state);
        const auto restored = saveState (*fresh);
        EXPECT_NE (restored, defaults) << "a state saved while audio ran was ignored";
        restoreState (*other, restored);
        EXPECT_EQ (saveState (*other), restored) << "a restored state does not restore exactly";
    }
    expectStateRoundTripsExactly (*plugin, *fresh);
}

INSTANTIATE_TEST_SUITE_P (Bundles, HostTorture, testing::ValuesIn (bundles), bundleName);
