// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbers that define Kestrand's sound, in one place: the network's lines, gains and
// signs, the time constants, and how a time constant becomes a smoothing coefficient.

#include <array>
#include <cmath>
#include <cstddef>

namespace kestrand
{

namespace network
{
constexpr std::size_t lineCount = 8;

constexpr std::array<double, lineCount> delayMs { 29.7, 37.1, 41.1, 43.7, 47.9, 53.3, 59.3, 67.7 };

// Even lines are fed from the left input, odd lines from the right, with these gains.
constexpr std::array<float, lineCount> injection { 0.18f, 0.18f, -0.18f, 0.18f, 0.18f, -0.18f, 0.18f, 0.18f };

// Signs with which the raw delay outputs reach the two wet taps.
constexpr std::array<float, lineCount> leftTap { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
constexpr std::array<float, lineCount> rightTap { 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f };

constexpr float hadamardScale = 0.35355338f; // 1 / sqrt (8) in single precision
// The eight taps' sum shrunk by a quarter to about one line's level, then made up by 1.6: a
// full-scale impulse returns at 1.6 x 0.25 x 0.18 = 0.072 of its height.
constexpr float tapGain = 1.6f * 0.25f;
constexpr float maxInput = 16.0f;
constexpr float flushBelow = 1.0e-20f;

constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;

constexpr double attackSeconds = 0.006;
constexpr double releaseSeconds = 0.080;
constexpr double duckSeconds = 0.008;
constexpr double smoothSeconds = 0.025;

constexpr double shortestDecaySeconds = 0.6; // at space 0
constexpr double decayRangeSeconds = 9.4;    // added at space 1, growing with space squared
constexpr double decayFloor = 0.001;         // -60 dB
constexpr double longestDecaySeconds = shortestDecaySeconds + decayRangeSeconds;

// What a host is told to wait after the input stops: the longest decay three and a half times
// over, so the tail has fallen by 210 dB, below what any output format can carry.
constexpr double tailSeconds = 3.5 * longestDecaySeconds;

constexpr double warmCutoffHz = 1200.0;   // damping cutoff at warmth 1; x10 at warmth 0
constexpr double maxCutoffFraction = 0.4; // of the sample rate
constexpr float outputUnityBelowDb = 0.00001f;

constexpr float breathingDepth = 0.937f; // the wet signal never drops below 1 - depth
constexpr float detectorEpsilon = 1.0e-12f;

// Frames processed together; shorter than the shortest line at any rate (239 samples), so
// no sample written in a chunk is read again within it.
constexpr int chunkFrames = 64;
} // namespace network

// One-pole smoothing coefficient for a time constant in seconds.
inline float smoothingCoefficient (double sampleRate, double seconds) noexcept
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}

} // namespace kestrand
