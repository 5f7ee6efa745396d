// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/HostFloatingPointTest.h"
#include "testsupport/ImpulseEchoes.h"
#include "testsupport/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

using testsupport::fill;
using testsupport::plain;
using testsupport::run;
using testsupport::setPlain;

namespace
{
// The processors and the reference engine are prepared at this one rate, which lets their outputs
// be compared sample for sample.
constexpr double rate = 48000.0;
// At 512 samples a block lasts about 10.7 ms at 48 kHz, so 40 blocks cover about 0.43 s.
constexpr int blockSize = 512;

// The channel number scales the frequency, so the two channels differ, and i % 13 adds a repeating
// phase step; for example, channel 1 at i = 1 gives 0.8 * sin(0.74 + 0.11), about 0.60.
float noise (int channel, int i)
{
    // Deterministic, varied test signal within +-0.8.
    return 0.8f * std::sin (0.37f * static_cast<float> (i * (channel + 1)) + 0.11f * static_cast<float> (i % 13));
}

// This is the largest absolute sample of one channel over the whole buffer, so a result of exactly
// zero means the channel is completely silent.
float peakOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}
} // namespace

// The processor sets the host's floating-point environment for each block itself; the tests'
// own arithmetic around it (the reference engine included) runs in it too.
class ProcessBlock : public testsupport::HostFloatingPointTest
{
};

// These are the fixed answers a host asks for: no MIDI in or out, a 35 second tail, one program
// with an empty name, one bus named "Input" and one named "Output", and single precision only.
TEST_F (ProcessBlock, IdentityTowardsTheHost)
{
    KestrandProcessor processor;
    EXPECT_EQ (processor.getName(), "Kestrand");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 35.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

// Only equal mono-to-mono or stereo-to-stereo layouts may pass; a width change, a disabled input,
// or more than two channels must be refused.
TEST_F (ProcessBlock, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    // Each case holds one input set, one output set and whether the pair must be accepted.
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    KestrandProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The streamed descriptions name the pair that gave the wrong answer.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// At 15 times the noise the input reaches about ±12, far above full scale, so exact equality shows
// that a mix of 0 passes even clipping input through unchanged, with no trim or limiting on the
// dry path. Because the mix is set before prepareToPlay, the check holds from the first sample,
// with no ramp to wait out.
TEST_F (ProcessBlock, DryMixReturnsTheInputSampleForSample)
{
    KestrandProcessor processor;
    setPlain (processor, "mix", 0.0f);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 20; ++b)
    {
        // Offsetting i by b * blockSize makes each block continue the signal instead of repeating
        // it.
        fill (buffer, [b] (int c, int i) { return 15.0f * noise (c, i + b * blockSize); });
        // The input is copied before processBlock overwrites the buffer in place.
        const juce::AudioBuffer<float> input (buffer);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
    }
}

// A one-channel buffer must carry the average of the engine's left and right outputs when the
// single input sample feeds both engine inputs; the expected values come from an independent
// engine.
TEST_F (ProcessBlock, MonoBufferCarriesTheAverageOfBothEngineOutputs)
{
    KestrandProcessor processor;
    setPlain (processor, "mix", 1.0f);
    setPlain (processor, "space", 0.9f);
    processor.prepareToPlay (rate, blockSize);

    // This reference engine gets the same settings and rate as the processor, and its output must
    // match the processor's bit for bit.
    kestrand::Engine reference;
    reference.set (processor.settings());
    reference.prepare (rate);

    juce::AudioBuffer<float> buffer (1, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 40; ++b)
    {
        // Five blocks of noise are followed by 35 silent blocks, so the reverb tail is compared as
        // well.
        fill (buffer, [b] (int c, int i) { return b < 5 ? noise (c, i) : 0.0f; });
        const juce::AudioBuffer<float> input (buffer);
        processor.processBlock (buffer, midi);

        // The reference takes the processor's settings again before each block, so both use the
        // same values for that block.
        reference.set (processor.settings());
        float peak = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const float in = input.getSample (0, i);
            const auto out = reference.tick (in, in);
            // For example, a left output of 0.2 and a right output of 0.4 give 0.3.
            const float expected = 0.5f * (out.left + out.right);
            // Exact float equality needs the same arithmetic in the same order under the same
            // floating-point mode, which the fixture provides.
            ASSERT_EQ (buffer.getSample (0, i), expected) << "block " << b << " sample " << i;
            peak = std::max (peak, std::abs (expected));
        }
        // The published peak is the peak of what was written, never of an unwritten channel.
        ASSERT_EQ (processor.outputPeak.load(), peak) << "block " << b;
    }
}

