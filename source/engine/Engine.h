// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The whole sound of Kestrand: an eight-line feedback delay network with damping, decay,
// dry/wet mix, a smoothed bypass fade and output trim, plus the playing detector whose
// breathing gain pulls the wet signal back while the input plays. Plain C++, no framework.
//
// What each frame depends on from the frame before is only the recurrences: the eight lines'
// damping filters (one vector of eight lanes), the detector's envelope, the breathing gain and
// the smoothed values. Everything else (reading and writing the lines, the wet taps, the
// Hadamard mix, the output mix and the meter) is independent work, done eight frames at a time
// with one line or one channel per vector, and turned between that line order and the
// recurrences' frame order by 8 x 8 transposes. Audio runs in groups of eight frames through
// three stages, each group read one step ahead of its recurrences and written back two steps
// behind them, so that the processor runs the independent work of the groups around it while
// a group's recurrences run:
//   read:        the inputs sanitised, the lines' samples read, the wet taps summed, the
//                samples turned into frame order;
//   recurrences: frame by frame, the detector and the smoothed values move and the lines are
//                damped and decayed;
//   write:       the results turned back into line order, mixed by the Hadamard transform with
//                the input fed in and written into the lines; the dry/wet mix, the output gain,
//                the meter and the output peak.
// The lanes are two halves of four, or one of eight where the processor has AVX2. While the
// smoothed values have settled they run as constants. The frames of a block that do not fill a
// group run one at a time (tick), straight through the same arithmetic.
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
#include <cstring>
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

    // The largest values of a block.
    struct Peaks
    {
        float meter;  // the largest wet meter value
        float output; // the largest magnitude of an output sample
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

        DelayLines::Indices lengths;
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            // Rounded half up, then made odd (an even length grows by one): odd lengths share no
            // factor of two, so the lines' echoes do not pile up on common multiples.
            lengths[i] = static_cast<std::size_t> (std::floor (sampleRate * network::delayMs[i] / 1000.0 + 0.5)) | 1u;
        }
        lines.resize (lengths);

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
        // Hosts set the same settings block after block: those change nothing.
        if (! targetsValid || ! sameSettings (newSettings, settings))
            apply (newSettings);
    }

    // Silences the delay memory and jumps every smoothed value to its target.
    void reset() noexcept
    {
        lines.clear();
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
        steady = isSteady();
    }

    bool isPrepared() const noexcept { return ! lines.memory.empty(); }

    // Whether this processor can run the eight lines as one 8-lane vector (AVX2).
    static bool wideLanesSupported() noexcept { return lanes::wideLanesSupported(); }

    // Runs the 8-lane path where the processor has it (the default) or the 4-lane path that
    // every processor runs; both give the same bits.
    void preferWideLanes (bool prefer) noexcept { wideLanes = prefer && wideLanesSupported(); }
    bool usesWideLanes() const noexcept { return wideLanes; }

    // One stereo sample through the whole sound, exactly as process would run it, straight
    // through in frame order: for one frame, the groups' turns between line and frame order
    // would cost more than the arithmetic. Requires a prepared engine.
    Frame tick (float left, float right) noexcept
    {
        if (! steady)
            steady = isSteady();
        return steady ? tickWith<true> (left, right) : tickWith<false> (left, right);
    }

    // Runs `frames` stereo samples through the whole sound, exactly as that many ticks would,
    // and returns the largest wet meter value and output magnitude among them. The outputs may
    // be the inputs. Requires a prepared engine.
    Peaks process (const float* inL, const float* inR, float* outL, float* outR, int frames) noexcept
    {
        Peaks peaks { .meter = 0.0f, .output = 0.0f };
        const auto total = static_cast<std::size_t> (std::max (frames, 0));
        const std::size_t grouped = total - total % group;
        if (grouped > 0)
            processGroups (inL, inR, outL, outR, grouped, peaks);
        for (std::size_t done = grouped; done < total; ++done)
        {
            const Frame out = tick (inL[done], inR[done]);
            outL[done] = out.left;
            outR[done] = out.right;
            peaks.meter = std::max (peaks.meter, meter);
            peaks.output = std::max (peaks.output, std::max (std::abs (out.left), std::abs (out.right)));
        }
        return peaks;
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
    std::size_t lineLength (std::size_t line) const noexcept { return lines.length[line]; }

private:
    // Clamps and stores the settings and computes the targets that changed.
    void apply (Settings newSettings) noexcept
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
        // A target that moves makes the smoothed values move again.
        if (outputChanged || sensitivityChanged || warmthChanged || spaceChanged || changed (&Settings::breathing)
            || changed (&Settings::mix))
            steady = false;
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
                const auto length = static_cast<double> (lines.length[i]);
                gainTarget[i] = static_cast<float> (std::pow (network::decayFloor, length / (sampleRate * decaySeconds)));
            }
        }
    }

    using Quad = lanes::Quad;

    static constexpr double pi = 3.14159265358979323846;
    static constexpr std::size_t group = 8;                                  // frames run together, one per lane
    static constexpr std::size_t movingRun = 64;                             // frames between two looks at moving values
    static constexpr std::size_t inFlight = 3;                               // groups between reading and writing back
    static constexpr int flushBits = lanes::floatBits (network::flushBelow); // a filter state below this becomes zero

    // Every line's input gain is one magnitude with a sign of its own: the two products with the
    // inputs are taken once and added or taken away (-(g x) is exactly (-g) x).
    static constexpr float injectionGain = network::injection[0];
    static_assert (std::all_of (network::injection.begin(), network::injection.end(),
                                [] (float gain) { return exactlyEqual (gain, injectionGain) || exactlyEqual (gain, -injectionGain); }));

    // A group's frames and the lines are both eight: a transpose turns one order into the other.
    static_assert (group == network::lineCount);
    // A group is read while the groups up to three before it still wait to be written back, and
    // no line is shorter than 239 samples (the shortest at the lowest rate): every sample a group
    // reads was written back before.
    static_assert ((inFlight + 1) * group < network::minSampleRate * network::delayMs[0] / 1000.0);

    // The eight delay lines in one block of memory. Each line is a ring of `length` samples
    // followed by a copy of its first `group` samples, so that the samples of any group of frames
    // are one run in memory, wherever the ring wraps. A line's cursor is where the next frame
    // reads and writes (an index into the memory, so that a copied engine keeps its own).
    struct DelayLines
    {
        using Indices = std::array<std::size_t, network::lineCount>;

        std::vector<float> memory;
        Indices start {}, length {}, cursor {};
        std::size_t calmFrames = 0; // frames every line can run with nothing but a step of its cursor

        void resize (const Indices& lengths)
        {
            std::size_t total = 0;
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                start[i] = total;
                length[i] = lengths[i];
                total += lengths[i] + group;
            }
            memory.assign (total, 0.0f);
            clear();
        }

        void clear() noexcept
        {
            std::fill (memory.begin(), memory.end(), 0.0f);
            cursor = start;
            calmFrames = 0;
        }

        // Where each line's next `count` frames read and write (one run per line), the cursors
        // moved on past them. While every line stays clear of its first `group` samples and of
        // its end, that is one step of each cursor; otherwise each line wraps on its own, and
        // true says that the samples written there must be mirrored.
        KESTRAND_INLINE bool take (std::size_t count, std::array<float*, network::lineCount>& at) noexcept
        {
            float* const base = memory.data();
            KESTRAND_UNROLL
            for (std::size_t i = 0; i < network::lineCount; ++i)
                at[i] = base + cursor[i];
            if (calmFrames >= count)
            {
                calmFrames -= count;
                KESTRAND_UNROLL
                for (std::size_t i = 0; i < network::lineCount; ++i)
                    cursor[i] += count;
                return false;
            }
            calmFrames = std::numeric_limits<std::size_t>::max();
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                cursor[i] += count;
                if (cursor[i] >= start[i] + length[i])
                    cursor[i] -= length[i];
                const std::size_t position = cursor[i] - start[i];
                calmFrames = std::min (calmFrames, position < group ? 0 : length[i] - position - 1);
            }
            return true;
        }

        // After `count` samples were written at each `at`: samples written at a line's start are
        // copied past its end, and samples written past its end are copied to its start.
        void mirror (const std::array<float*, network::lineCount>& at, std::size_t count) noexcept
        {
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                float* const line = memory.data() + start[i];
                const auto first = static_cast<std::size_t> (at[i] - line);
                for (std::size_t k = first; k < group && k < first + count; ++k)
                    line[length[i] + k] = line[k];
                for (std::size_t k = length[i]; k < first + count; ++k)
                    line[k - length[i]] = line[k];
            }
        }
    };

    // One group of frames, from reading to writing back.
    struct alignas (32) Group
    {
        std::array<LineValues, group> frames;         // each frame's delay outputs, then its damped and decayed lines
        std::array<float*, network::lineCount> heads; // where each line's samples of the group are
        bool nearEdge;                                // whether a line's samples meet its copied start (see DelayLines)
        std::array<float, group> dryL, dryR;          // the sanitised inputs
        std::array<float, group> peaks;               // each frame's louder input, for the detector
        std::array<float, group> tapL, tapR;          // the wet taps
        std::array<float, group> breathing, wet;      // each frame's breathing gain and wet amount
        std::array<double, group> outputGain;         // each frame's output gain
    };

    // How a group's output is made: with smoothed values that move, or settled ones, or
    // settled with an output gain of exactly 1, where the output needs no product in double
    // precision (the same bits).
    enum class Mix
    {
        moving,
        steady,
        unity
    };

    // The recurrences' state, in locals while groups run.
    template <typename Lines>
    struct Chains
    {
        Lines filtered;    // each line's damping filter
        Lines decay;       // each line's smoothed decay gain
        Lines decayTarget; // what it moves towards
        SmoothedValues smoothed;
    };

    float wetEnableTarget() const noexcept { return settings.bypass ? 0.0f : 1.0f; }

    template <typename Value>
    static bool sameBits (Value a, Value b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (Value)) == 0;
    }

    static bool sameSettings (const Settings& a, const Settings& b) noexcept
    {
        return sameBits (a.breathing, b.breathing) && sameBits (a.space, b.space) && sameBits (a.bloom, b.bloom)
               && sameBits (a.warmth, b.warmth) && sameBits (a.mix, b.mix) && sameBits (a.sensitivity, b.sensitivity)
               && a.bypass == b.bypass && sameBits (a.output, b.output);
    }

    // x + (target - x) * coeff gives x again, bit for bit: a smoothed value that no longer
    // moves, and will not move for as long as its target stays.
    template <typename Value>
    static bool settled (Value value, Value goal, Value coeff) noexcept
    {
        return sameBits (value + (goal - value) * coeff, value);
    }

    // Whether every smoothed value except the detector holds still, so that frames can run
    // with them as constants (the same values every frame would compute).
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

    // The detector and the smoothed values, held in locals while frames run.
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

    // The two wet taps of raw delay outputs (one frame's floats, or eight frames of each line),
    // each line added or taken away by its tap sign, in line order.
    template <typename Value>
    KESTRAND_INLINE static void sumTaps (const std::array<Value, network::lineCount>& rows, Value& left, Value& right) noexcept
    {
        Value sumL {}, sumR {};
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            sumL = network::leftTap[i] > 0.0f ? sumL + rows[i] : sumL - rows[i];
            sumR = network::rightTap[i] > 0.0f ? sumR + rows[i] : sumR - rows[i];
        }
        left = network::tapGain * sumL;
        right = network::tapGain * sumR;
    }

    // The unscaled Walsh-Hadamard transform of eight lines' values in three butterfly stages:
    // each pair of lines `distance` apart becomes (first + second, first - second).
    template <typename Value>
    KESTRAND_INLINE static void hadamard (std::array<Value, network::lineCount>& x) noexcept
    {
        butterflies<1> (x);
        butterflies<2> (x);
        butterflies<4> (x);
    }

    template <std::size_t distance, typename Value>
    KESTRAND_INLINE static void butterflies (std::array<Value, network::lineCount>& x) noexcept
    {
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; i += 2 * distance)
            KESTRAND_UNROLL
        for (std::size_t j = i; j < i + distance; ++j)
        {
            const Value first = x[j], second = x[j + distance];
            x[j] = first + second;
            x[j + distance] = first - second;
        }
    }

    // What lanes::sanitised gives one sample, on its bits: no limit or non-finite value is
    // there to compare as a float, and a magnitude orders as its bits do.
    static float sanitised (float sample) noexcept
    {
        constexpr std::uint32_t magnitudeMask = 0x7fffffffu;
        constexpr auto limit = __builtin_bit_cast(std::uint32_t, network::maxInput);
        constexpr auto largest = __builtin_bit_cast(std::uint32_t, std::numeric_limits<float>::max());
        const auto bits = __builtin_bit_cast(std::uint32_t, sample);
        const std::uint32_t size = bits & magnitudeMask;
        const std::uint32_t kept = (bits ^ size) | std::min (size, limit);
        return __builtin_bit_cast(float, size <= largest ? kept : 0u);
    }

    // The wet signal's level at the output for one frame: the louder wet tap times the output
    // gain, the breathing gain and the wet amount, in double precision, left to right.
    static float meterValue (double outputGain, float wetL, float wetR, float breathing, float amount) noexcept
    {
        return static_cast<float> (outputGain * static_cast<double> (std::max (std::abs (wetL), std::abs (wetR)))
                                   * static_cast<double> (breathing) * static_cast<double> (amount));
    }

    // One frame straight through: read, taps, recurrences, network step on four-lane halves,
    // write-back and mix.
    template <bool steadyValues>
    Frame tickWith (float left, float right) noexcept
    {
        using Lines = lanes::FourLanes;
        const float inL = sanitised (left), inR = sanitised (right);

        std::array<float*, network::lineCount> at;
        const bool nearEdge = lines.take (1, at);
        LineValues delayed;
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; ++i)
            delayed[i] = *at[i];
        float wetL, wetR;
        sumTaps (delayed, wetL, wetR);

        SmoothedValues c = loadSmoothed();
        const auto gains = advance<steadyValues> (c, smoothingTargets(), std::max (std::abs (inL), std::abs (inR)));
        Lines decay = Lines::load (gain.data());
        if constexpr (! steadyValues)
        {
            decay = decay + (Lines::load (gainTarget.data()) - decay) * smoothCoeff;
            decay.store (gain.data());
        }
        Lines filtered = Lines::load (lowpass.data());
        filtered = (filtered + (Lines::load (delayed.data()) - filtered) * c.damping).flushedBelow (flushBits);
        filtered.store (lowpass.data());
        storeSmoothed (c);

        const Lines mixed = Lines::butterfly<4> (Lines::butterfly<2> (Lines::butterfly<1> (filtered * decay)));
        const Lines input = Lines::pairs (lanes::makeQuad (inL, inR, inL, inR));
        LineValues written;
        (network::hadamardScale * mixed + Lines::load (network::injection.data()) * input).store (written.data());
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; ++i)
            *at[i] = written[i];
        if (nearEdge)
            lines.mirror (at, 1);

        const float amount = gains.wet;
        const float scaled = amount * gains.breathing;
        const float mixedL = inL * (1.0f - amount) + scaled * wetL;
        const float mixedR = inR * (1.0f - amount) + scaled * wetR;
        meter = meterValue (gains.output, wetL, wetR, gains.breathing, amount);
        return { static_cast<float> (gains.output * static_cast<double> (mixedL)),
                 static_cast<float> (gains.output * static_cast<double> (mixedR)) };
    }

    // The first `frames` frames of a block, a whole number of groups. While the smoothed values
    // move, whether they have settled is asked again after every few groups.
    void processGroups (const float* inL, const float* inR, float* outL, float* outR, std::size_t frames, Peaks& peaks) noexcept
    {
        for (std::size_t done = 0; done < frames;)
        {
            if (! steady)
                steady = isSteady();
            const std::size_t count = steady ? frames - done : std::min (frames - done, movingRun);
            runGroups (inL + done, inR + done, outL + done, outR + done, count / group, peaks);
            done += count;
        }
    }

    // `count` groups of frames, on the lanes this engine runs and with the mix the smoothed
    // values allow.
    void runGroups (const float* inL, const float* inR, float* outL, float* outR, std::size_t count, Peaks& peaks) noexcept
    {
        const Mix mix = ! steady ? Mix::moving : exactlyEqual (outputGain, 1.0) ? Mix::unity : Mix::steady;
#if KESTRAND_WIDE_LANES
        if (wideLanes)
            return runGroupsWide (mix, inL, inR, outL, outR, count, peaks);
#endif
        runGroupsOn<lanes::FourLanes> (mix, inL, inR, outL, outR, count, peaks);
    }

