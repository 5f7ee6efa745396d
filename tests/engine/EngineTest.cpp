// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"
#include "testsupport/HostFloatingPointTest.h"
#include "testsupport/ImpulseEchoes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using kestrand::Settings;

// Every engine test runs as a host runs audio: denormals flushed and read as zero.
class Engine : public testsupport::HostFloatingPointTest
{
};

namespace
{
// Applies the settings before prepare, so prepare works from them at the given rate. The engine is
// returned by value, and each test owns its own fresh instance.
kestrand::Engine preparedEngine (double rate, Settings settings = {})
{
    kestrand::Engine engine;
    engine.set (settings);
    engine.prepare (rate);
    return engine;
}

// Collects every line's delay length in index order, so a whole rate case can be checked in one
// vector comparison.
std::vector<std::size_t> lengths (const kestrand::Engine& engine)
{
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < kestrand::network::lineCount; ++i)
        result.push_back (engine.lineLength (i));
    return result;
}

// Settles the engine on a steady input and returns the final breathing gain.
float settleOn (kestrand::Engine& engine, float level, double seconds)
{
    // The tick count is the clamped rate times the duration, truncated. For example, 48000 × 0.05
    // gives 2400 ticks. Both channels get the same constant level throughout.
    const auto samples = static_cast<int> (engine.clampedSampleRate() * seconds);
    for (int i = 0; i < samples; ++i)
        engine.tick (level, level);
    return engine.readings().breathingGain;
}
} // namespace

// Each expected length is odd. At 1000 Hz the lengths equal those at the 8000 Hz floor, because
// the rate is clamped before lengths are derived.
TEST_F (Engine, LineLengthsFollowTheRateAndStayOdd)
{
    struct Case
    {
        double rate;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        { 48000.0, { 1427, 1781, 1973, 2099, 2299, 2559, 2847, 3251 } },
        { 44100.0, { 1311, 1637, 1813, 1927, 2113, 2351, 2615, 2987 } },
        { 1000.0, { 239, 297, 329, 351, 383, 427, 475, 543 } }, // clamped to 8000 Hz
    };
    for (const auto& c : cases)
    {
        const auto engine = preparedEngine (c.rate);
        EXPECT_EQ (lengths (engine), c.expected) << "at " << c.rate << " Hz";
    }

    // The clamp range is 8000 to 384000 Hz. NaN and zero fall to the floor, while infinity and 1e7
    // go to the ceiling.
    EXPECT_EQ (preparedEngine (1.0e7).clampedSampleRate(), 384000.0);
    EXPECT_EQ (preparedEngine (0.0).clampedSampleRate(), 8000.0);
    EXPECT_EQ (preparedEngine (std::numeric_limits<double>::quiet_NaN()).clampedSampleRate(), 8000.0);
    EXPECT_EQ (preparedEngine (std::numeric_limits<double>::infinity()).clampedSampleRate(), 384000.0);
}

TEST_F (Engine, DryMixPassesTheSanitisedInputExactly)
{
    Settings dry;
    dry.mix = 0.0f;
    auto engine = preparedEngine (48000.0, dry);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-16.0f, 16.0f);
    for (int i = 0; i < 10000; ++i)
    {
        const float l = sample (random), r = sample (random);
        const auto out = engine.tick (l, r);
        // Exact equality holds because mix 0 leaves nothing of the wet path. Any finite input
        // within ±16 must come out bit for bit.
        ASSERT_EQ (out.left, l);
        ASSERT_EQ (out.right, r);
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float in;
        float expected;
    };
    // Sanitising maps NaN and ±infinity to 0 and clamps finite values to ±16. For example, 100
    // becomes 16 and -100 becomes -16.
    for (const auto c : { Case { nan, 0.0f }, Case { inf, 0.0f }, Case { -inf, 0.0f }, Case { 100.0f, 16.0f }, Case { -100.0f, -16.0f } })
    {
        const auto out = engine.tick (c.in, c.in);
        EXPECT_EQ (out.left, c.expected) << "input " << c.in;
        EXPECT_EQ (out.right, c.expected) << "input " << c.in;
    }
}

