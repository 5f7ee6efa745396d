// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Eight floats as the lanes of vectors: two quads (FourLanes, every processor) or one 8-lane
// vector (EightLanes, x86 processors with AVX2, where the compiler has GCC's vector extensions).
// They hold either one frame's eight delay lines (frame order, for the recurrences) or eight
// frames of one line or one channel (line order, for everything else); an 8 x 8 transpose turns
// one into the other. Both types have the same few operations, each giving lane by lane exactly
// what the same scalar operation gives, so the engine is written once for both.

#include "engine/Quad.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// The 8-lane path exists on x86 with GCC's vector extensions and target attributes, chosen at
// run time; everywhere else the 4-lane path runs.
#if KESTRAND_VECTOR_EXTENSIONS && (defined(__x86_64__) || defined(__i386__))
#define KESTRAND_WIDE_LANES 1
#else
#define KESTRAND_WIDE_LANES 0
#endif

namespace kestrand::lanes
{

// Whether this processor can run the eight lines as one 8-lane vector (AVX2).
inline bool wideLanesSupported() noexcept
{
#if KESTRAND_WIDE_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

// Eight floats as two quads, lanes 0 to 3 and 4 to 7.
struct FourLanes
{
    Quad low, high;

    KESTRAND_INLINE static FourLanes load (const float* values) noexcept { return { loadQuad (values), loadQuad (values + 4) }; }
    KESTRAND_INLINE void store (float* values) const noexcept
    {
        storeQuad (values, low);
        storeQuad (values + 4, high);
    }
    KESTRAND_INLINE static FourLanes splat (float value) noexcept { return { lanes::splat (value), lanes::splat (value) }; }

    // Lanes 0 to 3 and 4 to 7, and the eight from them.
    template <int half>
    KESTRAND_INLINE Quad quad() const noexcept
    {
        return half == 0 ? low : high;
    }
    KESTRAND_INLINE static FourLanes fromQuads (Quad first, Quad second) noexcept { return { first, second }; }

    // (left, right) of a frame in every pair of lines, from a quad (left, right, left, right).
    KESTRAND_INLINE static FourLanes pairs (Quad pair) noexcept { return { pair, pair }; }

    KESTRAND_INLINE friend FourLanes operator+ (const FourLanes& a, const FourLanes& b) noexcept
    {
        return { a.low + b.low, a.high + b.high };
    }
    KESTRAND_INLINE friend FourLanes operator- (const FourLanes& a, const FourLanes& b) noexcept
    {
        return { a.low - b.low, a.high - b.high };
    }
    KESTRAND_INLINE friend FourLanes operator* (const FourLanes& a, const FourLanes& b) noexcept
    {
        return { a.low * b.low, a.high * b.high };
    }
    KESTRAND_INLINE friend FourLanes operator* (const FourLanes& a, float b) noexcept { return { a.low * b, a.high * b }; }
    KESTRAND_INLINE friend FourLanes operator* (float a, const FourLanes& b) noexcept { return { a * b.low, a * b.high }; }

    KESTRAND_INLINE FourLanes flushedBelow (std::int32_t belowBits) const noexcept
    {
        return { flushed (low, belowBits), flushed (high, belowBits) };
    }
    KESTRAND_INLINE FourLanes magnitude() const noexcept { return { lanes::magnitude (low), lanes::magnitude (high) }; }
    KESTRAND_INLINE FourLanes sanitised (float limit) const noexcept
    {
        return { lanes::sanitised (low, limit), lanes::sanitised (high, limit) };
    }
    KESTRAND_INLINE static FourLanes larger (const FourLanes& a, const FourLanes& b) noexcept
    {
        return { lanes::larger (a.low, b.low), lanes::larger (a.high, b.high) };
    }

    // Eight rows of eight become eight columns: `rows[r]` lane c moves to `rows[c]` lane r.
    KESTRAND_INLINE static void transpose (std::array<FourLanes, 8>& rows) noexcept
    {
        Quad a[8], b[8];
        KESTRAND_UNROLL
        for (std::size_t r = 0; r < 8; ++r)
        {
            a[r] = rows[r].low;
            b[r] = rows[r].high;
        }
        transposeQuads (a[0], a[1], a[2], a[3]);
        transposeQuads (a[4], a[5], a[6], a[7]);
        transposeQuads (b[0], b[1], b[2], b[3]);
        transposeQuads (b[4], b[5], b[6], b[7]);
        KESTRAND_UNROLL
        for (std::size_t c = 0; c < 4; ++c)
        {
            rows[c] = { a[c], a[4 + c] };
            rows[4 + c] = { b[c], b[4 + c] };
        }
    }

    // One stage of the Walsh-Hadamard transform: every pair of lines `distance` apart becomes
    // (first + second, first - second), the difference taken as first + (-second).
    template <int distance>
    KESTRAND_INLINE static FourLanes butterfly (const FourLanes& x) noexcept
    {
        if constexpr (distance == 1)
        {
            const QuadBits odd = makeBits (0, signBit, 0, signBit);
            return { pick<0, 0, 2, 2> (x.low) + negate (pick<1, 1, 3, 3> (x.low), odd),
                     pick<0, 0, 2, 2> (x.high) + negate (pick<1, 1, 3, 3> (x.high), odd) };
        }
        else if constexpr (distance == 2)
        {
            const QuadBits upper = makeBits (0, 0, signBit, signBit);
            return { pick<0, 1, 0, 1> (x.low) + negate (pick<2, 3, 2, 3> (x.low), upper),
                     pick<0, 1, 0, 1> (x.high) + negate (pick<2, 3, 2, 3> (x.high), upper) };
        }
        else
        {
            static_assert (distance == 4);
            return { x.low + x.high, x.low + negate (x.high, splatBits (signBit)) };
        }
    }
};

#if KESTRAND_WIDE_LANES
using Octet = float __attribute__ ((vector_size (32)));
using OctetBits = std::int32_t __attribute__ ((vector_size (32)));

// Eight floats as one 8-lane vector. Only for code that runs inside functions compiled for AVX2
// (the engine's wide groups), where every operation here is inlined.
struct EightLanes
{
    Octet lines;

    // Unaligned, as loadQuad and storeQuad: a host's buffers are aligned to 16 bytes at best.
    KESTRAND_INLINE static EightLanes load (const float* values) noexcept
    {
        Octet result;
        std::memcpy (&result, values, sizeof (result));
        return { result };
    }
    KESTRAND_INLINE void store (float* values) const noexcept { std::memcpy (values, &lines, sizeof (lines)); }
    KESTRAND_INLINE static EightLanes splat (float value) noexcept { return { Octet {} + value }; }

    template <int half>
    KESTRAND_INLINE Quad quad() const noexcept
    {
        return __builtin_shufflevector (lines, lines, 4 * half, 4 * half + 1, 4 * half + 2, 4 * half + 3);
    }
    KESTRAND_INLINE static EightLanes fromQuads (Quad first, Quad second) noexcept
    {
        return { __builtin_shufflevector (first, second, 0, 1, 2, 3, 4, 5, 6, 7) };
    }

    KESTRAND_INLINE friend EightLanes operator+ (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines + b.lines }; }
    KESTRAND_INLINE friend EightLanes operator- (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines - b.lines }; }
    KESTRAND_INLINE friend EightLanes operator* (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines * b.lines }; }
    KESTRAND_INLINE friend EightLanes operator* (const EightLanes& a, float b) noexcept { return { a.lines * b }; }
    KESTRAND_INLINE friend EightLanes operator* (float a, const EightLanes& b) noexcept { return { a * b.lines }; }

    KESTRAND_INLINE EightLanes flushedBelow (int belowBits) const noexcept
    {
        const OctetBits bits = reinterpret_cast<OctetBits> (lines);
        return { reinterpret_cast<Octet> (bits & ~((bits & magnitudeMask) < belowBits)) };
    }
    KESTRAND_INLINE EightLanes magnitude() const noexcept
    {
        return { reinterpret_cast<Octet> (reinterpret_cast<OctetBits> (lines) & magnitudeMask) };
    }
    // On the bits: a magnitude orders as its bits do, so the limit is the smaller of the two
    // magnitudes' bits (with the sign put back), and anything above the largest float is not
    // finite.
    KESTRAND_INLINE EightLanes sanitised (float limit) const noexcept
    {
        const OctetBits bits = reinterpret_cast<OctetBits> (lines);
        const OctetBits size = bits & magnitudeMask;
        const OctetBits highest = OctetBits {} + __builtin_bit_cast(std::int32_t, limit);
        const OctetBits kept = highest < size ? highest : size;
        const OctetBits finite = size <= floatBits (std::numeric_limits<float>::max());
        return { reinterpret_cast<Octet> (((bits ^ size) | kept) & finite) };
    }
    KESTRAND_INLINE static EightLanes larger (const EightLanes& a, const EightLanes& b) noexcept
    {
        return { a.lines < b.lines ? b.lines : a.lines };
    }

    KESTRAND_INLINE static void transpose (std::array<EightLanes, 8>& rows) noexcept
    {
        // Each row's pairs interleaved with the next row's, then pairs of pairs, then the halves
        // swapped between rows four apart.
        Octet pairs[8], quads[8];
        KESTRAND_UNROLL
        for (std::size_t r = 0; r < 8; r += 2)
        {
            pairs[r] = __builtin_shufflevector (rows[r].lines, rows[r + 1].lines, 0, 8, 1, 9, 4, 12, 5, 13);
            pairs[r + 1] = __builtin_shufflevector (rows[r].lines, rows[r + 1].lines, 2, 10, 3, 11, 6, 14, 7, 15);
        }
        KESTRAND_UNROLL
        for (std::size_t r = 0; r < 8; r += 4)
            KESTRAND_UNROLL
        for (std::size_t k = 0; k < 2; ++k)
        {
            quads[r + 2 * k] = __builtin_shufflevector (pairs[r + k], pairs[r + k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            quads[r + 2 * k + 1] = __builtin_shufflevector (pairs[r + k], pairs[r + k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
        KESTRAND_UNROLL
        for (std::size_t c = 0; c < 4; ++c)
        {
            rows[c].lines = __builtin_shufflevector (quads[c], quads[4 + c], 0, 1, 2, 3, 8, 9, 10, 11);
            rows[4 + c].lines = __builtin_shufflevector (quads[c], quads[4 + c], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
};
#endif

} // namespace kestrand::lanes