#if KESTRAND_WIDE_LANES
    // The groups compiled for AVX2: 8-lane vectors throughout, and the double-precision work in
    // 256-bit registers.
    __attribute__ ((target ("avx2"))) void runGroupsWide (Mix mix, const float* inL, const float* inR, float* outL, float* outR,
                                                          std::size_t count, Peaks& peaks) noexcept
    {
        runGroupsOn<lanes::EightLanes> (mix, inL, inR, outL, outR, count, peaks);
    }
#endif

    template <typename Lines>
    KESTRAND_INLINE void runGroupsOn (Mix mix, const float* inL, const float* inR, float* outL, float* outR, std::size_t count,
                                      Peaks& peaks) noexcept
    {
        switch (mix)
        {
            case Mix::moving: return runGroupsWith<Lines, Mix::moving> (inL, inR, outL, outR, count, peaks);
            case Mix::steady: return runGroupsWith<Lines, Mix::steady> (inL, inR, outL, outR, count, peaks);
            case Mix::unity: return runGroupsWith<Lines, Mix::unity> (inL, inR, outL, outR, count, peaks);
        }
    }

    // The three stages over `count` groups, each group read one step ahead of its recurrences
    // and written back one step behind them (two groups in flight, alternating).
    template <typename Lines, Mix mix>
    KESTRAND_INLINE void runGroupsWith (const float* inL, const float* inR, float* outL, float* outR, std::size_t count,
                                        Peaks& peaks) noexcept
    {
        const auto k = smoothingTargets();
        Chains<Lines> chains { .filtered = Lines::load (lowpass.data()),
                               .decay = Lines::load (gain.data()),
                               .decayTarget = Lines::load (gainTarget.data()),
                               .smoothed = loadSmoothed() };
        if constexpr (mix != Mix::moving)
            for (auto& g : groups)
            {
                g.wet.fill (k.steadyWet);
                g.outputGain.fill (outputGain);
            }

        constexpr bool moving = mix == Mix::moving;
        Lines loudestMeter {}, loudestOutput {};
        alignas (32) std::array<double, 4> largestKeys {};
        // Group n is held in groups[n % 3]; groups n - 2 and n + 1 share the slot after it, which
        // is written back before it is read again. The slots turn once per group.
        Group* current = &groups[0];
        Group* oldest = &groups[1];
        Group* middle = &groups[2];
        readGroup<Lines> (*current, 0, inL, inR);
        for (std::size_t n = 0; n < count; ++n)
        {
            // The recurrences of group n in three stretches, with the writing back of group
            // n - 2 (its lines, then its output) and the reading of group n + 1 between them:
            // work the processor can do while the recurrences wait on their own results.
            if (n >= 2)
                writeLines<Lines> (*oldest);
            runRecurrences<Lines, moving> (*current, chains, k, 0, 2);
            if (n >= 2)
                mixGroup<Lines, mix> (*oldest, n - 2, outL, outR, loudestMeter, largestKeys, loudestOutput);
            runRecurrences<Lines, moving> (*current, chains, k, 2, 4);
            if (n + 1 < count)
                readGroup<Lines> (*oldest, n + 1, inL, inR);
            runRecurrences<Lines, moving> (*current, chains, k, 4, group);
            Group* const done = current;
            current = oldest;
            oldest = middle;
            middle = done;
        }
        for (std::size_t n = count >= 2 ? count - 2 : 0; n < count; ++n)
        {
            writeLines<Lines> (groups[n % inFlight]);
            mixGroup<Lines, mix> (groups[n % inFlight], n, outL, outR, loudestMeter, largestKeys, loudestOutput);
        }

        chains.filtered.store (lowpass.data());
        chains.decay.store (gain.data());
        storeSmoothed (chains.smoothed);
        if constexpr (moving)
            peaks.meter = std::max (peaks.meter, largest (loudestMeter));
        else
        {
            // Each frame's meter value is its key times the wet amount, which is the same for all
            // and never negative, rounded to double and then to float: neither rounding changes
            // the order of the keys, so the largest key gives the largest value, with its bits.
            const double key = std::max (std::max (largestKeys[0], largestKeys[1]), std::max (largestKeys[2], largestKeys[3]));
            peaks.meter = std::max (peaks.meter, static_cast<float> (key * static_cast<double> (k.steadyWet)));
            const Group& last = groups[(count - 1) % inFlight];
            meter = meterValue (outputGain, last.tapL[group - 1], last.tapR[group - 1], last.breathing[group - 1], k.steadyWet);
        }
        peaks.output = std::max (peaks.output, largest (loudestOutput));
    }

    // Read: the group's inputs sanitised, with each frame's louder input for the detector; each
    // line's samples read, summed into the wet taps and turned into frame order.
    template <typename Lines>
    KESTRAND_INLINE void readGroup (Group& g, std::size_t n, const float* inL, const float* inR) noexcept
    {
        const Lines left = Lines::load (inL + n * group).sanitised (network::maxInput);
        const Lines right = Lines::load (inR + n * group).sanitised (network::maxInput);
        left.store (g.dryL.data());
        right.store (g.dryR.data());
        Lines::larger (left.magnitude(), right.magnitude()).store (g.peaks.data());

        std::array<Lines, network::lineCount> rows;
        g.nearEdge = lines.take (group, g.heads);
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; ++i)
            rows[i] = Lines::load (g.heads[i]);
        Lines tapL, tapR;
        sumTaps (rows, tapL, tapR);
        tapL.store (g.tapL.data());
        tapR.store (g.tapR.data());

        Lines::transpose (rows);
        KESTRAND_UNROLL
        for (std::size_t t = 0; t < group; ++t)
            rows[t].store (g.frames[t].data());
    }

    // Recurrences: frame by frame, the detector and the smoothed values move, and each line's
    // delay output is damped and decayed. When not `moving`, the smoothed values other than
    // the detector are constants.
    template <typename Lines, bool moving>
    KESTRAND_INLINE static void runRecurrences (Group& g, Chains<Lines>& chains, const SmoothingTargets& k, std::size_t first,
                                                std::size_t last) noexcept
    {
        KESTRAND_UNROLL
        for (std::size_t t = first; t < last; ++t)
        {
            const auto gains = advance<! moving> (chains.smoothed, k, g.peaks[t]);
            g.breathing[t] = gains.breathing;
            if constexpr (moving)
            {
                g.wet[t] = gains.wet;
                g.outputGain[t] = gains.output;
                chains.decay = chains.decay + (chains.decayTarget - chains.decay) * k.smoothCoeff;
            }
            float* frame = g.frames[t].data();
            chains.filtered =
                (chains.filtered + (Lines::load (frame) - chains.filtered) * chains.smoothed.damping).flushedBelow (flushBits);
            (chains.filtered * chains.decay).store (frame);
        }
    }

    // Write, the lines: the group's damped and decayed lines turned back into line order, mixed
    // by the Hadamard transform, scaled, fed with the input and written into the lines.
    template <typename Lines>
    KESTRAND_INLINE void writeLines (const Group& g) noexcept
    {
        std::array<Lines, network::lineCount> rows;
        KESTRAND_UNROLL
        for (std::size_t t = 0; t < group; ++t)
            rows[t] = Lines::load (g.frames[t].data());
        Lines::transpose (rows);
        hadamard (rows);

        const Lines fedLeft = injectionGain * Lines::load (g.dryL.data()), fedRight = injectionGain * Lines::load (g.dryR.data());
        KESTRAND_UNROLL
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            const Lines fed = i % 2 == 0 ? fedLeft : fedRight;
            const Lines mixed = network::hadamardScale * rows[i];
            (network::injection[i] > 0.0f ? mixed + fed : mixed - fed).store (g.heads[i]);
        }
        if (g.nearEdge)
            lines.mirror (g.heads, group);
    }

    // Write, the output: the dry/wet mix with the breathing gain, the output gain and the wet
    // meter (both in double precision, four frames at a time), the outputs stored; the output
    // peak kept, and the meter's: while values move, the largest meter value; while they hold,
    // the largest meter key, from which the run's end makes the largest value.
    template <typename Lines, Mix mix>
    KESTRAND_INLINE void mixGroup (const Group& g, std::size_t n, float* outL, float* outR, Lines& loudestMeter,
                                   std::array<double, 4>& largestKeys, Lines& loudestOutput) noexcept
    {
        outL += n * group;
        outR += n * group;
        const Lines left = Lines::load (g.dryL.data()), right = Lines::load (g.dryR.data());
        const Lines wetL = Lines::load (g.tapL.data()), wetR = Lines::load (g.tapR.data());
        const Lines amount = Lines::load (g.wet.data()), breath = Lines::load (g.breathing.data());
        const Lines dry = Lines::splat (1.0f) - amount;
        const Lines scaled = amount * breath;
        const Lines mixedL = left * dry + scaled * wetL;
        const Lines mixedR = right * dry + scaled * wetR;

        const Lines louder = Lines::larger (wetL.magnitude(), wetR.magnitude());
        if constexpr (mix == Mix::moving)
        {
            const Lines meters = Lines::fromQuads (lanes::productInDoubles (g.outputGain.data(), louder.template quad<0>(),
                                                                            breath.template quad<0>(), amount.template quad<0>()),
                                                   lanes::productInDoubles (g.outputGain.data() + 4, louder.template quad<1>(),
                                                                            breath.template quad<1>(), amount.template quad<1>()));
            loudestMeter = Lines::larger (loudestMeter, meters);
            meter = meters.template quad<1>()[3];
        }
        else if constexpr (mix == Mix::steady)
        {
            // Held values: only each frame's meter key, the output gain times the louder tap times
            // the breathing gain; the largest is scaled by the wet amount at the end of the run.
            lanes::keepLargerProducts (largestKeys.data(), g.outputGain.data(), louder.template quad<0>(), breath.template quad<0>());
            lanes::keepLargerProducts (largestKeys.data(), g.outputGain.data() + 4, louder.template quad<1>(), breath.template quad<1>());
        }
        else
        {
            // An output gain of exactly 1 leaves the louder tap as it is: the key is the tap times
            // the breathing gain.
            lanes::keepLargerProducts (largestKeys.data(), louder.template quad<0>(), breath.template quad<0>());
            lanes::keepLargerProducts (largestKeys.data(), louder.template quad<1>(), breath.template quad<1>());
        }

        if constexpr (mix == Mix::unity)
        {
            mixedL.store (outL);
            mixedR.store (outR);
            loudestOutput = Lines::larger (loudestOutput, Lines::larger (mixedL.magnitude(), mixedR.magnitude()));
        }
        else
        {
            const Lines gainedL = Lines::fromQuads (lanes::productInDoubles (g.outputGain.data(), mixedL.template quad<0>()),
                                                    lanes::productInDoubles (g.outputGain.data() + 4, mixedL.template quad<1>()));
            const Lines gainedR = Lines::fromQuads (lanes::productInDoubles (g.outputGain.data(), mixedR.template quad<0>()),
                                                    lanes::productInDoubles (g.outputGain.data() + 4, mixedR.template quad<1>()));
            gainedL.store (outL);
            gainedR.store (outR);
            loudestOutput = Lines::larger (loudestOutput, Lines::larger (gainedL.magnitude(), gainedR.magnitude()));
        }
    }

    // The largest of eight values that are never negative.
    template <typename Lines>
    KESTRAND_INLINE static float largest (const Lines& values) noexcept
    {
        const Quad four = lanes::larger (values.template quad<0>(), values.template quad<1>());
        return std::max (std::max (four[0], four[1]), std::max (four[2], four[3]));
    }

    // Every smoothed value and target starts where the default settings put it (the
    // constructor); prepare and reset set them again for a rate.
    DelayLines lines;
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
    bool steady = false;       // whether the smoothed values other than the detector have settled, as last found

    std::array<Group, inFlight> groups {}; // the groups between reading and writing back
};

} // namespace kestrand
