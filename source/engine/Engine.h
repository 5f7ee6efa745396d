// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole sound of Kestrand: an eight-line feedback delay network with damping, decay,
// dry/wet mix, a smoothed bypass fade and output trim, plus the playing detector whose
// breathing gain pulls the wet signal back while the input plays. Plain C++, no framework.
//
// Audio runs in chunks of up to 64 frames, shorter than any line, in passes: the inputs are
// sanitised; the chunk's delay outputs are read from the lines, summed into the wet taps and
// turned into frame order; then frame by frame the smoothed values move and the network step runs,
// its eight lines as lanes of vectors (two halves of four, or one of eight where the
// processor has AVX2); the results go back into the lines, and the mix, output gain and meter
// run four frames at a time. While the smoothed values have settled they run as constants.
// Every value is the result of the same single-precision operations in the same order as the
// plain per-sample formulation, so the result depends neither on how audio is split into
// blocks nor on the lanes the processor has. That formulation is kept, written out step by
// step with arithmetic of its own, as the reference engine in testsupport/ReferenceEngine.h,
// which the tests hold this engine to bit for bit.

#include "engine/ExactlyEqual.h"
#include "engine/Lanes.h"
#include "engine/Network.h"
#include "engine/Settings.h"
#include "engine/SmoothedValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace kestrand
{

using LineValues = std::array<float, network::lineCount>;

class Engine
{
public:
    struct Frame
    {
        float left;
        float right;
    };

    // What the engine publishes for meters and displays, as of the last frame it ran.
    struct Readings
    {
        float envelope;      // the detector's follower of the louder input
        float breathingGain; // what the wet signal is multiplied by
        float meter;         // the wet signal's level at the output
    };

    // What the smoothed values move towards, as set computed them.
    struct Targets
    {
        LineValues decayGain; // each line's gain per pass
        float threshold;
        float damping;
        double outputGain;
    };

    // An engine at the default settings, not yet prepared for a rate (it has no delay memory).
    Engine() noexcept
    {
        set (settings);
        reset();
    }

    // Sizes and clears the delay memory for a rate and recomputes every coefficient. Allocates.
    void prepare (double newSampleRate)
    {
        // Below the range (and NaN) takes the lowest rate, above takes the highest.
        sampleRate = newSampleRate >= network::minSampleRate
                         ? (newSampleRate <= network::maxSampleRate ? newSampleRate : network::maxSampleRate)
                         : network::minSampleRate;

        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            // Rounded half up, then made odd (an even length grows by one): odd lengths share no
            // factor of two, so the lines' echoes do not pile up on common multiples.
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
        const auto changed = [&] (float Settings::*field) { return fresh || ! exactlyEqual (newSettings.*field, settings.*field); };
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
        wetEnable = wetEnableTarget();
        breathingAmount = settings.breathing;
        threshold = thresholdTarget;
        damping = dampingTarget;
    }

    bool isPrepared() const noexcept { return ! lines[0].buffer.empty(); }

    // Whether this processor can run the eight lines as one 8-lane vector (AVX2).
    static bool wideLanesSupported() noexcept { return lanes::wideLanesSupported(); }

    // Runs the 8-lane path where the processor has it (the default) or the 4-lane path that
    // every processor runs; both give the same bits.
    void preferWideLanes (bool prefer) noexcept { wideLanes = prefer && wideLanesSupported(); }
    bool usesWideLanes() const noexcept { return wideLanes; }

    // One stereo sample through the whole sound, exactly as process would run it. A chunk's
    // passes work on whole quads and turn eight of them between line and frame order; for a
    // single frame that costs about three times this direct path, so one frame is read,
    // written back and advanced here, with the chunk's tap sum, network step and mix. Requires
    // a prepared engine.
    Frame tick (float left, float right) noexcept
    {
        const Quad in = sanitised (lanes::makeQuad (left, right, 0.0f, 0.0f));
        dryL[0] = dryPairs[0] = in[0];
        dryR[0] = dryPairs[1] = in[1];
        peaks[0] = std::max (std::abs (in[0]), std::abs (in[1]));

        LineValues& frame = frameLines[0];
        for (std::size_t i = 0; i < network::lineCount; ++i)
            frame[i] = lines[i].buffer[lines[i].position];
        sumTaps (frame, tapL[0], tapR[0]);

        runFrames<lanes::FourLanes, false> (1);
        for (std::size_t i = 0; i < network::lineCount; ++i)
            lines[i].buffer[lines[i].position] = frame[i];
        advanceLines (1);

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

    Readings readings() const noexcept { return { .envelope = envelope, .breathingGain = breathingGain, .meter = meter }; }

    // The settings as set, clamped.
    const Settings& clampedSettings() const noexcept { return settings; }
    Targets targets() const noexcept
    {
        return { .decayGain = gainTarget, .threshold = thresholdTarget, .damping = dampingTarget, .outputGain = outputGainTarget };
    }
    // Where the detector and the smoothed values stand now.
    SmoothedValues smoothedValues() const noexcept { return loadSmoothed(); }
    // Each line's damping filter state.
    const LineValues& filterStates() const noexcept { return lowpass; }

    // The rate prepare was given, clamped to the supported range.
    double clampedSampleRate() const noexcept { return sampleRate; }
    std::size_t lineLength (std::size_t line) const noexcept { return lines[line].buffer.size(); }

private:
    using Quad = lanes::Quad;
    using QuadBits = lanes::QuadBits;

    struct Line
    {
        std::vector<float> buffer;
        std::size_t position = 0;
    };

    static constexpr double pi = 3.14159265358979323846;
    static constexpr int chunk = network::chunkFrames;
    static constexpr std::size_t quad = 4;

    float wetEnableTarget() const noexcept { return settings.bypass ? 0.0f : 1.0f; }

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
        return processChunkWith<lanes::FourLanes> (inL, inR, outL, outR, frames);
    }

#if KESTRAND_WIDE_LANES
    // The whole chunk compiled for AVX2: the network as one 8-lane vector, and the 4-lane and
    // double-precision work of the other passes in 256-bit registers.
    __attribute__ ((target ("avx2"))) float processChunkWide (const float* inL, const float* inR, float* outL, float* outR,
                                                              std::size_t frames) noexcept
    {
        return processChunkWith<lanes::EightLanes> (inL, inR, outL, outR, frames);
    }
#endif

    template <typename Lines>
    KESTRAND_INLINE float processChunkWith (const float* inL, const float* inR, float* outL, float* outR, std::size_t frames) noexcept
    {
        sanitiseInputs (inL, inR, frames);
        readLines (frames);
        if (isSteady())
            runFrames<Lines, true> (frames);
        else
            runFrames<Lines, false> (frames);
        writeLines (frames);
        return mixOutput (outL, outR, frames);
    }

    // x + (target - x) * coeff == x: a smoothed value that no longer moves, and will not
    // move for as long as its target stays.
    template <typename Value>
    static bool settled (Value value, Value goal, Value coeff) noexcept
    {
        return exactlyEqual (value + (goal - value) * coeff, value);
    }

    // Whether every smoothed value except the detector holds still for this chunk, so the
    // chunk can run with them as constants (the same values every frame would compute).
    bool isSteady() const noexcept
    {
        for (std::size_t i = 0; i < network::lineCount; ++i)
            if (! settled (gain[i], gainTarget[i], smoothCoeff))
                return false;
        return settled (threshold, thresholdTarget, smoothCoeff) && settled (breathingAmount, settings.breathing, smoothCoeff)
               && settled (wetMix, settings.mix, smoothCoeff) && settled (wetEnable, wetEnableTarget(), smoothCoeff)
               && settled (damping, dampingTarget, smoothCoeff)
               && settled (outputGain, outputGainTarget, static_cast<double> (smoothCoeff));
    }

    // The chunk's sanitised inputs and each frame's louder input for the detector, four frames
    // at a time.
    KESTRAND_INLINE void sanitiseInputs (const float* inL, const float* inR, std::size_t frames) noexcept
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
        const Quad low = lanes::splat (-network::maxInput), high = lanes::splat (network::maxInput);
        const QuadBits finite = lanes::lessOrEqual (lanes::magnitude (x), lanes::splat (std::numeric_limits<float>::max()));
        const Quad kept = lanes::choose (lanes::less (x, low), low, lanes::choose (lanes::less (high, x), high, x));
        return lanes::keep (finite, kept);
    }

    KESTRAND_INLINE void sanitiseQuad (Quad left, Quad right, std::size_t t) noexcept
    {
        lanes::storeQuad (dryL.data() + t, left);
        lanes::storeQuad (dryR.data() + t, right);
        lanes::storeQuad (dryPairs.data() + 2 * t, lanes::pick<0, 4, 1, 5> (left, right));
        lanes::storeQuad (dryPairs.data() + 2 * t + quad, lanes::pick<2, 6, 3, 7> (left, right));
        lanes::storeQuad (peaks.data() + t, lanes::larger (lanes::magnitude (left), lanes::magnitude (right)));
    }

    // The detector and the smoothed values, held in locals while a chunk runs.
    SmoothedValues loadSmoothed() const noexcept
    {
        return { .envelope = envelope,
                 .breathingGain = breathingGain,
                 .threshold = threshold,
                 .breathingAmount = breathingAmount,
                 .wetMix = wetMix,
                 .wetEnable = wetEnable,
                 .damping = damping,
                 .outputGain = outputGain };
    }

    void storeSmoothed (const SmoothedValues& c) noexcept
    {
        envelope = c.envelope;
        breathingGain = c.breathingGain;
        threshold = c.threshold;
        breathingAmount = c.breathingAmount;
        wetMix = c.wetMix;
        wetEnable = c.wetEnable;
        damping = c.damping;
        outputGain = c.outputGain;
    }

    SmoothingTargets smoothingTargets() const noexcept
    {
        return { .attackCoeff = attackCoeff,
                 .releaseCoeff = releaseCoeff,
                 .duckCoeff = duckCoeff,
                 .bloomCoeff = bloomCoeff,
                 .smoothCoeff = smoothCoeff,
                 .threshold = thresholdTarget,
                 .breathingAmount = settings.breathing,
                 .wetMix = settings.mix,
                 .wetEnable = wetEnableTarget(),
                 .damping = dampingTarget,
                 .outputGain = outputGainTarget,
                 .steadyDepth = network::breathingDepth * breathingAmount,
                 .steadyWet = wetMix * wetEnable };
    }

    // The network step for the frames of a chunk, with the eight lines as the lanes of
    // `Lines`: every line is damped and decayed, the eight are mixed by the Walsh-Hadamard
    // transform, and the frame's input is fed in. When `steady`, the smoothed values other
    // than the detector are constants.
    template <typename Lines, bool steady>
    KESTRAND_INLINE void runFrames (std::size_t frames) noexcept
    {
        constexpr int flushBits = lanes::floatBits (network::flushBelow);
        const Lines injection = Lines::load (network::injection.data());
        const Lines decayTarget = Lines::load (gainTarget.data());
        Lines filtered = Lines::load (lowpass.data());
        Lines decay = Lines::load (gain.data());
        SmoothedValues c = loadSmoothed();
        const auto k = smoothingTargets();

        for (std::size_t t = 0; t < frames; ++t)
        {
            const auto gains = advance<steady> (c, k, peaks[t]);
            breathing[t] = gains.breathing;
            wet[t] = gains.wet;
            outputGainAt[t] = gains.output;
            if constexpr (! steady)
                decay = decay + (decayTarget - decay) * k.smoothCoeff;

            float* frame = frameLines[t].data();
            filtered = (filtered + (Lines::load (frame) - filtered) * c.damping).flushedBelow (flushBits);
            const Lines g = filtered * decay;
            const Lines mixed = Lines::template butterfly<4> (Lines::template butterfly<2> (Lines::template butterfly<1> (g)));
            (network::hadamardScale * mixed + injection * Lines::pairs (dryPair (t))).store (frame);
        }

        filtered.store (lowpass.data());
        decay.store (gain.data());
        storeSmoothed (c);
    }

    // The chunk's raw delay outputs, straight from the lines: turned into frame order for the
    // network (each frame's eight line values in frameLines), and summed into the two wet
    // taps. Nothing written in a chunk is read in it, so all of it is read first.
    KESTRAND_INLINE void readLines (std::size_t frames) noexcept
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
        return lanes::pick<0, 1, 0, 1> (pairs);
    }

    // The two wet taps of the raw delay outputs `rows` (one frame's floats, or four frames'
    // quads), each line added or taken away by its tap sign, in line order.
    template <typename Value>
    KESTRAND_INLINE static void sumTaps (const std::array<Value, network::lineCount>& rows, Value& left, Value& right) noexcept
    {
        Value sumL {}, sumR {};
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            sumL = network::leftTap[i] > 0.0f ? sumL + rows[i] : sumL - rows[i];
            sumR = network::rightTap[i] > 0.0f ? sumR + rows[i] : sumR - rows[i];
        }
        left = network::tapGain * sumL;
        right = network::tapGain * sumR;
    }

    KESTRAND_INLINE void readQuad (std::array<Quad, network::lineCount> rows, std::size_t t) noexcept
    {
        Quad sumL, sumR;
        sumTaps (rows, sumL, sumR);
        lanes::storeQuad (tapL.data() + t, sumL);
        lanes::storeQuad (tapR.data() + t, sumR);

        lanes::transposeQuads (rows[0], rows[1], rows[2], rows[3]);
        lanes::transposeQuads (rows[4], rows[5], rows[6], rows[7]);
        for (std::size_t k = 0; k < quad; ++k)
        {
            lanes::storeQuad (frameLines[t + k].data(), rows[k]);
            lanes::storeQuad (frameLines[t + k].data() + quad, rows[quad + k]);
        }
    }

    // What the network computed, back into the lines in line order; the positions move on.
    KESTRAND_INLINE void writeLines (std::size_t frames) noexcept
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
        advanceLines (frames);
    }

    // Every line's read and write position moves on by `frames`, which never passes its end.
    void advanceLines (std::size_t frames) noexcept
    {
        for (auto& line : lines)
            if ((line.position += frames) == line.buffer.size())
                line.position = 0;
    }

    // The mix, the output gain and the wet meter, four frames at a time (the output gain and
    // the meter in double precision); returns the chunk's largest meter value.
    KESTRAND_INLINE float mixOutput (float* outL, float* outR, std::size_t frames) noexcept
    {
        Quad loudest {};
        for (std::size_t t = 0; t < frames; t += quad)
        {
            const Quad wetL = lanes::loadQuad (tapL.data() + t);
            const Quad wetR = lanes::loadQuad (tapR.data() + t);
            const Quad amount = lanes::loadQuad (wet.data() + t);
            const Quad breath = lanes::loadQuad (breathing.data() + t);

            const Quad louder = lanes::larger (lanes::magnitude (wetL), lanes::magnitude (wetR));
            const Quad meterQuad = lanes::productInDoubles (outputGainAt.data() + t, louder, breath, amount);

            const Quad mixedL = lanes::loadQuad (dryL.data() + t) * (1.0f - amount) + amount * breath * wetL;
            const Quad mixedR = lanes::loadQuad (dryR.data() + t) * (1.0f - amount) + amount * breath * wetR;
            const Quad left = lanes::productInDoubles (outputGainAt.data() + t, mixedL);
            const Quad right = lanes::productInDoubles (outputGainAt.data() + t, mixedR);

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
                const QuadBits inside =
                    lanes::lessBits (lanes::makeBits (0, 1, 2, 3), lanes::splatBits (static_cast<std::int32_t> (count)));
                loudest = lanes::larger (loudest, lanes::keep (inside, meterQuad));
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

    // Every smoothed value and target starts where the default settings put it (the
    // constructor); prepare and reset set them again for a rate.
    std::array<Line, network::lineCount> lines;
    LineValues lowpass {};    // each line's damping filter state
    LineValues gain {};       // each line's smoothed decay gain
    LineValues gainTarget {}; // each line's decay gain from set
    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float breathingGain = 1.0f;
    float wetMix = 0.0f;
    float wetEnable = 0.0f;
    float breathingAmount = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float duckCoeff = 0.0f;
    float bloomCoeff = 0.0f;
    float smoothCoeff = 0.0f;
    float meter = 0.0f;
    double outputGain = 0.0;
    double outputGainTarget = 0.0;
    float damping = 0.0f;
    float dampingTarget = 0.0f;
    float threshold = 0.0f;
    float thresholdTarget = 0.0f;
    Settings settings;
    bool wideLanes = wideLanesSupported();
    bool targetsValid = false; // whether the targets follow the stored settings at this rate

    // Per-frame values of the current chunk, padded to whole quads.
    std::array<float, 2 * chunk + 2>
        dryPairs {}; // each frame's left and right input, side by side (a quad read from the last frame stays inside)
    std::array<float*, network::lineCount> heads {}; // each line's first sample of the chunk
    std::array<float, chunk> dryL {}, dryR {}, peaks {}, breathing {}, wet {}, tapL {}, tapR {};
    std::array<double, chunk> outputGainAt {};
    alignas (32) std::array<LineValues, chunk> frameLines {}; // each frame's raw delay outputs, then what the lines take in
};

} // namespace kestrand
