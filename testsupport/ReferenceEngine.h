// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plain sample-by-sample engine, kept as the reference that the block engine in
// source/engine/Engine.h must match bit for bit: every step of every tick written out in
// order. It shares the engine's numbers (engine/Network.h) but none of its arithmetic.

#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestrand::reference
{

using kestrand::Settings;
namespace network = kestrand::network;
namespace limits = kestrand::limits;
using kestrand::smoothingCoefficient;

// Call prepare before tick; it sizes the lines and then runs set and reset in that order. After
// that, set takes new settings and tick makes one output frame. All state is public so tests can
// compare it field by field with the block engine.
class ReferenceEngine
{
public:
    // One delay line: a circular buffer read and then written at the same position, a one-pole
    // lowpass on what it reads, and a feedback gain that glides toward gainTarget.
    struct Line
    {
        std::vector<float> buffer;
        std::size_t position = 0;
        float lowpass = 0.0f;
        float gain = 0.0f;
        float gainTarget = 0.0f;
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
            // Rounds the delay to whole samples, then ORs in 1 to make the length odd. For
            // example, 1426.3 samples gives floor(1426.8) = 1426, and the OR makes it 1427.
            const auto length = static_cast<std::size_t> (std::floor (sampleRate * network::delayMs[i] / 1000.0 + 0.5)) | 1u;
            lines[i].buffer.assign (length, 0.0f);
        }

        // These four coefficients depend only on the rate, so they change only here. The
        // coefficients that depend on settings are made in set.
        attackCoeff = smoothingCoefficient (sampleRate, network::attackSeconds);
        releaseCoeff = smoothingCoefficient (sampleRate, network::releaseSeconds);
        duckCoeff = smoothingCoefficient (sampleRate, network::duckSeconds);
        smoothCoeff = smoothingCoefficient (sampleRate, network::smoothSeconds);

        // set runs again because its targets (bloomCoeff, dampingTarget and each line's
        // gainTarget) depend on the new rate and the new buffer lengths. It must come before
        // reset, which copies those targets into the live values.
        set (settings);
        reset();
    }

    // Clamps and stores the settings and computes every target. Once per block; never allocates.
    void set (Settings newSettings) noexcept
    {
        // Every field is brought into its range before any target is derived from it.
        newSettings.breathing = limits::clamp (newSettings.breathing, limits::fraction);
        newSettings.space = limits::clamp (newSettings.space, limits::fraction);
        newSettings.bloom = limits::clamp (newSettings.bloom, limits::bloomMs);
        newSettings.warmth = limits::clamp (newSettings.warmth, limits::fraction);
        newSettings.mix = limits::clamp (newSettings.mix, limits::fraction);
        newSettings.sensitivity = limits::clamp (newSettings.sensitivity, limits::sensitivityDb);
        newSettings.output = limits::clamp (newSettings.output, limits::outputDb);
        settings = newSettings;

        // Bypass, or an output level within outputUnityBelowDb of 0 dB, gives exactly 1. Otherwise
        // dB becomes a factor; for example, 6 dB gives 10^0.3 ≈ 1.995.
        if (settings.bypass || std::abs (settings.output) < network::outputUnityBelowDb)
            outputGainTarget = 1.0;
        else
            outputGainTarget = std::pow (10.0, static_cast<double> (settings.output) / 20.0);

        // bloom is in milliseconds. Here it becomes the rate at which the breathing gain rises
        // again after a duck.
        bloomCoeff = smoothingCoefficient (sampleRate, static_cast<double> (settings.bloom) / 1000.0);
        thresholdTarget = static_cast<float> (std::pow (10.0, static_cast<double> (settings.sensitivity) / 20.0));

        // Warmth 0 gives ten times warmCutoffHz and warmth 1 gives warmCutoffHz itself. The next
        // line caps the result at a fraction of the rate, and the line after turns it into a
        // one-pole coefficient.
        const double brightCutoff = network::warmCutoffHz * std::pow (10.0, 1.0 - static_cast<double> (settings.warmth));
        const double cutoff = std::min (network::maxCutoffFraction * sampleRate, brightCutoff);
        dampingTarget = static_cast<float> (1.0 - std::exp (-2.0 * pi * cutoff / sampleRate));

        const double space = settings.space;
        // The decay time grows with the square of space.
        const double decaySeconds = network::shortestDecaySeconds + network::decayRangeSeconds * space * space;
        for (auto& line : lines)
        {
            const auto length = static_cast<double> (line.buffer.size());
            // A line passes its signal sampleRate*decaySeconds/length times in decaySeconds.
            // Taking this root of decayFloor makes those passes multiply to decayFloor, so long
            // and short lines fade at the same rate.
            line.gainTarget = static_cast<float> (std::pow (network::decayFloor, length / (sampleRate * decaySeconds)));
        }
    }

    // Silences the delay memory and jumps every smoothed value to its target.
    void reset() noexcept
    {
        for (auto& line : lines)
        {
            // The gain jumps to gainTarget, so set must already have run for the current rate.
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
            line.position = 0;
            line.lowpass = 0.0f;
            line.gain = line.gainTarget;
        }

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

    // The buffers stay empty until prepare has run.
    bool isPrepared() const noexcept { return ! lines[0].buffer.empty(); }

    // One stereo sample through the whole sound. Requires a prepared engine.
    Frame tick (float left, float right) noexcept
    {
        // Non-finite input becomes 0 and the rest is clamped to ±maxInput, so nothing larger
        // enters the feedback.
        const float inL = sanitise (left);
        const float inR = sanitise (right);

        // The detector runs first, so the breathing gain used in this tick already includes this
        // sample.
        follow (inL, inR);

        // Each smoothed value moves the fraction smoothCoeff of its remaining distance per sample.
        wetMix += (settings.mix - wetMix) * smoothCoeff;
        wetEnable += ((settings.bypass ? 0.0f : 1.0f) - wetEnable) * smoothCoeff;
        damping += (dampingTarget - damping) * smoothCoeff;

        std::array<float, network::lineCount> delayed;
        std::array<float, network::lineCount> feedback;
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            auto& line = lines[i];
            // The read comes before this tick's write to the same slot, so each line delays by
            // exactly buffer.size() samples.
            delayed[i] = line.buffer[line.position];
            line.lowpass += (delayed[i] - line.lowpass) * damping;
            // Values below flushBelow are set to exact zero, so a fading tail ends in silence
            // instead of tiny numbers.
            if (std::abs (line.lowpass) < network::flushBelow)
                line.lowpass = 0.0f;
            line.gain += (line.gainTarget - line.gain) * smoothCoeff;
            feedback[i] = line.lowpass * line.gain;
        }

        // Every line's feedback reaches every line. The transform is unscaled, so hadamardScale is
        // applied when writing.
        const auto mixed = hadamard (feedback);

        for (std::size_t j = 0; j < network::lineCount; ++j)
        {
            auto& line = lines[j];
            // Even lines take the left input and odd lines the right, each with its own injection
            // sign.
            const float input = (j % 2 == 0) ? inL : inR;
            line.buffer[line.position] = network::hadamardScale * mixed[j] + network::injection[j] * input;
            if (++line.position == line.buffer.size())
                line.position = 0;
        }

        float sumL = 0.0f;
        float sumR = 0.0f;
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            // The taps read the raw delayed values, before damping and gain. This is why an
            // impulse's first pass comes out undamped.
            sumL += network::leftTap[i] * delayed[i];
            sumR += network::rightTap[i] * delayed[i];
        }
        const float wetL = network::tapGain * sumL;
        const float wetR = network::tapGain * sumR;

        outputGain += (outputGainTarget - outputGain) * static_cast<double> (smoothCoeff);

        // Bypass ramps wetEnable to 0, and set also sends the output gain to 1, so bypass glides
        // to the dry input.
        const float wet = wetMix * wetEnable;
        // The meter shows the wet level as heard: after breathing, mix and output gain.
        meter = static_cast<float> (outputGain * static_cast<double> (std::max (std::abs (wetL), std::abs (wetR)))
                                    * static_cast<double> (breathingGain) * static_cast<double> (wet));

        const float mixedL = inL * (1.0f - wet) + wet * breathingGain * wetL;
        const float mixedR = inR * (1.0f - wet) + wet * breathingGain * wetR;
        return { static_cast<float> (outputGain * static_cast<double> (mixedL)),
                 static_cast<float> (outputGain * static_cast<double> (mixedR)) };
    }

    std::array<Line, network::lineCount> lines;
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
    // 10^(-30/20), the threshold for a sensitivity of -30 dB under the formula in set. reset
    // overwrites it.
    float threshold = 0.03162f;
    float thresholdTarget = 0.03162f;
    Settings settings;