TEST_F (ProcessBlock, AnImpulseInOneChannelAloneGetsItsEchoesInBlocksOfAnySize)
{
    // Each impulse case is run at every block size, including 1 and 3, and each size gets a fresh
    // processor prepared for that size.
    for (const auto& impulse : testsupport::impulseCases())
        for (const int size : { 1, 3, 64, 512, 4096 })
        {
            KestrandProcessor processor;
            setPlain (processor, "mix", 1.0f);
            setPlain (processor, "breathing", 0.0f);
            processor.prepareToPlay (rate, size);

            // The whole run is processed up to the sample from which the case expects silence.
            const int frames = impulse.silentUntil;
            juce::AudioBuffer<float> audio (2, frames);
            audio.clear();
            audio.setSample (0, 0, impulse.left);
            audio.setSample (1, 0, impulse.right);
            juce::MidiBuffer midi;
            // The last block may be shorter; for example, 1000 frames in blocks of 64 give 15 full
            // blocks and one of 40.
            for (int start = 0; start < frames; start += size)
            {
                // This constructor refers to the long buffer's channel data from start onward
                // without copying, so processing in place writes straight into audio.
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (size, frames - start));
                processor.processBlock (block, midi);
            }
            // The echoes are checked across the joined output of all the blocks, so a block
            // boundary that drops or shifts a sample shows up here.
            testsupport::expectEchoes (impulse, audio.getReadPointer (0), audio.getReadPointer (1), "blocks of " + std::to_string (size));
        }
}

// Whether or not the host's thread flushes denormals, the blocks give the same output bits (even
// for an input of subnormals) and leave the thread's own setting as it was after every block.
TEST (ProcessBlockEnvironment, TheHostsSettingChangesNoOutputAndIsLeftAsItWas)
{
    using testsupport::FloatingPoint;
    if (! testsupport::ScopedFloatingPoint::available())
        GTEST_SKIP() << "this processor has no flushing mode";

    std::vector<std::vector<float>> outputs;
    // In host mode the thread flushes denormals and in strict mode it does not, as the check below
    // confirms.
    for (const auto mode : { FloatingPoint::host, FloatingPoint::strict })
    {
        const testsupport::ScopedFloatingPoint environment { mode };
        const bool hostFlushes = juce::FloatVectorOperations::areDenormalsDisabled();
        // This confirms the mode took effect before anything is measured.
        EXPECT_EQ (hostFlushes, mode == FloatingPoint::host);

        // A fresh processor per mode lets both runs start from the same state.
        KestrandProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        auto& output = outputs.emplace_back();
        for (int b = 0; b < 8; ++b)
        {
            // Noise, then subnormals from the fourth block on.
            fill (buffer, [b] (int c, int i) { return b < 3 ? noise (c, i) : 3.0e-39f * noise (c, i); });
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), hostFlushes) << testsupport::floatingPointName (mode);
            // Channel 0 and then channel 1 of each block are appended, giving 8 × 2 × 512 = 8192
            // floats per mode.
            for (int c = 0; c < 2; ++c)
                output.insert (output.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        }
    }
    // memcmp compares raw bits, so it also catches differences that float equality ignores, such
    // as +0 against -0.
    EXPECT_TRUE (std::memcmp (outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof (float)) == 0);
}

TEST_F (ProcessBlock, ChannelsBeyondTheSecondComeOutSilent)
{
    KestrandProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (4, blockSize);
    // Noise goes into all four channels, so silence in channels 2 and 3 can only come from the
    // processor clearing them.
    run (processor, buffer, 4, [] (int c, int i) { return noise (c, i); });
    EXPECT_GT (peakOf (buffer, 0), 0.0f);
    EXPECT_GT (peakOf (buffer, 1), 0.0f);
    EXPECT_EQ (peakOf (buffer, 2), 0.0f);
    EXPECT_EQ (peakOf (buffer, 3), 0.0f);
}

TEST_F (ProcessBlock, HostBypassFadesToUnityInputAndBack)
{
    KestrandProcessor processor;
    setPlain (processor, "output", -24.0f);
    setPlain (processor, "mix", 0.7f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto steady = [] (int, int) { return 0.25f; };

    run (processor, buffer, 20, steady);
    // At -24 dB the dry part alone is 0.25 × 0.063, about 0.016, so a peak under 0.1 shows the
    // trim is in effect.
    EXPECT_LT (peakOf (buffer, 0), 0.1f) << "the trim applies before bypass";

    // The trailing true runs the blocks as host-bypassed; 200 blocks of 512 samples are about 2.1
    // s at 48 kHz, long enough for the fade to reach unity.
    run (processor, buffer, 200, steady, true);
    EXPECT_NEAR (buffer.getSample (0, blockSize - 1), 0.25f, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1), 0.25f, 1.0e-5f);
    EXPECT_EQ (plain (processor, "bypass"), 0.0f) << "the host's bypass is never written into the parameter";

    run (processor, buffer, 200, steady);
    EXPECT_LT (peakOf (buffer, 0), 0.1f) << "trim and wet signal come back after the host's bypass";
}

