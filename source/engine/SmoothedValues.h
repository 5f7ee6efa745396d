// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The detector, the breathing gain and the smoothed controls: what moves beside the network
// once per frame.

#include "engine/Network.h"

namespace kestrand
{

// Where the detector and every smoothed control stand: the engine's own values, held in
// locals while a chunk runs.
struct Controls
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

// What the controls move towards and how fast, constant for a chunk.
struct ControlTargets
{
    float attack, release, duck, bloom, smooth;
    float threshold, breathingAmount, wetMix, wetEnable, damping;
    double outputGain;
    float steadyDepth, steadyWet; // the breathing depth and the wet amount while nothing moves
};

// The gains one frame's output is made with.
struct FrameGains
{
    float breathing;
    float wet;
    double output;
};

// One frame: the detector follows the frame's louder input, the breathing gain follows the
// detector, the other controls move one step. When `steady`, the controls other than the
// detector and the breathing gain are constants.
template <bool steady>
[[gnu::always_inline]] inline FrameGains advance (Controls& c, const ControlTargets& k, float peak) noexcept
{
    c.envelope += (peak - c.envelope) * (peak > c.envelope ? k.attack : k.release);
    if constexpr (! steady)
    {
        c.threshold += (k.threshold - c.threshold) * k.smooth;
        c.breathingAmount += (k.breathingAmount - c.breathingAmount) * k.smooth;
    }
    const float depth = steady ? k.steadyDepth : network::breathingDepth * c.breathingAmount;
    const float target = 1.0f - depth * c.envelope / (c.envelope + c.threshold + network::detectorEpsilon);
    c.breathingGain += (target - c.breathingGain) * (target < c.breathingGain ? k.duck : k.bloom);

    if constexpr (steady)
        return { c.breathingGain, k.steadyWet, c.outputGain };

    c.wetMix += (k.wetMix - c.wetMix) * k.smooth;
    c.wetEnable += (k.wetEnable - c.wetEnable) * k.smooth;
    c.damping += (k.damping - c.damping) * k.smooth;
    const float wet = c.wetMix * c.wetEnable;
    c.outputGain += (k.outputGain - c.outputGain) * static_cast<double> (k.smooth);
    return { c.breathingGain, wet, c.outputGain };
}

} // namespace kestrand
