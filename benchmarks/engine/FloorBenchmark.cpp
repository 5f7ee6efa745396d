// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"
#include "testsupport/HostFloatingPoint.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

// The floor: a bare eight-line feedback delay network with Kestrand's line lengths and
// nothing else (no smoothing, no detector, no sanitising, no framework), written with 8-wide
// vectors. Every other figure of the benchmark executable is read as a ratio to this one.
namespace
{
using Lanes = float __attribute__ ((vector_size (32)));
using LaneIndex = int __attribute__ ((vector_size (32)));

// Eight delay lines, one per vector lane; each tick reads every line at its own position, damps
// and mixes the eight outputs, writes the mix back at the same positions and then advances them.
class BareNetwork
{
public:
    explicit BareNetwork (double sampleRate)
    {
        for (std::size_t i = 0; i < kestrand::network::lineCount; ++i)
        {
            // Rounded to the nearest sample, then made odd by the `| 1`: a 30 ms line at 48 kHz
            // gives 1440, stored as 1441.
            const auto length = static_cast<std::size_t> (sampleRate * kestrand::network::delayMs[i] / 1000.0 + 0.5) | 1u;
            lines[i].assign (length, 0.0f);
        }
    }

    kestrand::Engine::Frame tick (float left, float right) noexcept
    {
        // Read before the write below, so each line gives back what it was given `length` ticks
        // ago.
        Lanes delayed;
        for (std::size_t i = 0; i < lines.size(); ++i)
            delayed[i] = lines[i][positions[i]];

        // One-pole lowpass per lane: each tick moves 0.6 of the way toward the delayed sample,
        // then the 0.94 feedback gain applies.
        lowpass += (delayed - lowpass) * damping;
        const Lanes g = lowpass * gain;

        // Walsh-Hadamard transform: three butterfly stages across the lanes.
        const Lanes k =
            __builtin_shufflevector (g, g, 0, 0, 2, 2, 4, 4, 6, 6) + __builtin_shufflevector (g, g, 1, 1, 3, 3, 5, 5, 7, 7) * oddNegative;
        // Lane 1 of k is g0 − g1 (lanes 0 and 1, with oddNegative's −1). Here lanes two apart
        // combine, and in u lanes four apart.
        const Lanes m =
            __builtin_shufflevector (k, k, 0, 1, 0, 1, 4, 5, 4, 5) + __builtin_shufflevector (k, k, 2, 3, 2, 3, 6, 7, 6, 7) * pairNegative;
        const Lanes u =
            __builtin_shufflevector (m, m, 0, 1, 2, 3, 0, 1, 2, 3) + __builtin_shufflevector (m, m, 4, 5, 6, 7, 4, 5, 6, 7) * halfNegative;

        const Lanes input = Lanes { left, right, left, right, left, right, left, right };
        // The three stages leave the mix unscaled, hence hadamardScale; the input enters with
        // injection's per-lane signs, left in even lanes and right in odd.
        const Lanes written = u * kestrand::network::hadamardScale + injection * input;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            lines[i][positions[i]] = written[i];
            if (++positions[i] == lines[i].size())
                positions[i] = 0;
        }

        const Lanes tapsL = delayed * leftTap;
        const Lanes tapsR = delayed * rightTap;
        float sumL = 0.0f, sumR = 0.0f;
        // Each output is a signed sum of the eight samples read this tick, before the write.
        for (int i = 0; i < 8; ++i)
        {
            sumL += tapsL[i];
            sumR += tapsR[i];
        }
        return { sumL * kestrand::network::tapGain, sumR * kestrand::network::tapGain };
    }

private:
    static constexpr Lanes oddNegative { 1, -1, 1, -1, 1, -1, 1, -1 };
    static constexpr Lanes pairNegative { 1, 1, -1, -1, 1, 1, -1, -1 };
    static constexpr Lanes halfNegative { 1, 1, 1, 1, -1, -1, -1, -1 };
    static constexpr Lanes injection { 0.18f, 0.18f, -0.18f, 0.18f, 0.18f, -0.18f, 0.18f, 0.18f };
    static constexpr Lanes leftTap { 1, 1, -1, -1, 1, -1, -1, 1 };
    static constexpr Lanes rightTap { 1, -1, 1, -1, -1, 1, -1, 1 };

    std::array<std::vector<float>, kestrand::network::lineCount> lines;
    std::array<std::size_t, kestrand::network::lineCount> positions {};
    Lanes lowpass {};
    // Adding a scalar to a zero vector sets every lane to it.
    Lanes damping = Lanes {} + 0.6f;
    Lanes gain = Lanes {} + 0.94f;
};

void floorNetwork (benchmark::State& state)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    const auto frames = static_cast<std::size_t> (state.range (0));
    BareNetwork network (48000.0);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::vector<float> left (frames), right (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        left[i] = sample (random);
        right[i] = sample (random);
    }

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto out = network.tick (left[i], right[i]);
            benchmark::DoNotOptimize (out);
        }
    }
    // The rate flag divides frames by the time and kInvert turns that into seconds per frame: 512
    // frames in 5 µs gives about 9.77 ns.
    state.counters["per_frame"] =
        benchmark::Counter (static_cast<double> (frames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

// Registered as "floorNetwork/512", the name the benchmark program looks up as its floor.
BENCHMARK (floorNetwork)->Arg (512);