TEST_F (Engine, AnImpulseInEitherChannelAloneReturnsThroughEveryLineItFeeds)
{
    for (const auto& impulse : testsupport::impulseCases())
    {
        Settings wet;
        wet.mix = 1.0f;
        wet.breathing = 0.0f;
        // Two identical engines run side by side, one driven per sample and one per block, so both
        // paths must yield the same echoes. Breathing 0 keeps the detector from scaling the wet
        // signal.
        auto ticked = preparedEngine (48000.0, wet);
        auto blocks = preparedEngine (48000.0, wet);

        // The buffers span silentUntil frames, and only frame 0 carries the impulse.
        const auto frames = static_cast<std::size_t> (impulse.silentUntil);
        std::vector<float> tickedLeft, tickedRight, left (frames, 0.0f), right (frames, 0.0f);
        left[0] = impulse.left;
        right[0] = impulse.right;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto out = ticked.tick (left[i], right[i]);
            tickedLeft.push_back (out.left);
            tickedRight.push_back (out.right);
        }
        // Processing runs in place on the input buffers, so after this call left and right hold
        // the block output that the process check reads.
        blocks.process (left.data(), right.data(), left.data(), right.data(), impulse.silentUntil);

        testsupport::expectEchoes (impulse, tickedLeft.data(), tickedRight.data(), "tick");
        testsupport::expectEchoes (impulse, left.data(), right.data(), "process");
    }
}

TEST_F (Engine, DecayFollowsSpaceForEveryLine)
{
    struct Case
    {
        float space;
        double seconds;
    };
    // The reverberation time is 0.6 + 9.4·space² seconds. Space 0 gives 0.6 s, space 1 gives 10 s,
    // and space 0.55 gives 0.6 + 9.4·0.3025 = 3.4435 s.
    for (const auto c : { Case { 0.0f, 0.6 }, Case { 0.55f, 0.6 + 9.4 * 0.3025 }, Case { 1.0f, 10.0 } })
    {
        Settings s;
        s.space = c.space;
        const auto engine = preparedEngine (48000.0, s);
        for (std::size_t i = 0; i < kestrand::network::lineCount; ++i)
        {
            // Every line loses 60 dB over the reverberation time, whatever its length.
            const double passes = 48000.0 * c.seconds / static_cast<double> (engine.lineLength (i));
            // The number of passes is the samples in the reverberation time divided by this line's
            // length. Raising the per-pass gain to that many passes must reach 0.001, which is −60
            // dB.
            EXPECT_NEAR (std::pow (static_cast<double> (engine.targets().decayGain[i]), passes), 0.001, 1.0e-5) << "space " << c.space;
        }
    }
    // A gain of 0.9421 over 48000·3.4435/1427 ≈ 115.8 passes also lands near 0.001. The default
    // engine's first line therefore matches the space 0.55 case.
    EXPECT_NEAR (preparedEngine (48000.0).targets().decayGain[0], 0.9421f, 1.0e-4f);
}

TEST_F (Engine, DampingCutoffFollowsWarmthAndTheRate)
{
    // This is the coefficient of a one-pole lowpass at the cutoff: 1 − exp(−2π·fc/fs).
    const auto expected = [] (double cutoff, double rate) { return static_cast<float> (1.0 - std::exp (-2.0 * M_PI * cutoff / rate)); };
    Settings bright;
    bright.warmth = 0.0f;
    Settings dark;
    dark.warmth = 1.0f;

    EXPECT_FLOAT_EQ (preparedEngine (48000.0, bright).targets().damping, expected (12000.0, 48000.0));
    EXPECT_FLOAT_EQ (preparedEngine (48000.0, dark).targets().damping, expected (1200.0, 48000.0));
    // At 8000 Hz the bright cutoff is 3200 Hz, which is 0.4 of the rate, rather than the 12000 Hz
    // used at 48000 Hz.
    EXPECT_FLOAT_EQ (preparedEngine (8000.0, bright).targets().damping, expected (3200.0, 8000.0));
}

