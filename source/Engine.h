#pragma once

// The whole sound of Kestrand: an eight-line feedback delay network with damping, decay,
// dry/wet mix, a smoothed bypass fade and output trim, plus the playing detector whose
// breathing gain pulls the wet signal back while the input plays. Plain C++, no framework.
//
// Audio runs in chunks of up to 64 frames, shorter than any line, in passes: the inputs are
// sanitised; the chunk's delay outputs are read from the lines, summed into the wet taps and
// turned into frame order; then frame by frame the detector, the breathing gain and the
// smoothed controls run beside the network, its eight lines as lanes of vectors (two halves
// of four, or one of eight where the processor has AVX2); the results go back into the lines,
// and the mix, output gain and meter run four frames at a time. While the smoothed controls
// have settled they run as constants. Every value is the result of the same single-precision
// operations in the same order as the plain per-sample formulation, so the result depends
// neither on how audio is split into blocks nor on the lanes the processor has.

#include "EngineLanes.h"
#include "EngineSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestrand
{

using LineValues = std::array<float, network::lineCount>;
using lanes::Quad;
using lanes::QuadBits;

class Engine
{
public:
    struct Line
    {
        std::vector<float> buffer;
        std::size_t position = 0;
    };

    struct Frame
    {
        float left;
        float right;
    };

    // Sizes and clears the delay memory for a rate and recomputes every coefficient. Allocates.
    void prepare (double newSampleRate)
    {
        // Below the range (and NaN) takes the lowest rate, above takes the highest.
        sampleRate = newSampleRate >= network::minSampleRate
                         ? (newSampleRate <= network::maxSampleRate ? newSampleRate : network::maxSampleRate)
                         : network::minSampleRate;

        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            const auto length = static_cast<std::size_t> (std::floor (sampleRate * network::delayMs[i] / 1000.0 + 0.5)) | 1u;
            lines[i].buffer.assign (length, 0.0f);
        }

        targetsValid = false; // the rate and the line lengths changed
        attackCoeff = smoothingCoefficient (sampleRate, network::attackSeconds);
        releaseCoeff = smoothingCoefficient (sampleRate, network::releaseSeconds);
        duckCoeff = smoothingCoefficient (sampleRate, network::duckSeconds);
        smoothCoeff = smoothingCoefficient (sampleRate, network::smoothSeconds);

        set (settings);
        reset();
    }

    // Clamps and stores the settings and computes every target. Once per block; never allocates.
    void set (Settings newSettings) noexcept
    {
        newSettings.breathing = limits::clamp (newSettings.breathing, limits::fraction);
        newSettings.space = limits::clamp (newSettings.space, limits::fraction);
        newSettings.bloom = limits::clamp (newSettings.bloom, limits::bloomMs);
        newSettings.warmth = limits::clamp (newSettings.warmth, limits::fraction);
        newSettings.mix = limits::clamp (newSettings.mix, limits::fraction);
        newSettings.sensitivity = limits::clamp (newSettings.sensitivity, limits::sensitivityDb);
        newSettings.output = limits::clamp (newSettings.output, limits::outputDb);
        // The costly functions run only for values that changed since they last ran (or after
        // a new rate); the same inputs always give the same targets.
        const bool fresh = ! targetsValid;
        const auto changed = [&] (float Settings::*field) { return fresh || newSettings.*field != settings.*field; };
        const bool outputChanged = changed (&Settings::output) || newSettings.bypass != settings.bypass;
        const bool bloomChanged = changed (&Settings::bloom);
        const bool sensitivityChanged = changed (&Settings::sensitivity);
        const bool warmthChanged = changed (&Settings::warmth);
        const bool spaceChanged = changed (&Settings::space);
        settings = newSettings;
        targetsValid = true;

        if (outputChanged)
        {
            if (settings.bypass || std::abs (settings.output) < network::outputUnityBelowDb)
                outputGainTarget = 1.0;
            else
                outputGainTarget = std::pow (10.0, static_cast<double> (settings.output) / 20.0);
        }

        if (bloomChanged)
            bloomCoeff = smoothingCoefficient (sampleRate, static_cast<double> (settings.bloom) / 1000.0);

        if (sensitivityChanged)
            thresholdTarget = static_cast<float> (std::pow (10.0, static_cast<double> (settings.sensitivity) / 20.0));

        if (warmthChanged)
        {
            const double brightCutoff = network::warmCutoffHz * std::pow (10.0, 1.0 - static_cast<double> (settings.warmth));
            const double cutoff = std::min (network::maxCutoffFraction * sampleRate, brightCutoff);
            dampingTarget = static_cast<float> (1.0 - std::exp (-2.0 * pi * cutoff / sampleRate));
        }

        if (spaceChanged)
        {
            const double space = settings.space;
            const double decaySeconds = network::shortestDecaySeconds + network::decayRangeSeconds * space * space;
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                const auto length = static_cast<double> (lines[i].buffer.size());
                gainTarget[i] = static_cast<float> (std::pow (network::decayFloor, length / (sampleRate * decaySeconds)));
            }
        }
    }

    // Silences the delay memory and jumps every smoothed value to its target.
    void reset() noexcept
    {
        for (auto& line : lines)
        {
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
            line.position = 0;
        }
        lowpass = {};
        gain = gainTarget;

        outputGain = outputGainTarget;
        meter = 0.0f;
        envelope = 0.0f;
        breathingGain = 1.0f;

        wetMix = settings.mix;
        wetEnable = settings.bypass ? 0.0f : 1.0f;
        breathingAmount = settings.breathing;
        threshold = thresholdTarget;
        damping = dampingTarget;
    }

    bool isPrepared() const noexcept { return ! lines[0].buffer.empty(); }

    // Whether this processor can run the eight lines as one 8-lane vector (AVX2).
    static bool wideLanesSupported() noexcept
    {
#if KESTRAND_WIDE_LANES
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
#else
        return false;
#endif
    }

    // Runs the 8-lane path where the processor has it (the default) or the 4-lane path that
    // every processor runs; both give the same bits.
    void preferWideLanes (bool prefer) noexcept { wideLanes = prefer && wideLanesSupported(); }
    bool usesWideLanes() const noexcept { return wideLanes; }

    // One stereo sample through the whole sound, exactly as process would run it, without a
    // chunk's passes over whole quads. Requires a prepared engine.
    Frame tick (float left, float right) noexcept
    {
        const Quad in = sanitised (Quad { left, right, 0.0f, 0.0f });
        dryL[0] = dryPairs[0] = in[0];
        dryR[0] = dryPairs[1] = in[1];
        peaks[0] = std::max (std::abs (in[0]), std::abs (in[1]));

        float sumL = 0.0f, sumR = 0.0f;
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            const float raw = lines[i].buffer[lines[i].position];
            frameLines[0][i] = raw;
            sumL = network::leftTap[i] > 0.0f ? sumL + raw : sumL - raw;
            sumR = network::rightTap[i] > 0.0f ? sumR + raw : sumR - raw;
        }
        tapL[0] = network::tapGain * sumL;
        tapR[0] = network::tapGain * sumR;

        runFrames<false> (1);
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            auto& line = lines[i];
            line.buffer[line.position] = frameLines[0][i];
            if (++line.position == line.buffer.size())
                line.position = 0;
        }

        Frame out {};
        mixOutput (&out.left, &out.right, 1);
        return out;
    }

    // Runs `frames` stereo samples through the whole sound, exactly as that many ticks would,
    // and returns the largest wet meter value among them. The outputs may be the inputs.
    // Requires a prepared engine.
    float process (const float* inL, const float* inR, float* outL, float* outR, int frames) noexcept
    {
        if (frames == 1)
        {
            const auto out = tick (*inL, *inR);
            *outL = out.left;
            *outR = out.right;
            return meter;
        }

        float meterPeak = 0.0f;
        for (int done = 0; done < frames;)
        {
            const int count = chunkLength (frames - done);
            meterPeak = std::max (meterPeak, processChunk (inL + done, inR + done, outL + done, outR + done, count));
            done += count;
        }
        return meterPeak;
    }

    std::array<Line, network::lineCount> lines;
    LineValues lowpass {};    // each line's damping filter state
    LineValues gain {};       // each line's smoothed decay gain
    LineValues gainTarget {}; // each line's decay gain from set
    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float breathingGain = 1.0f;
    float wetMix = 0.3f;
    float wetEnable = 1.0f;
    float breathingAmount = 0.65f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float duckCoeff = 0.0f;
    float bloomCoeff = 0.0f;
    float smoothCoeff = 0.0f;
    float meter = 0.0f;
    double outputGain = 1.0;
    double outputGainTarget = 1.0;
    float damping = 0.0f;
    float dampingTarget = 0.0f;
    float threshold = 0.03162f;
    float thresholdTarget = 0.03162f;
    Settings settings;

