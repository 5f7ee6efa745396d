// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The eight delay lines of one frame as the lanes of vectors: two quads (FourLanes, every
// processor) or one 8-lane vector (EightLanes, x86 processors with AVX2, where the compiler has
// GCC's vector extensions). Both have the same few operations, each giving lane by lane exactly
// what the same scalar operation gives, so the network step is written once for both.

#include "engine/Quad.h"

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

// The eight lines as two quads, lines 0 to 3 and 4 to 7.
struct FourLanes
{
    Quad low, high;

    KESTRAND_INLINE static FourLanes load (const float* values) noexcept { return { loadQuad (values), loadQuad (values + 4) }; }
    KESTRAND_INLINE void store (float* values) const noexcept
    {
        storeQuad (values, low);
        storeQuad (values + 4, high);
    }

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

// The eight lines as one 8-lane vector. Only for code that runs inside functions compiled for
// AVX2 (the engine's wide chunk), where every operation here is inlined.
struct EightLanes
{
    Octet lines;

    KESTRAND_INLINE static EightLanes load (const float* values) noexcept
    {
        EightLanes result;
        __builtin_memcpy (&result.lines, values, sizeof (Octet));
        return result;
    }
    KESTRAND_INLINE void store (float* values) const noexcept { __builtin_memcpy (values, &lines, sizeof (Octet)); }

    KESTRAND_INLINE static EightLanes pairs (Quad pair) noexcept
    {
        return { __builtin_shufflevector (pair, pair, 0, 1, 2, 3, 0, 1, 2, 3) };
    }

    KESTRAND_INLINE friend EightLanes operator+ (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines + b.lines }; }
    KESTRAND_INLINE friend EightLanes operator- (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines - b.lines }; }
    KESTRAND_INLINE friend EightLanes operator* (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines * b.lines }; }
    KESTRAND_INLINE friend EightLanes operator* (const EightLanes& a, float b) noexcept { return { a.lines * b }; }
    KESTRAND_INLINE friend EightLanes operator* (float a, const EightLanes& b) noexcept { return { a * b.lines }; }

    KESTRAND_INLINE EightLanes flushedBelow (int belowBits) const noexcept
    {
        const OctetBits bits = reinterpret_cast<OctetBits> (lines);
        return { reinterpret_cast<Octet> (bits & ~((bits & 0x7fffffff) < belowBits)) };
    }

    template <int distance>
    KESTRAND_INLINE static EightLanes butterfly (const EightLanes& x) noexcept
    {
        const Octet v = x.lines;
        Octet first, second;
        OctetBits negated;
        if constexpr (distance == 1)
        {
            first = __builtin_shufflevector (v, v, 0, 0, 2, 2, 4, 4, 6, 6);
            second = __builtin_shufflevector (v, v, 1, 1, 3, 3, 5, 5, 7, 7);
            negated = OctetBits { 0, signBit, 0, signBit, 0, signBit, 0, signBit };
        }
        else if constexpr (distance == 2)
        {
            first = __builtin_shufflevector (v, v, 0, 1, 0, 1, 4, 5, 4, 5);
            second = __builtin_shufflevector (v, v, 2, 3, 2, 3, 6, 7, 6, 7);
            negated = OctetBits { 0, 0, signBit, signBit, 0, 0, signBit, signBit };
        }
        else
        {
            static_assert (distance == 4);
            first = __builtin_shufflevector (v, v, 0, 1, 2, 3, 0, 1, 2, 3);
            second = __builtin_shufflevector (v, v, 4, 5, 6, 7, 4, 5, 6, 7);
            negated = OctetBits { 0, 0, 0, 0, signBit, signBit, signBit, signBit };
        }
        return { first + reinterpret_cast<Octet> (reinterpret_cast<OctetBits> (second) ^ negated) };
    }
};
#endif

} // namespace kestrand::lanes