TEST_F (Engine, OutputTrimTargets)
{
    struct Case
    {
        float outputDb;
        bool bypass;
        double expected;
        double tolerance;
    };
    // Trim converts decibels to gain as 10^(dB/20). For example, −24 dB gives 0.0631 and +6 dB
    // gives 1.9953. A trim of 0.000005 dB must give exactly 1, and bypass forces unity whatever
    // the trim.
    const Case cases[] = {
        { 0.000005f, false, 1.0, 0.0 },  { 0.0f, false, 1.0, 0.0 },  { -24.0f, false, 0.0631, 1.0e-4 },
        { 6.0f, false, 1.9953, 1.0e-4 }, { -24.0f, true, 1.0, 0.0 }, { 40.0f, false, 1.9953, 1.0e-4 }, // clamped to +6 dB
    };
    for (const auto& c : cases)
    {
        Settings s;
        s.output = c.outputDb;
        s.bypass = c.bypass;
        // Prepare is not called here: set alone must already compute the output gain target.
        kestrand::Engine engine;
        engine.set (s);
        EXPECT_NEAR (engine.targets().outputGain, c.expected, c.tolerance) << c.outputDb << " dB, bypass " << c.bypass;
    }
}

TEST_F (Engine, SettingsAreClampedNeverRejected)
{
    Settings wild;
    wild.breathing = 2.0f;
    wild.space = -1.0f;
    wild.bloom = 10.0f;
    wild.warmth = std::numeric_limits<float>::quiet_NaN();
    wild.mix = std::numeric_limits<float>::infinity();
    wild.sensitivity = -100.0f;
    wild.output = 100.0f;

    kestrand::Engine engine;
    engine.set (wild);
    // Breathing is capped at 1 and space floored at 0. A bloom of 10 is raised to 80, NaN warmth
    // becomes 0, and infinite mix becomes 1.
    EXPECT_EQ (engine.clampedSettings().breathing, 1.0f);
    EXPECT_EQ (engine.clampedSettings().space, 0.0f);
    EXPECT_EQ (engine.clampedSettings().bloom, 80.0f);
    EXPECT_EQ (engine.clampedSettings().warmth, 0.0f);
    EXPECT_EQ (engine.clampedSettings().mix, 1.0f);
    EXPECT_EQ (engine.clampedSettings().sensitivity, -54.0f);
    EXPECT_EQ (engine.clampedSettings().output, 6.0f);
    // The threshold is the clamped sensitivity as linear gain: 10^(−54/20) ≈ 0.0020.
    EXPECT_NEAR (engine.targets().threshold, 0.0020f, 1.0e-4f);

    Settings loud;
    loud.sensitivity = -6.0f;
    engine.set (loud);
    // −6 dB gives 10^(−6/20) ≈ 0.501. A later set recomputes the threshold from the new
    // sensitivity.
    EXPECT_NEAR (engine.targets().threshold, 0.501f, 1.0e-3f);
}

TEST_F (Engine, NonFiniteAndHugeInputsActLikeTheirSanitisedValues)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    // Each hostile input is paired with its sanitised value in a twin engine. Outputs and the
    // final envelope must match exactly, so sanitising must happen before any state is touched.
    auto hostile = preparedEngine (48000.0);
    auto clean = preparedEngine (48000.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (int i = 0; i < 48000; ++i)
    {
        float l = sample (random), r = sample (random);
        float cleanL = l, cleanR = r;
        // One sample in every 97 injects a NaN, a negative infinity, or an oversized value,
        // alternating channels.
        switch (i % 97)
        {
            case 0:
                l = nan;
                cleanL = 0.0f;
                break;
            case 1:
                r = -inf;
                cleanR = 0.0f;
                break;
            case 2:
                l = 100.0f;
                cleanL = 16.0f;
                break;
            case 3:
                r = -1.0e30f;
                cleanR = -16.0f;
                break;
            default: break;
        }
        const auto a = hostile.tick (l, r);
        const auto b = clean.tick (cleanL, cleanR);
        ASSERT_EQ (a.left, b.left) << "sample " << i;
        ASSERT_EQ (a.right, b.right) << "sample " << i;
        ASSERT_TRUE (std::isfinite (a.left) && std::isfinite (a.right));
    }
    EXPECT_EQ (hostile.readings().envelope, clean.readings().envelope);
}

