// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The detector, the breathing gain and the smoothed values: what moves beside the network
// once per frame.

#include "engine/Network.h"
#include "engine/Quad.h"

namespace kestrand
{

// Where the detector and every smoothed value stand: the engine's own values, held in
// locals while a chunk runs.
struct SmoothedValues
{
    float envelope;      // the detector's follower of the louder input
    float breathingGain; // what the wet signal is multiplied by, 1 - depth .. 1
    float threshold;     // the detector's level for half its effect
    float breathingAmount;
    float wetMix;
    float wetEnable; // 0 while bypassed: the bypass fade
    float damping;   // the lines' lowpass coefficient
    double outputGain;
};

// What the smoothed values move towards and how fast, constant for a chunk.
struct SmoothingTargets
{
    // One-pole coefficients (the share of the distance to the target covered each frame).
    float attackCoeff;  // the detector rising
    float releaseCoeff; // the detector falling
    float duckCoeff;    // the breathing gain falling
    float bloomCoeff;   // the breathing gain rising
    float smoothCoeff;  // every other smoothed value
    // The targets themselves.
    float threshold, breathingAmount, wetMix, wetEnable, damping;
    double outputGain;
    // The breathing depth and the wet amount while nothing moves.
    float steadyDepth, steadyWet;
};

// The gains one frame's output is made with.
struct FrameGains
{
    float breathing;
    float wet;
    double output;
};

// One frame: the detector follows the frame's louder input, the breathing gain follows the
// detector, the other smoothed values move one step. When `steady`, the smoothed values other than the
// detector and the breathing gain are constants.
template <bool steady>
KESTRAND_INLINE FrameGains advance (SmoothedValues& c, const SmoothingTargets& k, float peak) noexcept
{
    c.envelope += (peak - c.envelope) * (peak > c.envelope ? k.attackCoeff : k.releaseCoeff);
    if constexpr (! steady)
    {
        c.threshold += (k.threshold - c.threshold) * k.smoothCoeff;
        c.breathingAmount += (k.breathingAmount - c.breathingAmount) * k.smoothCoeff;
    }
    const float depth = steady ? k.steadyDepth : network::breathingDepth * c.breathingAmount;
    const float target = 1.0f - depth * c.envelope / (c.envelope + c.threshold + network::detectorEpsilon);
    c.breathingGain += (target - c.breathingGain) * (target < c.breathingGain ? k.duckCoeff : k.bloomCoeff);

    if constexpr (steady)
        return { .breathing = c.breathingGain, .wet = k.steadyWet, .output = c.outputGain };

    c.wetMix += (k.wetMix - c.wetMix) * k.smoothCoeff;
    c.wetEnable += (k.wetEnable - c.wetEnable) * k.smoothCoeff;
    c.damping += (k.damping - c.damping) * k.smoothCoeff;
    const float wet = c.wetMix * c.wetEnable;
    c.outputGain += (k.outputGain - c.outputGain) * static_cast<double> (k.smoothCoeff);
    return { .breathing = c.breathingGain, .wet = wet, .output = c.outputGain };
}

} // namespace kestrand
