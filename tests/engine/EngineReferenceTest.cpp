// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/HostFloatingPoint.h"
#include "testsupport/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// The block engine must give, bit for bit, what the plain sample-by-sample engine gives: for
// every rate, every way of cutting audio into blocks, settings that change every block, the
// inputs hosts send and hostile input, on both lane paths, in the floating-point environment of
// a host's audio thread and in the default one.
namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

struct Frame
{
    float left;
    float right;
};

// What a host feeds a reverb, scene after scene: music-like bursts in both channels, a source in
// one channel while the other is exactly silent (a mono track panned hard, a dual-mono take with
// one side muted), the same signal in both, isolated impulses in either channel, subnormal
// samples among exact zeros, and silence between them. With `hostile`, now and then a
// non-finite or huge sample.
class TestSignal
{
public:
    explicit TestSignal (unsigned seed) : random (seed) {}

    Frame next (bool hostile)
    {
        const long sceneFrame = frame % sceneLength;
        const auto scene = static_cast<Scene> ((frame / sceneLength) % sceneCount);
        ++frame;

        const float burst = sceneFrame < 3 * sceneLength / 4 ? 0.9f * std::exp (-static_cast<float> (sceneFrame % 9000) / 3000.0f) : 0.0f;
        const float a = burst * unit (random) + 0.01f * unit (random);
        const float b = burst * unit (random) + 0.01f * unit (random);
        const bool impulse = sceneFrame % 2000 == 0;
        const float subnormal = 1.0e-41f * unit (random);

        Frame f {};
        switch (scene)
        {
            case Scene::stereo: f = { a, b }; break;
            case Scene::leftOnly: f = { a, 0.0f }; break;
            case Scene::rightOnly: f = { 0.0f, a }; break;
            case Scene::centred: f = { a, a }; break;
            case Scene::impulses:
                f = impulse ? ((sceneFrame / 2000) % 2 == 0 ? Frame { 1.0f, 0.0f } : Frame { 0.0f, -1.0f }) : Frame { 0.0f, 0.0f };
                break;
            case Scene::subnormals:
                f = random() % 3 == 0 ? Frame { subnormal, random() % 2 == 0 ? 0.0f : -subnormal } : Frame { 0.0f, 0.0f };
                break;
            case Scene::silence:
            case Scene::count: break;
        }

        if (hostile)
        {
            float& sample = random() % 2 == 0 ? f.left : f.right;
            switch (random() % 2000)
            {
                case 0: sample = std::numeric_limits<float>::quiet_NaN(); break;
                case 1: sample = std::numeric_limits<float>::infinity(); break;
                case 2: sample = -1.0e30f; break;
                case 3: sample = 40.0f; break;
                case 4: sample = 1.0e-41f; break; // subnormal
                default: break;
            }
        }
        return f;
    }

    kestrand::Settings randomSettings()
    {
        kestrand::Settings s;
        s.breathing = range (-0.1f, 1.1f);
        s.space = range (-0.1f, 1.1f);
        s.bloom = range (50.0f, 2500.0f);
        s.warmth = range (-0.1f, 1.1f);
        s.mix = range (-0.1f, 1.1f);
        s.sensitivity = range (-60.0f, 0.0f);
        s.bypass = random() % 7 == 0;
        s.output = range (-30.0f, 10.0f);
        return s;
    }

    int blockSize() { return static_cast<int> (random() % 700) + (random() % 5 == 0 ? 0 : 1); }

private:
    enum class Scene
    {
        stereo,
        leftOnly,
        rightOnly,
        centred,
        impulses,
        subnormals,
        silence,
        count
    };
    static constexpr long sceneLength = 12000;
    static constexpr long sceneCount = static_cast<long> (Scene::count);

    float range (float low, float high) { return low + (high - low) * (0.5f + 0.5f * unit (random)); }

    std::mt19937 random;
    std::uniform_real_distribution<float> unit { -1.0f, 1.0f };
    long frame = 0;
};

// How often the settings change: never, before every block, or before one block in fifty
// (so the smoothed controls settle between changes and start moving again).
enum class Changes
{
    never,
    everyBlock,
    nowAndThen
};

