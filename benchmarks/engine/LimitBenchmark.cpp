// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"
#include "testsupport/HostFloatingPoint.h"

#include <benchmark/benchmark.h>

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
// coefficients at the default settings. No engine can run a frame faster than these chains
// take; everything else it does is work that can run beside them.
namespace
{
using Lanes = float __attribute__ ((vector_size (32)));
using LaneBits = std::int32_t __attribute__ ((vector_size (32)));

constexpr double sampleRate = 48000.0;
constexpr std::size_t lineCount = kestrand::network::lineCount;

// What the chains read and write, frame by frame.
struct Feed
{
    std::vector<std::array<float, lineCount>> delayed;  // each frame's eight delay outputs
    std::vector<float> peaks;                           // each frame's louder input
    std::vector<std::array<float, lineCount>> filtered; // each frame's filter outputs
    std::vector<float> breathing;                       // each frame's breathing gain
};

// Where the three chains stand, and their constants.
struct Chains
{
    Lanes lowpass;
    float envelope, breathingGain;
    float damping, attack, release, duck, bloom, depth, threshold;
};

[[gnu::always_inline]] inline void runChains (Chains& chains, Feed& feed)
{
    constexpr std::int32_t flushBits = kestrand::lanes::floatBits (kestrand::network::flushBelow);
    const Chains k = chains;
    Lanes lowpass = k.lowpass;
    float envelope = k.envelope, breathingGain = k.breathingGain;

    for (std::size_t t = 0; t < feed.peaks.size(); ++t)
    {
        Lanes delayed;
        std::memcpy (&delayed, feed.delayed[t].data(), sizeof (delayed));
        lowpass = lowpass + (delayed - lowpass) * k.damping;
        const LaneBits bits = reinterpret_cast<LaneBits> (lowpass);
        lowpass = reinterpret_cast<Lanes> (bits & ~((bits & 0x7fffffff) < flushBits));
        std::memcpy (feed.filtered[t].data(), &lowpass, sizeof (lowpass));

        const float peak = feed.peaks[t];
        envelope += (peak - envelope) * (peak > envelope ? k.attack : k.release);
        const float target = 1.0f - k.depth * envelope / (envelope + k.threshold + kestrand::network::detectorEpsilon);
        breathingGain += (target - breathingGain) * (target < breathingGain ? k.duck : k.bloom);
        feed.breathing[t] = breathingGain;
    }

    chains.lowpass = lowpass;
    chains.envelope = envelope;
    chains.breathingGain = breathingGain;
}

// Compiled for the processor's best lanes, as the engine is: AVX2 where it has it.
#if KESTRAND_WIDE_LANES
__attribute__ ((target ("avx2"), noinline)) void runChainsWide (Chains& chains, Feed& feed)
{
    runChains (chains, feed);
}
#endif

[[gnu::noinline]] void runChainsPlain (Chains& chains, Feed& feed)
{
    runChains (chains, feed);
}

void recurrenceLimit (benchmark::State& state)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    const auto frames = static_cast<std::size_t> (state.range (0));

    kestrand::Engine engine;
    engine.prepare (sampleRate);
    const kestrand::Settings defaults;
    Chains chains { .lowpass = Lanes {},
                    .envelope = 0.0f,
                    .breathingGain = 1.0f,
                    .damping = engine.targets().damping,
                    .attack = kestrand::smoothingCoefficient (sampleRate, kestrand::network::attackSeconds),
                    .release = kestrand::smoothingCoefficient (sampleRate, kestrand::network::releaseSeconds),
                    .duck = kestrand::smoothingCoefficient (sampleRate, kestrand::network::duckSeconds),
                    .bloom = kestrand::smoothingCoefficient (sampleRate, static_cast<double> (defaults.bloom) / 1000.0),
                    .depth = kestrand::network::breathingDepth * defaults.breathing,
                    .threshold = engine.targets().threshold };

    // Noise at the level of the engine benchmarks' input, and delay outputs a tenth of it.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    Feed feed { .delayed = std::vector<std::array<float, lineCount>> (frames),
                .peaks = std::vector<float> (frames),
                .filtered = std::vector<std::array<float, lineCount>> (frames),
                .breathing = std::vector<float> (frames) };
    for (std::size_t t = 0; t < frames; ++t)
    {
        for (auto& value : feed.delayed[t])
            value = 0.1f * sample (random);
        feed.peaks[t] = std::max (std::abs (sample (random)), std::abs (sample (random)));
    }

    const bool wide = kestrand::Engine::wideLanesSupported();
    for (auto _ : state)
    {
#if KESTRAND_WIDE_LANES
        if (wide)
            runChainsWide (chains, feed);
        else
#endif
            runChainsPlain (chains, feed);
        benchmark::ClobberMemory();
    }
    state.SetLabel (wide ? "8 lanes" : "4 lanes");
    state.counters["per_frame"] =
        benchmark::Counter (static_cast<double> (frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (recurrenceLimit)->Arg (512);
