// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The limit: the loop-carried arithmetic of Kestrand's sound and nothing else. Each frame
// depends on the frame before through three chains: the eight lines' damping filters (one
// 8-lane vector, each lane flushed to zero below 1e-20), the detector's envelope and the
// breathing gain that follows it. They are fed as the engine feeds them (each frame's eight
// delay outputs and its louder input, read from memory) and drained as the engine drains them
// (each frame's filter outputs and breathing gain, written to memory), with the engine's own
// coefficients at the default settings, each chain in the fastest form that gives the engine's
// bits. No engine can run a frame faster than these chains take; everything else it does is
// work that can run beside them. Shared by kestrand-bench and kestrand-host-bench.
namespace kestrand::benchmarks
{
class RecurrenceLimit
{
public:
    // The chains over `frames` frames of noise at `sampleRate`, run again from where they stand
    // by every call of run().
    RecurrenceLimit (double sampleRate, std::size_t frames) :
        delayed (frames), peaks (frames), filtered (frames), breathing (frames), wide (Engine::wideLanesSupported())
    {
        Engine engine;
        engine.prepare (sampleRate);
        const Settings defaults;
        chains = { .lowpass = Lanes {},
                   .envelope = 0.0f,
                   .breathingGain = 1.0f,
                   .damping = engine.targets().damping,
                   .attack = smoothingCoefficient (sampleRate, network::attackSeconds),
                   .release = smoothingCoefficient (sampleRate, network::releaseSeconds),
                   .duck = smoothingCoefficient (sampleRate, network::duckSeconds),
                   .bloom = smoothingCoefficient (sampleRate, static_cast<double> (defaults.bloom) / 1000.0),
                   .depth = network::breathingDepth * defaults.breathing,
                   .threshold = engine.targets().threshold };

        // Noise at the level of the benchmarks' input, and delay outputs a tenth of it.
        std::mt19937 random (5);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        for (std::size_t t = 0; t < frames; ++t)
        {
            for (auto& value : delayed[t])
                value = 0.1f * sample (random);
            peaks[t] = std::max (std::abs (sample (random)), std::abs (sample (random)));
        }
    }

    void run() noexcept
    {
#if KESTRAND_WIDE_LANES
        if (wide)
            return runWide (chains, *this);
#endif
        runPlain (chains, *this);
    }

    std::size_t frames() const noexcept
    {
        return peaks.size();
    }
    bool usesWideLanes() const noexcept
    {
        return wide;
    }

private:
    using Lanes = float __attribute__ ((vector_size (32)));
    using LaneBits = std::int32_t __attribute__ ((vector_size (32)));
    using LineValues = std::array<float, network::lineCount>;

    // Where the three chains stand, and their constants.
    struct Chains
    {
        Lanes lowpass;
        float envelope, breathingGain;
        float damping, attack, release, duck, bloom, depth, threshold;
    };

    [[gnu::always_inline]] static inline void runChains (Chains& chains, RecurrenceLimit& feed) noexcept
    {
        constexpr std::int32_t flushBits = lanes::floatBits (network::flushBelow);
        const Chains k = chains;
        Lanes lowpass = k.lowpass;
        float envelope = k.envelope, breathingGain = k.breathingGain;

        for (std::size_t t = 0; t < feed.peaks.size(); ++t)
        {
            Lanes input;
            std::memcpy (&input, feed.delayed[t].data(), sizeof (input));
            lowpass = lowpass + (input - lowpass) * k.damping;
            const LaneBits bits = reinterpret_cast<LaneBits> (lowpass);
            lowpass = reinterpret_cast<Lanes> (bits & ~((bits & 0x7fffffff) < flushBits));
            std::memcpy (feed.filtered[t].data(), &lowpass, sizeof (lowpass));

            const float rise = feed.peaks[t] - envelope;
            envelope += std::max (rise * k.release, rise * k.attack);
            const float target = 1.0f - k.depth * envelope / (envelope + k.threshold);
            const float opening = target - breathingGain;
            breathingGain += std::min (opening * k.bloom, opening * k.duck);
            feed.breathing[t] = breathingGain;
        }

        chains.lowpass = lowpass;
        chains.envelope = envelope;
        chains.breathingGain = breathingGain;
    }

    // Compiled for the processor's best lanes, as the engine is: AVX2 where it has it.
#if KESTRAND_WIDE_LANES
    __attribute__ ((target ("avx2"), noinline)) static void runWide (Chains& chains, RecurrenceLimit& feed) noexcept
    {
        runChains (chains, feed);
    }
#endif
    [[gnu::noinline]] static void runPlain (Chains& chains, RecurrenceLimit& feed) noexcept
    {
        runChains (chains, feed);
    }

    std::vector<LineValues> delayed;  // each frame's eight delay outputs
    std::vector<float> peaks;         // each frame's louder input
    std::vector<LineValues> filtered; // each frame's filter outputs
    std::vector<float> breathing;     // each frame's breathing gain
    Chains chains {};
    bool wide;
};
} // namespace kestrand::benchmarks
