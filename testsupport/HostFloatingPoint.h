// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The floating-point environment that hosts run audio in: results too small for a normal float
// become zero (flush to zero), and such numbers are read as zero (denormals are zero), as
// juce::ScopedNoDenormals sets it. Tests of the audio path run in it, so that they see what a
// host hears; the bit-identity tests also run in the processor's default environment.
// Framework-free, for the engine's own tests and benchmarks.

#include <cstdint>
#include <string>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace testsupport
{

enum class FloatingPoint
{
    host,   // flush to zero and denormals are zero, as a host's audio thread runs
    strict, // the processor's default: denormals kept and read as they are
};

inline std::string floatingPointName (FloatingPoint mode)
{
    return mode == FloatingPoint::host ? "HostFlushing" : "Strict";
}

// Puts this thread into one of the two environments and gives back the previous one at the end
// of the scope.
class ScopedFloatingPoint
{
public:
    explicit ScopedFloatingPoint (FloatingPoint mode) : saved (read())
    {
        write (mode == FloatingPoint::host ? saved | flushBits : saved & ~flushBits);
    }

    ~ScopedFloatingPoint() { write (saved); }

    ScopedFloatingPoint (const ScopedFloatingPoint&) = delete;
    ScopedFloatingPoint& operator= (const ScopedFloatingPoint&) = delete;

    // Whether this processor has a flushing mode at all (tests in the host mode are only
    // meaningful where it does).
    static constexpr bool available() noexcept { return flushBits != 0; }

private:
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
    static constexpr std::uint64_t flushBits = 0x8040; // MXCSR: flush to zero (bit 15), denormals are zero (bit 6)
    static std::uint64_t read() noexcept
    {
        return _mm_getcsr();
    }
    static void write (std::uint64_t bits) noexcept
    {
        _mm_setcsr (static_cast<unsigned int> (bits));
    }
#elif defined(__aarch64__)
    static constexpr std::uint64_t flushBits = std::uint64_t { 1 } << 24; // FPCR.FZ: both at once on ARM
    static std::uint64_t read() noexcept
    {
        std::uint64_t bits;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(bits));
        return bits;
    }
    static void write (std::uint64_t bits) noexcept
    {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(bits));
    }
#else
    static constexpr std::uint64_t flushBits = 0;
    static std::uint64_t read() noexcept
    {
        return 0;
    }
    static void write (std::uint64_t) noexcept {}
#endif

    const std::uint64_t saved;
};

} // namespace testsupport