TEST_F (Engine, BreathingZeroNeverTouchesTheWetSignal)
{
    Settings s;
    s.breathing = 0.0f;
    auto engine = preparedEngine (48000.0, s);
    for (int i = 0; i < 48000; ++i)
    {
        // The left channel is a square wave that keeps the detector moving. Even so, breathing 0
        // must hold the gain at exactly 1 on every sample.
        engine.tick (i % 100 < 50 ? 0.9f : 0.0f, 0.5f);
        ASSERT_EQ (engine.readings().breathingGain, 1.0f);
    }
}

TEST_F (Engine, BreathingSettlesWhereTheDetectorSaysSo)
{
    Settings s;
    s.breathing = 1.0f;
    auto atThreshold = preparedEngine (48000.0, s);
    // A steady level equal to the threshold: envelope and threshold meet halfway up the curve.
    EXPECT_NEAR (settleOn (atThreshold, atThreshold.targets().threshold, 2.0), 1.0f - 0.937f / 2.0f, 1.0e-3f);

    auto loud = preparedEngine (48000.0, s);
    // A 16 input is far above the threshold, so the full depth applies and the gain settles at 1 −
    // 0.937 = 0.063.
    EXPECT_NEAR (settleOn (loud, 16.0f, 2.0), 0.063f, 2.0e-3f);
}

TEST_F (Engine, RetreatsQuicklyAndBloomsBackWithTheBloomTime)
{
    // The lambda plays level 1 for 50 ms, records the gain reached, then rests on silence and
    // returns the gain at the end of the rest.
    const auto playThenRest = [] (float bloomMs, double restSeconds, float* afterPlaying)
    {
        Settings s;
        s.breathing = 1.0f;
        s.bloom = bloomMs;
        auto engine = preparedEngine (48000.0, s);
        *afterPlaying = settleOn (engine, 1.0f, 0.05);
        return settleOn (engine, 0.0f, restSeconds);
    };

    // The retreat is the same whatever the bloom time, and deep within a few duck time constants.
    float fastRetreat = 0.0f, slowRetreat = 0.0f;
    const float fastReturn = playThenRest (80.0f, 1.0, &fastRetreat);
    const float slowReturn = playThenRest (2400.0f, 1.0, &slowRetreat);
    // Exact equality holds because the bloom setting must play no part while the gain is falling.
    EXPECT_EQ (fastRetreat, slowRetreat);
    EXPECT_LT (fastRetreat, 0.1f);
    EXPECT_GT (fastReturn, 0.99f) << "an 80 ms bloom is fully back a second after the playing stops";
    EXPECT_LT (slowReturn, 0.5f) << "a 2400 ms bloom is still on its way back";

    // Once the envelope has died away (80 ms release), the gain covers about 63 % of the way
    // back in one bloom time constant.
    for (const float bloomMs : { 700.0f, 2400.0f })
    {
        Settings s;
        s.breathing = 1.0f;
        s.bloom = bloomMs;
        auto engine = preparedEngine (48000.0, s);
        settleOn (engine, 1.0f, 0.05);
        // The 0.8 s of rest lets the envelope die away first, so that the following span measures
        // only the bloom's own recovery.
        const float start = settleOn (engine, 0.0f, 0.8);
        const float later = settleOn (engine, 0.0f, bloomMs / 1000.0);
        // After one time constant an exponential recovery covers 1 − e⁻¹ ≈ 0.632 of the remaining
        // distance to 1.
        EXPECT_NEAR ((later - start) / (1.0f - start), 0.632f, 0.02f) << "bloom " << bloomMs << " ms";
    }
}

