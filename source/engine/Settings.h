// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's settings record and the range each of its values is clamped to.

namespace kestrand
{

// One snapshot of the eight sound values, in plain units.
struct Settings
{
    float breathing = 0.65f;    // fraction
    float space = 0.55f;        // fraction
    float bloom = 700.0f;       // milliseconds
    float warmth = 0.55f;       // fraction
    float mix = 0.3f;           // fraction, 0 = dry, 1 = wet only
    float sensitivity = -30.0f; // dB
    bool bypass = false;
    float output = 0.0f; // dB
};

// The clamping range of each settings field.
namespace limits
{
struct Range
{
    float low, high;
};

constexpr Range fraction { 0.0f, 1.0f };
constexpr Range bloomMs { 80.0f, 2400.0f };
constexpr Range sensitivityDb { -54.0f, -6.0f };
constexpr Range outputDb { -24.0f, 6.0f };

// Below the range (and NaN) takes the low end, above takes the high end.
constexpr float clamp (float value, Range range) noexcept
{
    return value >= range.low ? (value <= range.high ? value : range.high) : range.low;
}
} // namespace limits

} // namespace kestrand
