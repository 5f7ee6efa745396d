// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>

// Finds the samples a host must never receive from a plug-in: NaN, infinity and subnormal
// numbers. The test looks at the bits, because with denormals flushed (as on an audio
// thread) the processor's own comparisons would take a subnormal for zero.
namespace testsupport
{
struct SampleFaults
{
    long nonFinite = 0;
    long subnormal = 0;
    float firstBad = 0.0f;

    bool any() const { return nonFinite + subnormal > 0; }

    void add (const SampleFaults& other)
    {
        if (! any() && other.any())
            firstBad = other.firstBad;
        nonFinite += other.nonFinite;
        subnormal += other.subnormal;
    }
};

inline void checkSamples (const float* samples, int count, SampleFaults& faults)
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    constexpr std::uint32_t mantissaBits = 0x007fffffu;

    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof bits);
        const auto exponent = bits & exponentBits;
        const bool nonFinite = exponent == exponentBits;
        const bool subnormal = exponent == 0 && (bits & mantissaBits) != 0;
        if (! nonFinite && ! subnormal)
            continue;

        if (! faults.any())
            faults.firstBad = samples[i];
        ++(nonFinite ? faults.nonFinite : faults.subnormal);
    }
}

// Every channel of a buffer-like object (getNumChannels, getNumSamples, getReadPointer).
template <typename Buffer>
SampleFaults checkBuffer (const Buffer& buffer, int numSamples)
{
    SampleFaults faults;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        checkSamples (buffer.getReadPointer (channel), numSamples, faults);
    return faults;
}
} // namespace testsupport