// Runs both engines side by side; returns the number of frames compared.
long compare (double rate, double seconds, bool hostile, Changes changes, unsigned seed, bool wideLanes)
{
    kestrand::Engine engine;
    engine.preferWideLanes (wideLanes);
    kestrand::reference::ReferenceEngine reference;
    TestSignal signal (seed);
    const auto first = signal.randomSettings();
    engine.set (first);
    reference.set (first);
    engine.prepare (rate);
    reference.prepare (rate);

    const auto total = static_cast<long> (rate * seconds);
    std::vector<float> left, right, outL, outR;
    long done = 0;
    for (long block = 0; done < total; ++block)
    {
        const int count = static_cast<int> (std::min<long> (signal.blockSize(), total - done));
        if (changes == Changes::everyBlock || (changes == Changes::nowAndThen && block % 50 == 0))
        {
            const auto settings = signal.randomSettings();
            engine.set (settings);
            reference.set (settings);
        }

        left.resize (static_cast<std::size_t> (count));
        right.resize (left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const auto f = signal.next (hostile);
            left[i] = f.left;
            right[i] = f.right;
        }
        outL = left;
        outR = right;
        const auto peaks = engine.process (outL.data(), outR.data(), outL.data(), outR.data(), count);

        float referencePeak = 0.0f, referenceOutput = 0.0f;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const auto expected = reference.tick (left[i], right[i]);
            referencePeak = std::max (referencePeak, reference.meter);
            referenceOutput = std::max ({ referenceOutput, std::abs (expected.left), std::abs (expected.right) });
            if (! sameBits (outL[i], expected.left) || ! sameBits (outR[i], expected.right))
            {
                ADD_FAILURE() << (wideLanes ? "8-lane" : "4-lane") << " output differs at " << rate << " Hz, frame "
                              << done + static_cast<long> (i) << ": " << outL[i] << ", " << outR[i] << " instead of " << expected.left
                              << ", " << expected.right;
                return -1;
            }
        }
        if (! sameBits (peaks.meter, referencePeak) || ! sameBits (peaks.output, referenceOutput)
            || ! sameBits (engine.readings().meter, reference.meter) || ! sameBits (engine.readings().envelope, reference.envelope)
            || ! sameBits (engine.readings().breathingGain, reference.breathingGain))
        {
            ADD_FAILURE() << (wideLanes ? "8-lane" : "4-lane") << " published values differ at " << rate << " Hz after frame "
                          << done + count;
            return -1;
        }
        done += count;
    }
    return done;
}
} // namespace

// Both lane paths (the 4-lane one that every processor runs, and the 8-lane one where this
// processor has it; otherwise the engine falls back and repeats the 4-lane pass), each in both
// floating-point environments.
struct Run
{
    bool wideLanes;
    testsupport::FloatingPoint environment;

    std::string name() const { return (wideLanes ? "EightLanes" : "FourLanes") + testsupport::floatingPointName (environment); }
    friend void PrintTo (const Run& run, std::ostream* out) { *out << run.name(); }
};

class EngineReference : public testing::TestWithParam<Run>
{
protected:
    long compareIn (double rate, double seconds, bool hostile, Changes changes, unsigned seed) const
    {
        const testsupport::ScopedFloatingPoint environment { GetParam().environment };
        return compare (rate, seconds, hostile, changes, seed, GetParam().wideLanes);
    }
};

TEST_P (EngineReference, BlockEngineMatchesThePlainEngineAtEveryRate)
{
    const double rates[] = { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
    unsigned seed = 1;
    for (const double rate : rates)
        ASSERT_GT (compareIn (rate, 12.0, true, Changes::everyBlock, seed++), 0) << rate << " Hz";
}

TEST_P (EngineReference, BlockEngineMatchesThePlainEngineOverMinutes)
{
    ASSERT_GT (compareIn (48000.0, 150.0, false, Changes::never, 42), 0) << "steady settings";
    ASSERT_GT (compareIn (44100.0, 60.0, true, Changes::everyBlock, 43), 0) << "changing settings and hostile input";
    ASSERT_GT (compareIn (96000.0, 60.0, true, Changes::nowAndThen, 44), 0) << "settings that settle, then move";
}

INSTANTIATE_TEST_SUITE_P (Lanes, EngineReference,
                          testing::Values (Run { false, testsupport::FloatingPoint::host }, Run { true, testsupport::FloatingPoint::host },
                                           Run { false, testsupport::FloatingPoint::strict },
                                           Run { true, testsupport::FloatingPoint::strict }),
                          [] (const testing::TestParamInfo<Run>& run) { return run.param.name(); });

TEST (EngineLanes, EightLanesAreChosenWhereTheProcessorHasThem)
{
    kestrand::Engine engine;
    EXPECT_EQ (engine.usesWideLanes(), kestrand::Engine::wideLanesSupported());
    engine.preferWideLanes (false);
    EXPECT_FALSE (engine.usesWideLanes());
    engine.preferWideLanes (true);
    EXPECT_EQ (engine.usesWideLanes(), kestrand::Engine::wideLanesSupported());
}

TEST (EngineLanes, SingleTicksAndBlocksAgree)
{
    for (const auto mode : { testsupport::FloatingPoint::host, testsupport::FloatingPoint::strict })
    {
        const testsupport::ScopedFloatingPoint environment { mode };
        kestrand::Engine blocks, ticks;
        blocks.prepare (48000.0);
        ticks.prepare (48000.0);
        TestSignal signal (9);
        std::vector<float> left (100000), right (100000);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const auto f = signal.next (true);
            left[i] = f.left;
            right[i] = f.right;
        }
        std::vector<float> outL (left), outR (right);
        blocks.process (outL.data(), outR.data(), outL.data(), outR.data(), static_cast<int> (outL.size()));
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const auto out = ticks.tick (left[i], right[i]);
            ASSERT_TRUE (sameBits (out.left, outL[i]) && sameBits (out.right, outR[i]))
                << testsupport::floatingPointName (mode) << ", frame " << i;
        }
    }
}
