// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The detector, the breathing gain and the smoothed values: what moves beside the network
// once per frame.

#include "engine/Network.h"
#include "engine/Quad.h"
#include "engine/Settings.h"

#include <algorithm>

namespace kestrand
{

// Where the detector and every smoothed value stand: the engine's own values, held in
// locals while frames run.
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

// What the smoothed values move towards and how fast, constant for a block.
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

// The detector rises with the attack coefficient and falls with the release one, and the
// breathing gain falls with the duck coefficient and rises with the bloom one. The attack is
// faster than the release and the duck faster than any bloom, so each step is the product with
// the faster coefficient exactly when that product is the larger in the direction of the move:
// the step is the larger (the envelope) or the smaller (the breathing gain) of the two products,
// the same bits as choosing the coefficient first, without waiting for a comparison.
static_assert (network::attackSeconds < network::releaseSeconds);
static_assert (network::duckSeconds < limits::bloomMs.low / 1000.0);

// The breathing target divides by envelope + threshold + detectorEpsilon. The envelope is never
// negative and the threshold never below that of the lowest sensitivity, 10^(-54 / 20) = 0.001995,
// which is above 2^-9 (-54.19 dB), where half a float's step is 2^-33: an epsilon below that
// never changes the sum, so it is left out, with the same bits.
static_assert (limits::sensitivityDb.low > -54.18f && network::detectorEpsilon < 0x1p-33f);

// One frame: the detector follows the frame's louder input, the breathing gain follows the
// detector, the other smoothed values move one step. When `steady`, the smoothed values other than the
// detector and the breathing gain are constants.
template <bool steady>
KESTRAND_INLINE FrameGains advance (SmoothedValues& c, const SmoothingTargets& k, float peak) noexcept
{
    const float rise = peak - c.envelope;
    c.envelope += std::max (rise * k.releaseCoeff, rise * k.attackCoeff);
    if constexpr (! steady)
    {
        c.threshold += (k.threshold - c.threshold) * k.smoothCoeff;
        c.breathingAmount += (k.breathingAmount - c.breathingAmount) * k.smoothCoeff;
    }
    const float depth = steady ? k.steadyDepth : network::breathingDepth * c.breathingAmount;
    const float target = 1.0f - depth * c.envelope / (c.envelope + c.threshold);
    const float opening = target - c.breathingGain;
    c.breathingGain += std::min (opening * k.bloomCoeff, opening * k.duckCoeff);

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