private:
    static constexpr double pi = 3.14159265358979323846;

    static float sanitise (float sample) noexcept
    {
        if (! std::isfinite (sample))
            return 0.0f;
        // Rejecting non-finite values first matters, because a NaN can't be clamped into range.
        return std::clamp (sample, -network::maxInput, network::maxInput);
    }

    // The playing detector and the breathing gain that follows it.
    void follow (float inL, float inR) noexcept
    {
        const float peak = std::max (std::abs (inL), std::abs (inR));
        // The envelope rises at the attack rate and falls at the release rate.
        envelope += (peak - envelope) * (peak > envelope ? attackCoeff : releaseCoeff);
        threshold += (thresholdTarget - threshold) * smoothCoeff;
        breathingAmount += (settings.breathing - breathingAmount) * smoothCoeff;

        // The ratio envelope/(envelope+threshold) goes toward 1 for loud playing and is about 0.5
        // at the threshold. So the gain dips by up to breathingDepth*breathingAmount.
        const float target =
            1.0f - network::breathingDepth * breathingAmount * envelope / (envelope + threshold + network::detectorEpsilon);
        // The gain falls at the duck rate and comes back at the bloom rate.
        breathingGain += (target - breathingGain) * (target < breathingGain ? duckCoeff : bloomCoeff);
    }

    // The 8-point Walsh-Hadamard transform in three butterfly stages (unscaled).
    static std::array<float, network::lineCount> hadamard (const std::array<float, network::lineCount>& g) noexcept
    {
        // The butterflies pair values at distance 1, then 2, then 4. Output i is the sum of g[j]
        // with a sign of (-1)^popcount(i&j). Applying the transform twice multiplies by 8.
        const float k0 = g[0] + g[1], k1 = g[0] - g[1], k2 = g[2] + g[3], k3 = g[2] - g[3];
        const float k4 = g[4] + g[5], k5 = g[4] - g[5], k6 = g[6] + g[7], k7 = g[6] - g[7];

        const float m0 = k0 + k2, m2 = k0 - k2, m1 = k1 + k3, m3 = k1 - k3;
        const float m4 = k4 + k6, m6 = k4 - k6, m5 = k5 + k7, m7 = k5 - k7;

        return { m0 + m4, m1 + m5, m2 + m6, m3 + m7, m0 - m4, m1 - m5, m2 - m6, m3 - m7 };
    }
};

} // namespace kestrand::reference