TEST_F (ProcessBlock, WhileLoadingTheBlockKeepsItsPreviousSettings)
{
    // Bank b holds a loud, fully wet sound; the live sound is dry. A block that the audio thread
    // runs in the middle of the bank switch, right after the mix is written, must still play the
    // dry sound.
    KestrandProcessor processor;
    setPlain (processor, "mix", 1.0f);
    setPlain (processor, "output", -24.0f);
    // The loud, fully wet sound is copied into the other bank before the live sound is set back to
    // dry at 0 dB.
    processor.copyToOtherBank();
    setPlain (processor, "mix", 0.0f);
    setPlain (processor, "output", 0.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto steady = [] (int, int) { return 0.5f; };
    // Two blocks establish the dry output of exactly 0.5.
    run (processor, buffer, 2, steady);

    // This listener is called from inside selectBank as soon as the mix is written; it records the
    // loading flag and runs blocks at that moment, the way an audio callback could land in the
    // middle of the switch.
    struct BlockDuringTheSwitch final : public juce::AudioProcessorValueTreeState::Listener
    {
        BlockDuringTheSwitch (KestrandProcessor& p, juce::AudioBuffer<float>& b) : processor (p), buffer (b) {}
        void parameterChanged (const juce::String&, float) override
        {
            wasLoading = processor.loading.load();
            run (processor, buffer, 10, [] (int, int) { return 0.5f; });
        }
        KestrandProcessor& processor;
        juce::AudioBuffer<float>& buffer;
        // The flag starts false, so a listener that is never called fails the check below.
        bool wasLoading = false;
    } duringTheSwitch { processor, buffer };

    // The listener is attached only around the switch, so the later blocks run without it.
    processor.parameters.addParameterListener ("mix", &duringTheSwitch);
    processor.selectBank (1);
    processor.parameters.removeParameterListener ("mix", &duringTheSwitch);
    EXPECT_TRUE (duringTheSwitch.wasLoading);
    // A result of exactly 0.5 means the dry sound at unity was still in use, even though the mix
    // already held 1.
    EXPECT_EQ (buffer.getSample (0, blockSize - 1), 0.5f) << "a half-written sound must not be heard";
    EXPECT_FALSE (processor.loading.load());

    run (processor, buffer, 40, steady);
    EXPECT_NE (buffer.getSample (0, blockSize - 1), 0.5f) << "the new sound plays once it is complete";
}

TEST_F (ProcessBlock, ARestoredStateOrAnActivationStartsTheNextBlockFromSilentLines)
{
    KestrandProcessor processor;
    setPlain (processor, "mix", 1.0f);
    setPlain (processor, "space", 1.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // Twenty blocks of noise fill the reverb's lines before the earlier state is restored.
    run (processor, buffer, 20, [] (int c, int i) { return noise (c, i); });

    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_TRUE (processor.resetPending.load());
    // The first block after the restore gets silence, so any output would be old tail; the block
    // must also clear the pending flag.
    run (processor, buffer, 1, [] (int, int) { return 0.0f; });
    EXPECT_EQ (peakOf (buffer, 0), 0.0f);
    EXPECT_EQ (peakOf (buffer, 1), 0.0f);
    EXPECT_FALSE (processor.resetPending.load());

    // A host's activation (LV2) does the same without a state.
    run (processor, buffer, 20, [] (int c, int i) { return noise (c, i); });
    processor.startFromSilence();
    run (processor, buffer, 1, [] (int, int) { return 0.0f; });
    EXPECT_EQ (peakOf (buffer, 0), 0.0f);
    EXPECT_EQ (peakOf (buffer, 1), 0.0f);
}

// Only the processor writes its shared flags; the editor, hosts and tests read them.
template <typename Flag, typename = void>
struct Writable : std::false_type
{
};
// This specialization applies only when store can be called on Flag with a braced default value,
// so a flag without a reachable store falls back to false.
template <typename Flag>
struct Writable<Flag, std::void_t<decltype (std::declval<Flag>().store ({}))>> : std::true_type
{
};
// decltype with double parentheses gives the member's type as an lvalue reference with any const
// kept, so the check sees exactly what code outside the processor can reach.
static_assert (! Writable<decltype ((std::declval<KestrandProcessor&>().loading))>::value);
static_assert (! Writable<decltype ((std::declval<KestrandProcessor&>().resetPending))>::value);
static_assert (! Writable<decltype ((std::declval<KestrandProcessor&>().selectedBank))>::value);
// This positive case keeps the trait from passing simply because it can never be true.
static_assert (Writable<std::atomic<bool>&>::value, "the check itself must see a writable flag");

TEST_F (ProcessBlock, EachOfflineRenderStartsFromSilenceAndKeepsItsOwnTail)
{
    KestrandProcessor processor;
    setPlain (processor, "mix", 1.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto sound = [] (int c, int i) { return noise (c, i); };
    const auto silence = [] (int, int) { return 0.0f; };

    for (int render = 0; render < 2; ++render)
    {
        run (processor, buffer, 20, sound);
        // Switching to offline must drop the tail of the realtime playing before it.
        processor.setNonRealtime (true);
        run (processor, buffer, 1, silence);
        EXPECT_EQ (peakOf (buffer, 0) + peakOf (buffer, 1), 0.0f)
            << "render " << render << " starts with the tail of what played before it";

        // Within the render the reverb rings on as usual.
        run (processor, buffer, 20, sound);
        run (processor, buffer, 1, silence);
        EXPECT_GT (peakOf (buffer, 0), 1.0e-3f) << "render " << render << " lost its own tail";
        // Calling setNonRealtime(true) again while already offline must not count as a new render.
        processor.setNonRealtime (true);
        run (processor, buffer, 1, silence);
        EXPECT_GT (peakOf (buffer, 0), 1.0e-3f) << "staying offline must not silence the render";

        // Going back to realtime lets the next round switch to offline again.
        processor.setNonRealtime (false);
    }
}

TEST_F (ProcessBlock, PublishesActivityValues)
{
    KestrandProcessor processor;
    setPlain (processor, "space", 0.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // The alternating ±3 input is far above full scale; the published peak, input level and
    // breathing gain must show it without clamping.
    run (processor, buffer, 10, [] (int, int i) { return i % 2 == 0 ? 3.0f : -3.0f; });
    EXPECT_GT (processor.outputPeak.load(), 1.0f) << "clipping output must show above full scale";
    EXPECT_GT (processor.inputLevel.load(), 1.0f);
    EXPECT_LT (processor.breathingGain.load(), 0.5f);
    EXPECT_GT (processor.wetLevel.load(), 0.0f);

    // A thousand silent blocks are 512000 samples, about 10.7 s at 48 kHz; by then the peak and
    // wet level must read exactly zero and the breathing gain must be back near 1.
    run (processor, buffer, 1000, [] (int, int) { return 0.0f; });
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.wetLevel.load(), 0.0f);
    EXPECT_GT (processor.breathingGain.load(), 0.99f);
}

TEST_F (ProcessBlock, EmptyBuffersPublishAsDefined)
{
    KestrandProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    run (processor, buffer, 4, [] (int c, int i) { return noise (c, i); });
    // These values are read from the atomics through their implicit conversion right after four
    // blocks of noise.
    const float gain = processor.breathingGain, input = processor.inputLevel, peak = processor.outputPeak, wet = processor.wetLevel;

    juce::AudioBuffer<float> noChannels (0, blockSize);
    juce::MidiBuffer midi;
    // A buffer with no channels must leave all four published values as they were.
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.breathingGain.load(), gain);
    EXPECT_EQ (processor.inputLevel.load(), input);
    EXPECT_EQ (processor.outputPeak.load(), peak);
    EXPECT_EQ (processor.wetLevel.load(), wet);

    juce::AudioBuffer<float> noSamples (2, 0);
    // A buffer with no samples keeps the gain and the input level but publishes a peak and wet
    // level of zero.
    processor.processBlock (noSamples, midi);
    EXPECT_EQ (processor.breathingGain.load(), gain);
    EXPECT_EQ (processor.inputLevel.load(), input);
    EXPECT_EQ (processor.outputPeak.load(), 0.0f);
    EXPECT_EQ (processor.wetLevel.load(), 0.0f);
}

TEST_F (ProcessBlock, MidiNeverLeavesThePlugin)
{
    KestrandProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    processor.processBlock (buffer, midi);
    // Incoming MIDI events are removed, not passed on, which matches producesMidi being false.
    EXPECT_TRUE (midi.isEmpty());
}

// Without prepareToPlay, the processor must return its input exactly.
TEST_F (ProcessBlock, UnpreparedProcessorPassesAudioThrough)
{
    KestrandProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    fill (buffer, [] (int c, int i) { return noise (c, i); });
    const juce::AudioBuffer<float> input (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
}