TEST_F (Engine, BypassFadesToTheInputAtUnityWhileTheNetworkRuns)
{
    Settings s;
    s.output = -24.0f;
    s.mix = 0.8f;
    // The −24 dB trim and 0.8 mix are set so that unity output under bypass proves that bypass
    // overrides both.
    auto engine = preparedEngine (48000.0, s);
    settleOn (engine, 0.5f, 0.2);

    s.bypass = true;
    engine.set (s);
    kestrand::Engine::Frame out {};
    // One second of ticks lets the bypass fade finish before the output is compared with the
    // input.
    for (int i = 0; i < 48000; ++i)
        out = engine.tick (0.25f, -0.25f);
    EXPECT_NEAR (out.left, 0.25f, 1.0e-5f);
    EXPECT_NEAR (out.right, -0.25f, 1.0e-5f);

    // The network kept running: releasing bypass brings a live tail back.
    s.bypass = false;
    engine.set (s);
    for (int i = 0; i < 4800; ++i)
        out = engine.tick (0.0f, 0.0f);
    // The meter must read above zero after 0.1 s of silent input. It can only do so if the network
    // kept its tail during bypass.
    EXPECT_GT (engine.readings().meter, 0.0f);
}

TEST_F (Engine, TailsEndInExactZerosNotDenormals)
{
    Settings s;
    // Space 0 gives the shortest 0.6 s decay, so 60 s of silence is far more than the tail needs
    // to reach zero.
    s.space = 0.0f;
    s.mix = 1.0f;
    auto engine = preparedEngine (48000.0, s);
    engine.tick (1.0f, 1.0f);
    for (int i = 0; i < 48000 * 60; ++i)
    {
        const auto out = engine.tick (0.0f, 0.0f);
        ASSERT_NE (std::fpclassify (out.left), FP_SUBNORMAL);
        ASSERT_NE (std::fpclassify (out.right), FP_SUBNORMAL);
    }
    for (std::size_t i = 0; i < kestrand::network::lineCount; ++i)
        EXPECT_EQ (engine.filterStates()[i], 0.0f);
}

TEST_F (Engine, ResetSilencesTheNetworkAndJumpsToTargets)
{
    Settings s;
    s.mix = 0.5f;
    auto engine = preparedEngine (48000.0, s);
    settleOn (engine, 1.0f, 0.5);

    s.mix = 0.25f;
    s.output = -6.0f;
    engine.set (s);
    // Reset after set clears the envelope and breathing and snaps the smoothed mix and trim
    // straight to their new targets, without gliding toward them.
    engine.reset();
    EXPECT_EQ (engine.readings().envelope, 0.0f);
    EXPECT_EQ (engine.readings().breathingGain, 1.0f);
    EXPECT_EQ (engine.smoothedValues().wetMix, 0.25f);
    EXPECT_EQ (engine.smoothedValues().outputGain, engine.targets().outputGain);

    // Dry signal only until the first injected samples come back out of the shortest line.
    const auto gain = static_cast<float> (engine.smoothedValues().outputGain);
    // 1427 is the shortest line at 48000 Hz. Until then the output is dry only: input 0.5 × (1 −
    // mix 0.25) × trim gain.
    for (int i = 0; i < 1427; ++i)
    {
        const auto out = engine.tick (0.5f, 0.5f);
        ASSERT_FLOAT_EQ (out.left, gain * 0.5f * 0.75f) << "sample " << i;
    }
    // On the next tick the first injected samples leave the shortest line, and the output departs
    // from the dry-only value.
    EXPECT_GT (std::abs (engine.tick (0.5f, 0.5f).left - gain * 0.5f * 0.75f), 1.0e-4f);
}
