// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"
#include "persistence/StoredValue.h"
#include "testsupport/HostDriver.h"
#include "testsupport/HostileParameters.h"
#include "testsupport/MessageQueue.h"
#include "testsupport/PersistenceHarness.h"

#include <thread>

using namespace testsupport;

// The processor driven the way real hosts drive it, with nothing between them: every common
// rate and block size, changes of both in the middle of a stream, short blocks, mono and
// stereo, automation of all nine parameters every 32 samples, hostile parameter texts, and
// state traffic from another thread while audio runs and the editor is open. Whatever comes
// in, the output holds no NaN, infinity or subnormal sample, the audio path never allocates,
// and the state still saves and restores exactly.
namespace
{
constexpr double secondsPerSetting = 0.25;

void expectCleanRun (const HostDriver::Report& report, const std::string& context)
{
    EXPECT_FALSE (report.faults.any()) << context << ": " << report.faults.nonFinite << " non-finite and " << report.faults.subnormal
                                       << " subnormal output samples, the first " << report.faults.firstBad;
    EXPECT_EQ (report.processAllocations, 0) << context << ": processBlock allocated";
    EXPECT_EQ (report.automationAllocations, 0) << context << ": a parameter write allocated";
}

// Saving twice gives the same bytes, and a fresh instance restores them to the same bytes.
void expectStateRoundTripsExactly (KestrandProcessor& processor)
{
    const auto saved = saveState (processor);
    EXPECT_EQ (saveState (processor), saved) << "two saves in a row differ";

    KestrandProcessor fresh;
    restoreState (fresh, saved);
    EXPECT_TRUE (fresh.resetPending.load()) << "the saved state was rejected:\n" << stateXml (processor)->toString();
    EXPECT_EQ (saveState (fresh), saved) << "a restored state saves differently";
}
} // namespace

TEST (ProcessorTorture, EveryRateBlockSizeAndWidthWithAutomationKeepsTheOutputClean)
{
    for (const int channels : { 2, 1 })
    {
        KestrandProcessor processor;
        HostDriver driver (processor, static_cast<unsigned> (channels));

        for (const auto& [rate, blockSize] : shuffledHostSettings (static_cast<unsigned> (channels)))
        {
            ASSERT_TRUE (driver.prepare (rate, blockSize, channels)) << channels << " channel(s) refused";
            driver.run (static_cast<int> (rate * secondsPerSetting));
        }

        const auto& report = driver.report();
        const auto context = std::to_string (channels) + " channel(s)";
        expectCleanRun (report, context);
        EXPECT_GT (report.calls, 100000) << "the run was shorter than planned";
        expectStateRoundTripsExactly (processor);
    }
}

TEST (ProcessorTorture, ParameterTextConversionsSurviveHostileText)
{
    KestrandProcessor processor;
    tortureParameterText (processor, 7, 3000);

    for (const auto& row : kestrand::parameterTable)
        EXPECT_TRUE (kestrand::validValue (row.id, plain (processor, row.id))) << row.id << " holds " << plain (processor, row.id);
    expectStateRoundTripsExactly (processor);
}

// Whatever normalised value a host applies, the parameter keeps a value that a saved state can
// hold, the sound plays on cleanly, and the saved state restores.
TEST (ProcessorTorture, HostileParameterValuesLeaveAPlayableRestorableSound)
{
    KestrandProcessor processor;
    HostDriver driver (processor, 13);
    driver.prepare (48000.0, 256, 2);

    for (auto* parameter : processor.getParameters())
    {
        for (const float value : hostileParameterValues())
        {
            parameter->setValueNotifyingHost (value);
            const auto context = (parameter->getName (100) + " set to " + juce::String (value)).toStdString();

            for (const auto& row : kestrand::parameterTable)
                EXPECT_TRUE (kestrand::validValue (row.id, plain (processor, row.id)))
                    << context << ": " << row.id << " holds " << plain (processor, row.id);

            KestrandProcessor fresh;
            restoreState (fresh, saveState (processor));
            EXPECT_TRUE (fresh.resetPending.load()) << context << ": the saved state was rejected";
        }
    }

    driver.run (48000);
    expectCleanRun (driver.report(), "after hostile parameter values");
}

// A host thread saves and restores (its own saves, older sounds, damaged copies) while the
// audio thread processes with automation and the message thread paints the open editor and
// works its buttons.
TEST (ProcessorTorture, StateTrafficFromAnotherThreadWhileAudioRunsAndTheEditorIsOpen)
{
    constexpr int rounds = 300;
    constexpr int minimumPaints = 12;
    constexpr int stepsPerPaint = 8;

    KestrandProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    HostDriver driver (processor, 21);
    driver.prepare (48000.0, 256, 2);

    // A few different sounds to go back to.
    std::vector<juce::MemoryBlock> sounds;
    for (const int preset : { 3, 11, 17 })
    {
        processor.loadPreset (preset);
        sounds.push_back (saveState (processor));
    }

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

    std::atomic<bool> hostDone { false };
    std::vector<juce::MemoryBlock> savedDuringRun;
    std::thread host (
        [&]
        {
            std::mt19937 random (5);
            for (int round = 0; round < rounds; ++round)
            {
                // Let some audio through between state calls.
                for (const auto target = audioCalls.load() + 1; audioCalls.load() < target && ! stop.load();)
                    std::this_thread::yield();

                auto state = saveState (processor);
                switch (round % 4)
                {
                    case 0: restoreState (processor, state); break;
                    case 1: restoreState (processor, sounds[static_cast<std::size_t> (round) % sounds.size()]); break;
                    case 2:
                    {
                        // A damaged copy: cut short, or one byte changed.
                        auto damaged = state;
                        if (random() % 2 == 0)
                            damaged.setSize (random() % damaged.getSize());
                        else
                            damaged[static_cast<int> (random() % damaged.getSize())] = static_cast<char> (random());
                        restoreState (processor, damaged);
                        break;
                    }
                    default: savedDuringRun.push_back (std::move (state)); break;
                }
            }
            hostDone.store (true);
        });

    juce::Image canvas (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    int paints = 0;
    for (int step = 0; ! hostDone.load() || paints < minimumPaints; ++step)
    {
        deliverPendingMessages();
        if (step % stepsPerPaint == 0)
        {
            juce::Graphics g (canvas);
            editor->paintEntireComponent (g, true);
            ++paints;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

        // What the editor's buttons do.
        if (step % 3 == 0)
            processor.loadPreset (step % 20);
        if (step % 5 == 0)
            processor.selectBank (step % 2);
        if (step % 7 == 0)
            processor.copyToOtherBank();
    }

    host.join();
    stop.store (true);
    audio.join();
    deliverPendingMessages();

    const auto& report = driver.report();
    expectCleanRun (report, "while the state changed hands");
    EXPECT_FALSE (processor.loading.load());

    for (const auto& state : savedDuringRun)
    {
        KestrandProcessor fresh;
        restoreState (fresh, state);
        EXPECT_TRUE (fresh.resetPending.load()) << "a state saved while audio ran does not restore";
    }
    expectStateRoundTripsExactly (processor);
}