private:
    static constexpr double pi = 3.14159265358979323846;
    static constexpr int chunk = network::chunkFrames;
    static constexpr std::size_t quad = 4;

    // Sign bits that negate lanes: the butterflies' differences and the right-hand taps.
    static constexpr QuadBits oddLanes { 0, lanes::signBit, 0, lanes::signBit };
    static constexpr QuadBits upperLanes { 0, 0, lanes::signBit, lanes::signBit };
    static constexpr Quad injectionLow { network::injection[0], network::injection[1], network::injection[2], network::injection[3] };
    static constexpr Quad injectionHigh { network::injection[4], network::injection[5], network::injection[6], network::injection[7] };

    // The longest chunk that no line's read position wraps inside.
    int chunkLength (int remaining) const noexcept
    {
        auto length = static_cast<std::size_t> (std::min (remaining, chunk));
        for (const auto& line : lines)
            length = std::min (length, line.buffer.size() - line.position);
        return static_cast<int> (length);
    }

    float processChunk (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
    {
        const auto frames = static_cast<std::size_t> (count);
#if KESTRAND_WIDE_LANES
        if (wideLanes)
            return processChunkWide (inL, inR, outL, outR, frames);
#endif
        return processChunkWith<false> (inL, inR, outL, outR, frames);
    }

#if KESTRAND_WIDE_LANES
    // The whole chunk compiled for AVX2: the network as one 8-lane vector, and the 4-lane and
    // double-precision work of the other passes in 256-bit registers.
    __attribute__ ((target ("avx2"))) float processChunkWide (const float* inL, const float* inR, float* outL, float* outR,
                                                              std::size_t frames) noexcept
    {
        return processChunkWith<true> (inL, inR, outL, outR, frames);
    }
#endif

    template <bool wide>
    [[gnu::always_inline]] float processChunkWith (const float* inL, const float* inR, float* outL, float* outR,
                                                   std::size_t frames) noexcept
    {
        sanitiseInputs (inL, inR, frames);
        readLines (frames);
        const bool steady = isSteady();
#if KESTRAND_WIDE_LANES
        if constexpr (wide)
        {
            if (steady)
                runFramesWide<true> (frames);
            else
                runFramesWide<false> (frames);
        }
        else
#endif
        if (steady)
            runFrames<true> (frames);
        else
            runFrames<false> (frames);
        writeLines (frames);
        return mixOutput (outL, outR, frames);
    }

    // x + (target - x) * coeff == x: a smoothed value that no longer moves, and will not
    // move for as long as its target stays.
    template <typename Value>
    static bool settled (Value value, Value target, Value coeff) noexcept
    {
        return value + (target - value) * coeff == value;
    }

    // Whether every smoothed control except the detector holds still for this chunk, so the
    // chunk can run with them as constants (the same values every frame would compute).
    bool isSteady() const noexcept
    {
        for (std::size_t i = 0; i < network::lineCount; ++i)
            if (! settled (gain[i], gainTarget[i], smoothCoeff))
                return false;
        return settled (threshold, thresholdTarget, smoothCoeff) && settled (breathingAmount, settings.breathing, smoothCoeff)
               && settled (wetMix, settings.mix, smoothCoeff) && settled (wetEnable, settings.bypass ? 0.0f : 1.0f, smoothCoeff)
               && settled (damping, dampingTarget, smoothCoeff)
               && settled (outputGain, outputGainTarget, static_cast<double> (smoothCoeff));
    }

    // The chunk's sanitised inputs and each frame's louder input for the detector, four frames
    // at a time.
    [[gnu::always_inline]] void sanitiseInputs (const float* inL, const float* inR, std::size_t frames) noexcept
    {
        std::size_t t = 0;
        for (; t + quad <= frames; t += quad)
            sanitiseQuad (sanitised (lanes::loadQuad (inL + t)), sanitised (lanes::loadQuad (inR + t)), t);
        if (t < frames)
        {
            Quad left {}, right {};
            for (std::size_t i = 0; t + i < frames; ++i)
            {
                left[i] = inL[t + i];
                right[i] = inR[t + i];
            }
            sanitiseQuad (sanitised (left), sanitised (right), t);
        }
    }

    // Non-finite samples become silence, the rest is clamped to the engine's input range.
    static Quad sanitised (Quad x) noexcept
    {
        const Quad low = Quad {} - network::maxInput, high = Quad {} + network::maxInput;
        const auto finite = lanes::magnitude (x) <= lanes::largestFinite;
        const Quad kept = lanes::choose (x < low, low, lanes::choose (high < x, high, x));
        return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (kept) & finite);
    }

    [[gnu::always_inline]] void sanitiseQuad (Quad left, Quad right, std::size_t t) noexcept
    {
        lanes::storeQuad (dryL.data() + t, left);
        lanes::storeQuad (dryR.data() + t, right);
        lanes::storeQuad (dryPairs.data() + 2 * t, __builtin_shufflevector (left, right, 0, 4, 1, 5));
        lanes::storeQuad (dryPairs.data() + 2 * t + quad, __builtin_shufflevector (left, right, 2, 6, 3, 7));
        lanes::storeQuad (peaks.data() + t, lanes::larger (lanes::magnitude (left), lanes::magnitude (right)));
    }

    // The per-frame controls, held in locals while a chunk runs.
    struct Controls
    {
        float follower, breath, level, amount, mixAmount, enable, damp;
        double trim;
    };

    // Their coefficients and targets, constant for the chunk.
    struct ControlTargets
    {
        float attack, release, duck, bloom, smooth;
        float level, amount, mix, enable, damp;
        double trim;
        float steadyDepth, steadyWet;
    };

    Controls loadControls() const noexcept
    {
        return { envelope, breathingGain, threshold, breathingAmount, wetMix, wetEnable, damping, outputGain };
    }

    ControlTargets controlTargets() const noexcept
    {
        return { attackCoeff, releaseCoeff, duckCoeff, bloomCoeff, smoothCoeff,
                 thresholdTarget, settings.breathing, settings.mix, settings.bypass ? 0.0f : 1.0f, dampingTarget,
                 outputGainTarget, network::breathingDepth * breathingAmount, wetMix * wetEnable };
    }

    void storeControls (const Controls& c) noexcept
    {
        envelope = c.follower;
        breathingGain = c.breath;
        threshold = c.level;
        breathingAmount = c.amount;
        wetMix = c.mixAmount;
        wetEnable = c.enable;
        damping = c.damp;
        outputGain = c.trim;
    }

    // One frame of the detector, the breathing gain and the smoothed controls; records the
    // breathing gain, the wet amount and the output gain of frame t. When `steady`, the
    // smoothed controls other than the detector are constants.
    template <bool steady>
    [[gnu::always_inline]] void controlFrame (Controls& c, const ControlTargets& k, std::size_t t) noexcept
    {
        const float peak = peaks[t];
        c.follower += (peak - c.follower) * (peak > c.follower ? k.attack : k.release);
        if constexpr (! steady)
        {
            c.level += (k.level - c.level) * k.smooth;
            c.amount += (k.amount - c.amount) * k.smooth;
        }
        const float depth = steady ? k.steadyDepth : network::breathingDepth * c.amount;
        const float target = 1.0f - depth * c.follower / (c.follower + c.level + network::detectorEpsilon);
        c.breath += (target - c.breath) * (target < c.breath ? k.duck : k.bloom);
        breathing[t] = c.breath;

        if constexpr (steady)
        {
            wet[t] = k.steadyWet;
            outputGainAt[t] = c.trim;
        }
        else
        {
            c.mixAmount += (k.mix - c.mixAmount) * k.smooth;
            c.enable += (k.enable - c.enable) * k.smooth;
            c.damp += (k.damp - c.damp) * k.smooth;
            wet[t] = c.mixAmount * c.enable;
            c.trim += (k.trim - c.trim) * static_cast<double> (k.smooth);
            outputGainAt[t] = c.trim;
        }
    }

    // The controls and the network, frame by frame, with the eight lines as two 4-lane halves:
    // damp, decay, mix through the Walsh-Hadamard butterflies, feed the input.
    template <bool steady>
    [[gnu::always_inline]] void runFrames (std::size_t frames) noexcept
    {
        const QuadBits flushBelow = QuadBits {} + lanes::floatBits (network::flushBelow);
        const auto flushed = [&] (Quad x)
        {
            const auto small = (reinterpret_cast<QuadBits> (x) & lanes::magnitudeBits) < flushBelow;
            return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & ~small);
        };

        Quad filteredLow = lanes::loadQuad (lowpass.data()), filteredHigh = lanes::loadQuad (lowpass.data() + quad);
        Quad decayLow = lanes::loadQuad (gain.data()), decayHigh = lanes::loadQuad (gain.data() + quad);
        const Quad targetLow = lanes::loadQuad (gainTarget.data()), targetHigh = lanes::loadQuad (gainTarget.data() + quad);
        auto controls = loadControls();
        const auto targets = controlTargets();

        for (std::size_t t = 0; t < frames; ++t)
        {
            controlFrame<steady> (controls, targets, t);
            if constexpr (! steady)
            {
                decayLow += (targetLow - decayLow) * targets.smooth;
                decayHigh += (targetHigh - decayHigh) * targets.smooth;
            }

            float* frame = frameLines[t].data();
            filteredLow = flushed (filteredLow + (lanes::loadQuad (frame) - filteredLow) * controls.damp);
            filteredHigh = flushed (filteredHigh + (lanes::loadQuad (frame + quad) - filteredHigh) * controls.damp);
            const Quad gLow = filteredLow * decayLow;
            const Quad gHigh = filteredHigh * decayHigh;

            const Quad kLow = __builtin_shufflevector (gLow, gLow, 0, 0, 2, 2) + lanes::negate (__builtin_shufflevector (gLow, gLow, 1, 1, 3, 3), oddLanes);
            const Quad kHigh = __builtin_shufflevector (gHigh, gHigh, 0, 0, 2, 2) + lanes::negate (__builtin_shufflevector (gHigh, gHigh, 1, 1, 3, 3), oddLanes);
            const Quad mLow = __builtin_shufflevector (kLow, kLow, 0, 1, 0, 1) + lanes::negate (__builtin_shufflevector (kLow, kLow, 2, 3, 2, 3), upperLanes);
            const Quad mHigh = __builtin_shufflevector (kHigh, kHigh, 0, 1, 0, 1) + lanes::negate (__builtin_shufflevector (kHigh, kHigh, 2, 3, 2, 3), upperLanes);

            const Quad input = dryPair (t);
            lanes::storeQuad (frame, network::hadamardScale * (mLow + mHigh) + injectionLow * input);
            lanes::storeQuad (frame + quad, network::hadamardScale * (mLow - mHigh) + injectionHigh * input);
        }

        lanes::storeQuad (lowpass.data(), filteredLow);
        lanes::storeQuad (lowpass.data() + quad, filteredHigh);
        lanes::storeQuad (gain.data(), decayLow);
        lanes::storeQuad (gain.data() + quad, decayHigh);
        storeControls (controls);
    }

