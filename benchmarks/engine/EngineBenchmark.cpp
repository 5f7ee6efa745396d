// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/PluginProcessor.h"
#include "testsupport/HostFloatingPoint.h"
#include "testsupport/ReferenceEngine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Each figure's "per_frame" counter is the CPU time per stereo sample frame (printed in ns), with
// the engine in the floating-point environment of a host's audio thread.
// referenceTick is the plain sample-by-sample engine that the block engine replaced (kept in
// the tests as the bit-exact reference), so each run shows the engine before and after.
namespace
{
constexpr double sampleRate = 48000.0;

constexpr unsigned leftSeed = 5, rightSeed = 6;

std::vector<float> noise (std::size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    std::vector<float> result (count);
    for (auto& s : result)
        s = sample (random);
    return result;
}

void reportPerFrame (benchmark::State& state, std::int64_t framesPerIteration)
{
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (framesPerIteration),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Frame by frame through an engine's tick.
template <typename AnyEngine>
void runTicks (benchmark::State& state)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    const auto frames = static_cast<std::size_t> (state.range (0));
    AnyEngine engine;
    engine.prepare (sampleRate);
    const auto left = noise (frames, leftSeed), right = noise (frames, rightSeed);

    for (auto _ : state)
    {
        engine.set (kestrand::Settings {});
        for (std::size_t i = 0; i < frames; ++i)
        {
            const auto out = engine.tick (left[i], right[i]);
            benchmark::DoNotOptimize (out);
        }
    }
    reportPerFrame (state, state.range (0));
}

void engineTick (benchmark::State& state)
{
    runTicks<kestrand::Engine> (state);
}
void referenceTick (benchmark::State& state)
{
    runTicks<kestrand::reference::ReferenceEngine> (state);
}

// The block path on the lanes this processor runs best, or on the 4-lane path that every
// processor has.
void runEngineBlock (benchmark::State& state, bool wideLanes)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    const auto frames = static_cast<int> (state.range (0));
    kestrand::Engine engine;
    engine.preferWideLanes (wideLanes);
    engine.prepare (sampleRate);
    const auto left = noise (static_cast<std::size_t> (frames), leftSeed), right = noise (static_cast<std::size_t> (frames), rightSeed);
    std::vector<float> outL (left.size()), outR (right.size());

    for (auto _ : state)
    {
        engine.set (kestrand::Settings {});
        benchmark::DoNotOptimize (engine.process (left.data(), right.data(), outL.data(), outR.data(), frames));
        benchmark::ClobberMemory();
    }
    state.SetLabel (engine.usesWideLanes() ? "8 lanes" : "4 lanes");
    reportPerFrame (state, state.range (0));
}

void engineBlock (benchmark::State& state)
{
    runEngineBlock (state, true);
}
void engineBlockFourLanes (benchmark::State& state)
{
    runEngineBlock (state, false);
}

void processBlock (benchmark::State& state)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    const auto blockSize = static_cast<int> (state.range (0));
    const juce::ScopedJuceInitialiser_GUI juce;
    KestrandProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto left = noise (static_cast<std::size_t> (blockSize), leftSeed),
               right = noise (static_cast<std::size_t> (blockSize), rightSeed);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Every block starts from the same input, copied into the buffer's channels as a host's audio
    // arrives there.
    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, left.data(), blockSize);
        buffer.copyFrom (1, 0, right.data(), blockSize);
        processor.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }
    reportPerFrame (state, state.range (0));
}
} // namespace

BENCHMARK (referenceTick)->Arg (512);
BENCHMARK (engineTick)->Arg (512);
BENCHMARK (engineBlock)->Arg (512);
BENCHMARK (engineBlockFourLanes)->Arg (512);
BENCHMARK (processBlock)->Arg (1)->Arg (32)->Arg (512)->Arg (4096);