#if KESTRAND_WIDE_LANES
    using Lanes = float __attribute__ ((vector_size (32)));
    using LaneBits = int __attribute__ ((vector_size (32)));

    // The same frames with the eight lines as one 8-lane vector, for processors with AVX2.
    template <bool steady>
    __attribute__ ((target ("avx2"))) void runFramesWide (std::size_t frames) noexcept
    {
        const LaneBits flushBelow = LaneBits {} + lanes::floatBits (network::flushBelow);
        const LaneBits magnitude = LaneBits {} + 0x7fffffff;
        const LaneBits odd { 0, lanes::signBit, 0, lanes::signBit, 0, lanes::signBit, 0, lanes::signBit };
        const LaneBits pairs { 0, 0, lanes::signBit, lanes::signBit, 0, 0, lanes::signBit, lanes::signBit };
        const LaneBits upper { 0, 0, 0, 0, lanes::signBit, lanes::signBit, lanes::signBit, lanes::signBit };
        Lanes injection;
        Lanes filtered, decay, decayTarget;
        __builtin_memcpy (&injection, network::injection.data(), sizeof (Lanes));
        __builtin_memcpy (&filtered, lowpass.data(), sizeof (Lanes));
        __builtin_memcpy (&decay, gain.data(), sizeof (Lanes));
        __builtin_memcpy (&decayTarget, gainTarget.data(), sizeof (Lanes));
        auto controls = loadControls();
        const auto targets = controlTargets();

        for (std::size_t t = 0; t < frames; ++t)
        {
            controlFrame<steady> (controls, targets, t);
            if constexpr (! steady)
                decay += (decayTarget - decay) * targets.smooth;

            Lanes raw;
            __builtin_memcpy (&raw, frameLines[t].data(), sizeof (Lanes));
            const Lanes next = filtered + (raw - filtered) * controls.damp;
            const LaneBits nextBits = reinterpret_cast<LaneBits> (next);
            filtered = reinterpret_cast<Lanes> (nextBits & ~((nextBits & magnitude) < flushBelow));
            const Lanes g = filtered * decay;

            const Lanes k = __builtin_shufflevector (g, g, 0, 0, 2, 2, 4, 4, 6, 6)
                            + reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (__builtin_shufflevector (g, g, 1, 1, 3, 3, 5, 5, 7, 7)) ^ odd);
            const Lanes m = __builtin_shufflevector (k, k, 0, 1, 0, 1, 4, 5, 4, 5)
                            + reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (__builtin_shufflevector (k, k, 2, 3, 2, 3, 6, 7, 6, 7)) ^ pairs);
            const Lanes u = __builtin_shufflevector (m, m, 0, 1, 2, 3, 0, 1, 2, 3)
                            + reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (__builtin_shufflevector (m, m, 4, 5, 6, 7, 4, 5, 6, 7)) ^ upper);

            const Quad pair = dryPair (t);
            const Lanes input = __builtin_shufflevector (pair, pair, 0, 1, 2, 3, 0, 1, 2, 3);
            const Lanes written = network::hadamardScale * u + injection * input;
            __builtin_memcpy (frameLines[t].data(), &written, sizeof (Lanes));
        }

        __builtin_memcpy (lowpass.data(), &filtered, sizeof (Lanes));
        __builtin_memcpy (gain.data(), &decay, sizeof (Lanes));
        storeControls (controls);
    }
#endif

    // The chunk's raw delay outputs, straight from the lines: turned into frame order for the
    // network (each frame's eight line values in frameLines), and summed into the two wet
    // taps. Nothing written in a chunk is read in it, so all of it is read first.
    [[gnu::always_inline]] void readLines (std::size_t frames) noexcept
    {
        for (std::size_t i = 0; i < network::lineCount; ++i)
            heads[i] = lines[i].buffer.data() + lines[i].position;

        std::size_t t = 0;
        for (; t + quad <= frames; t += quad)
        {
            std::array<Quad, network::lineCount> rows;
            for (std::size_t i = 0; i < network::lineCount; ++i)
                rows[i] = lanes::loadQuad (heads[i] + t);
            readQuad (rows, t);
        }
        if (t < frames)
        {
            std::array<Quad, network::lineCount> rows {};
            for (std::size_t i = 0; i < network::lineCount; ++i)
                for (std::size_t k = 0; t + k < frames; ++k)
                    rows[i][k] = heads[i][t + k];
            readQuad (rows, t);
        }
    }

    // Frame t's left and right input, repeated across a quad: (left, right, left, right). Only
    // ever moved as floats: read as one double, a pair whose right sample is zero or subnormal
    // would be a subnormal double, which a host's denormals-are-zero mode turns into zero.
    Quad dryPair (std::size_t t) const noexcept
    {
        const Quad pairs = lanes::loadQuad (dryPairs.data() + 2 * t);
        return __builtin_shufflevector (pairs, pairs, 0, 1, 0, 1);
    }

    [[gnu::always_inline]] void readQuad (std::array<Quad, network::lineCount> rows, std::size_t t) noexcept
    {
        Quad sumL {}, sumR {};
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            sumL = network::leftTap[i] > 0.0f ? sumL + rows[i] : sumL - rows[i];
            sumR = network::rightTap[i] > 0.0f ? sumR + rows[i] : sumR - rows[i];
        }
        lanes::storeQuad (tapL.data() + t, network::tapGain * sumL);
        lanes::storeQuad (tapR.data() + t, network::tapGain * sumR);

        lanes::transposeQuads (rows[0], rows[1], rows[2], rows[3]);
        lanes::transposeQuads (rows[4], rows[5], rows[6], rows[7]);
        for (std::size_t k = 0; k < quad; ++k)
        {
            lanes::storeQuad (frameLines[t + k].data(), rows[k]);
            lanes::storeQuad (frameLines[t + k].data() + quad, rows[quad + k]);
        }
    }

    // What the network computed, back into the lines in line order; the read positions move on.
    [[gnu::always_inline]] void writeLines (std::size_t frames) noexcept
    {
        std::size_t t = 0;
        for (; t < frames; t += quad)
        {
            std::array<Quad, network::lineCount> rows;
            for (std::size_t k = 0; k < quad; ++k)
            {
                rows[k] = lanes::loadQuad (frameLines[t + k].data());
                rows[quad + k] = lanes::loadQuad (frameLines[t + k].data() + quad);
            }
            lanes::transposeQuads (rows[0], rows[1], rows[2], rows[3]);
            lanes::transposeQuads (rows[4], rows[5], rows[6], rows[7]);

            const std::size_t count = std::min (quad, frames - t);
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                if (count == quad)
                    lanes::storeQuad (heads[i] + t, rows[i]);
                else
                    for (std::size_t k = 0; k < count; ++k)
                        heads[i][t + k] = rows[i][k];
            }
        }
        for (auto& line : lines)
            if ((line.position += frames) == line.buffer.size())
                line.position = 0;
    }

    // The mix, the output gain and the wet meter, four frames at a time (the output gain and
    // the meter in double precision); returns the chunk's largest meter value.
    [[gnu::always_inline]] float mixOutput (float* outL, float* outR, std::size_t frames) noexcept
    {
        using Doubles = double __attribute__ ((vector_size (32)));
        Quad loudest {};
        for (std::size_t t = 0; t < frames; t += quad)
        {
            const Quad wetL = lanes::loadQuad (tapL.data() + t);
            const Quad wetR = lanes::loadQuad (tapR.data() + t);
            const Quad amount = lanes::loadQuad (wet.data() + t);
            const Quad breath = lanes::loadQuad (breathing.data() + t);
            Doubles level;
            __builtin_memcpy (&level, outputGainAt.data() + t, sizeof (level));

            const Quad louder = lanes::larger (lanes::magnitude (wetL), lanes::magnitude (wetR));
            const Doubles meters = level * __builtin_convertvector (louder, Doubles) * __builtin_convertvector (breath, Doubles)
                                   * __builtin_convertvector (amount, Doubles);
            const Quad meterQuad = __builtin_convertvector (meters, Quad);

            const Quad mixedL = lanes::loadQuad (dryL.data() + t) * (1.0f - amount) + amount * breath * wetL;
            const Quad mixedR = lanes::loadQuad (dryR.data() + t) * (1.0f - amount) + amount * breath * wetR;
            const Quad left = __builtin_convertvector (level * __builtin_convertvector (mixedL, Doubles), Quad);
            const Quad right = __builtin_convertvector (level * __builtin_convertvector (mixedR, Doubles), Quad);

            const std::size_t count = std::min (quad, frames - t);
            if (count == quad)
            {
                lanes::storeQuad (outL + t, left);
                lanes::storeQuad (outR + t, right);
                loudest = lanes::larger (loudest, meterQuad);
            }
            else
            {
                // Meters are never negative, so the lanes past the end count as silence.
                const QuadBits lane { 0, 1, 2, 3 };
                loudest = lanes::larger (loudest, reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (meterQuad) & (lane < static_cast<int> (count))));
                for (std::size_t k = 0; k < count; ++k)
                {
                    outL[t + k] = left[k];
                    outR[t + k] = right[k];
                }
            }
            meter = meterQuad[count - 1];
        }
        return std::max (std::max (loudest[0], loudest[1]), std::max (loudest[2], loudest[3]));
    }

    // Per-frame values of the current chunk, padded to whole quads.
    std::array<float, 2 * chunk + 2> dryPairs {}; // each frame's left and right input, side by side (a quad read from the last frame stays inside)
    std::array<float*, network::lineCount> heads {}; // each line's first sample of the chunk
    std::array<float, chunk> dryL {}, dryR {}, peaks {}, breathing {}, wet {}, tapL {}, tapR {};
    std::array<double, chunk> outputGainAt {};
    bool wideLanes = wideLanesSupported();
    bool targetsValid = false; // whether the targets follow the stored settings at this rate
    alignas (32) std::array<LineValues, chunk> frameLines {}; // each frame's raw delay outputs, then what the lines take in
};

} // namespace kestrand
