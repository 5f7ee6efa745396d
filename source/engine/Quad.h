// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's one boundary to the compiler: quads of four floats (and four ints, four doubles)
// with the exact operations the engine builds on. Where the compiler has GCC's vector
// extensions (GCC, Clang, Apple Clang) they are native vectors; elsewhere (MSVC), or with
// KESTRAND_VECTOR_EXTENSIONS defined as 0, they are plain arrays of four with the same
// operations lane by lane. Every operation gives, lane by lane, exactly what the same scalar
// operation gives, so both forms give the same bits.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#ifndef KESTRAND_VECTOR_EXTENSIONS
#if defined(__GNUC__) || defined(__clang__)
#define KESTRAND_VECTOR_EXTENSIONS 1
#else
#define KESTRAND_VECTOR_EXTENSIONS 0
#endif
#endif

#if defined(_MSC_VER) && ! defined(__clang__)
#define KESTRAND_INLINE __forceinline
#define KESTRAND_UNROLL
#else
#define KESTRAND_INLINE [[gnu::always_inline]] inline
// Unrolls the loop that follows (of at most eight passes) completely, so that the values it
// moves stay in registers.
#define KESTRAND_UNROLL _Pragma ("GCC unroll 8")
#endif

namespace kestrand::lanes
{

constexpr std::int32_t signBit = static_cast<std::int32_t> (0x80000000u);

constexpr std::int32_t floatBits (float value) noexcept
{
    return __builtin_bit_cast(std::int32_t, value);
}

#if KESTRAND_VECTOR_EXTENSIONS

using Quad = float __attribute__ ((vector_size (16)));
using QuadBits = std::int32_t __attribute__ ((vector_size (16)));
using Doubles = double __attribute__ ((vector_size (32))); // only inside the functions below

KESTRAND_INLINE Quad makeQuad (float a, float b, float c, float d) noexcept
{
    return Quad { a, b, c, d };
}
KESTRAND_INLINE QuadBits makeBits (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept
{
    return QuadBits { a, b, c, d };
}
KESTRAND_INLINE Quad splat (float value) noexcept
{
    return Quad {} + value;
}
KESTRAND_INLINE QuadBits splatBits (std::int32_t value) noexcept
{
    return QuadBits {} + value;
}
KESTRAND_INLINE QuadBits bitsOf (Quad x) noexcept
{
    return reinterpret_cast<QuadBits> (x);
}
KESTRAND_INLINE Quad fromBits (QuadBits x) noexcept
{
    return reinterpret_cast<Quad> (x);
}

// Lane masks: all bits set where the comparison holds.
KESTRAND_INLINE QuadBits less (Quad a, Quad b) noexcept
{
    return a < b;
}
KESTRAND_INLINE QuadBits lessOrEqual (Quad a, Quad b) noexcept
{
    return a <= b;
}
KESTRAND_INLINE QuadBits lessBits (QuadBits a, QuadBits b) noexcept
{
    return a < b;
}

// Four floats widened to doubles and four doubles rounded to floats, written lane by lane: so
// written, the compiler makes each one conversion of all four lanes where the processor has
// 256-bit registers (__builtin_convertvector splits them in two).
KESTRAND_INLINE void widen (const Quad& x, Doubles& wide) noexcept
{
    wide = Doubles { static_cast<double> (x[0]), static_cast<double> (x[1]), static_cast<double> (x[2]), static_cast<double> (x[3]) };
}
KESTRAND_INLINE Quad rounded (const Doubles& x) noexcept
{
    return Quad { static_cast<float> (x[0]), static_cast<float> (x[1]), static_cast<float> (x[2]), static_cast<float> (x[3]) };
}

// Products taken in double precision and rounded once to float: level x a, and
// level x a x b x c, left to right, with the four levels read from `level`.
KESTRAND_INLINE Quad productInDoubles (const double* level, Quad a) noexcept
{
    Doubles levels, wideA;
    std::memcpy (&levels, level, sizeof (levels));
    widen (a, wideA);
    return rounded (levels * wideA);
}

KESTRAND_INLINE Quad productInDoubles (const double* level, Quad a, Quad b, Quad c) noexcept
{
    Doubles levels, wideA, wideB, wideC;
    std::memcpy (&levels, level, sizeof (levels));
    widen (a, wideA);
    widen (b, wideB);
    widen (c, wideC);
    return rounded (levels * wideA * wideB * wideC);
}

// Products kept in double precision: `largest` becomes, lane by lane, the larger of itself and
// level x a x b (left to right), or a x b, which is 1 x a x b.
KESTRAND_INLINE void keepLarger (double* largest, const Doubles& products) noexcept
{
    Doubles kept;
    std::memcpy (&kept, largest, sizeof (kept));
    kept = kept < products ? products : kept;
    std::memcpy (largest, &kept, sizeof (kept));
}

KESTRAND_INLINE void keepLargerProducts (double* largest, const double* level, Quad a, Quad b) noexcept
{
    Doubles levels, wideA, wideB;
    std::memcpy (&levels, level, sizeof (levels));
    widen (a, wideA);
    widen (b, wideB);
    keepLarger (largest, levels * wideA * wideB);
}

KESTRAND_INLINE void keepLargerProducts (double* largest, Quad a, Quad b) noexcept
{
    Doubles wideA, wideB;
    widen (a, wideA);
    widen (b, wideB);
    keepLarger (largest, wideA * wideB);
}

// Rearrangements, named by the lanes they take: of a, or of a then b (4 to 7 are b's).
template <int i0, int i1, int i2, int i3>
KESTRAND_INLINE Quad pick (Quad a) noexcept
{
    return __builtin_shufflevector (a, a, i0, i1, i2, i3);
}
template <int i0, int i1, int i2, int i3>
KESTRAND_INLINE Quad pick (Quad a, Quad b) noexcept
{
    return __builtin_shufflevector (a, b, i0, i1, i2, i3);
}

// Lane by lane what std::max gives: b where a < b, else a (the processor's maximum, where it has
// one with exactly this rule).
KESTRAND_INLINE Quad larger (Quad a, Quad b) noexcept
{
    return a < b ? b : a;
}

#else

// Four values side by side, with the lane-by-lane arithmetic and bit operations the engine uses.
struct Quad
{
    float lane[4];

    float& operator[] (std::size_t i) noexcept { return lane[i]; }
    const float& operator[] (std::size_t i) const noexcept { return lane[i]; }
};

struct QuadBits
{
    std::int32_t lane[4];

    std::int32_t& operator[] (std::size_t i) noexcept { return lane[i]; }
    const std::int32_t& operator[] (std::size_t i) const noexcept { return lane[i]; }
};

template <typename Lanes, typename Operation>
KESTRAND_INLINE Lanes eachLane (const Lanes& a, const Lanes& b, Operation operation) noexcept
{
    Lanes result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = operation (a.lane[i], b.lane[i]);
    return result;
}

KESTRAND_INLINE Quad makeQuad (float a, float b, float c, float d) noexcept
{
    return { { a, b, c, d } };
}
KESTRAND_INLINE QuadBits makeBits (std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) noexcept
{
    return { { a, b, c, d } };
}
KESTRAND_INLINE Quad splat (float value) noexcept
{
    return { { value, value, value, value } };
}
KESTRAND_INLINE QuadBits splatBits (std::int32_t value) noexcept
{
    return { { value, value, value, value } };
}

KESTRAND_INLINE Quad operator+ (const Quad& a, const Quad& b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x + y; });
}
KESTRAND_INLINE Quad operator- (const Quad& a, const Quad& b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x - y; });
}
KESTRAND_INLINE Quad operator* (const Quad& a, const Quad& b) noexcept
{
    return eachLane (a, b, [] (float x, float y) { return x * y; });
}
KESTRAND_INLINE Quad operator* (const Quad& a, float b) noexcept
{
    return a * splat (b);
}
KESTRAND_INLINE Quad operator- (float a, const Quad& b) noexcept
{
    return splat (a) - b;
}
KESTRAND_INLINE Quad operator* (float a, const Quad& b) noexcept
{
    return splat (a) * b;
}

KESTRAND_INLINE QuadBits operator& (const QuadBits& a, const QuadBits& b) noexcept
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return x & y; });
}
KESTRAND_INLINE QuadBits operator| (const QuadBits& a, const QuadBits& b) noexcept
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return x | y; });
}
KESTRAND_INLINE QuadBits operator^ (const QuadBits& a, const QuadBits& b) noexcept
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return x ^ y; });
}
KESTRAND_INLINE QuadBits operator~(const QuadBits& a) noexcept
{
    return a ^ splatBits (-1);
}

KESTRAND_INLINE QuadBits bitsOf (const Quad& x) noexcept
{
    QuadBits result;
    std::memcpy (&result, &x, sizeof (result));
    return result;
}

KESTRAND_INLINE Quad fromBits (const QuadBits& x) noexcept
{
    Quad result;
    std::memcpy (&result, &x, sizeof (result));
    return result;
}

KESTRAND_INLINE QuadBits less (const Quad& a, const Quad& b) noexcept
{
    QuadBits result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = a.lane[i] < b.lane[i] ? -1 : 0;
    return result;
}

KESTRAND_INLINE QuadBits lessOrEqual (const Quad& a, const Quad& b) noexcept
{
    QuadBits result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = a.lane[i] <= b.lane[i] ? -1 : 0;
    return result;
}

KESTRAND_INLINE QuadBits lessBits (const QuadBits& a, const QuadBits& b) noexcept
{
    QuadBits result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = a.lane[i] < b.lane[i] ? -1 : 0;
    return result;
}

KESTRAND_INLINE Quad productInDoubles (const double* level, const Quad& a) noexcept
{
    Quad result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = static_cast<float> (level[i] * static_cast<double> (a.lane[i]));
    return result;
}

KESTRAND_INLINE Quad productInDoubles (const double* level, const Quad& a, const Quad& b, const Quad& c) noexcept
{
    Quad result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = static_cast<float> (level[i] * static_cast<double> (a.lane[i]) * static_cast<double> (b.lane[i])
                                             * static_cast<double> (c.lane[i]));
    return result;
}

KESTRAND_INLINE void keepLargerProducts (double* largest, const double* level, const Quad& a, const Quad& b) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        largest[i] = std::max (largest[i], level[i] * static_cast<double> (a.lane[i]) * static_cast<double> (b.lane[i]));
}

KESTRAND_INLINE void keepLargerProducts (double* largest, const Quad& a, const Quad& b) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        largest[i] = std::max (largest[i], static_cast<double> (a.lane[i]) * static_cast<double> (b.lane[i]));
}

template <int i0, int i1, int i2, int i3>
KESTRAND_INLINE Quad pick (const Quad& a, const Quad& b) noexcept
{
    const auto from = [&] (int i) { return i < 4 ? a.lane[i] : b.lane[i - 4]; };
    return { { from (i0), from (i1), from (i2), from (i3) } };
}

template <int i0, int i1, int i2, int i3>
KESTRAND_INLINE Quad pick (const Quad& a) noexcept
{
    return pick<i0, i1, i2, i3> (a, a);
}

KESTRAND_INLINE Quad larger (const Quad& a, const Quad& b) noexcept
{
    Quad result;
    for (std::size_t i = 0; i < 4; ++i)
        result.lane[i] = a.lane[i] < b.lane[i] ? b.lane[i] : a.lane[i];
    return result;
}

#endif

constexpr std::int32_t magnitudeMask = 0x7fffffff;

// Unaligned loads and stores of four floats.
KESTRAND_INLINE Quad loadQuad (const float* source) noexcept
{
    Quad result;
    std::memcpy (&result, source, sizeof (result));
    return result;
}

KESTRAND_INLINE void storeQuad (float* destination, Quad value) noexcept
{
    std::memcpy (destination, &value, sizeof (value));
}

// Flips the sign of the lanes whose sign bit is set in `lanes` (exactly -x, as x * -1).
KESTRAND_INLINE Quad negate (Quad x, QuadBits lanes) noexcept
{
    return fromBits (bitsOf (x) ^ lanes);
}

// Each lane without its sign.
KESTRAND_INLINE Quad magnitude (Quad x) noexcept
{
    return fromBits (bitsOf (x) & splatBits (magnitudeMask));
}

// Lane by lane: `yes` where the mask is set, else `no`.
KESTRAND_INLINE Quad choose (QuadBits mask, Quad yes, Quad no) noexcept
{
    return fromBits ((bitsOf (yes) & mask) | (bitsOf (no) & ~mask));
}

// Lane by lane: x where the mask is set, else zero.
KESTRAND_INLINE Quad keep (QuadBits mask, Quad x) noexcept
{
    return fromBits (bitsOf (x) & mask);
}

// Lane by lane: zero where x is not finite, else x limited to -limit .. limit.
KESTRAND_INLINE Quad sanitised (Quad x, float limit) noexcept
{
    const QuadBits finite = lessOrEqual (magnitude (x), splat (std::numeric_limits<float>::max()));
    const Quad low = splat (-limit), high = splat (limit);
    return keep (finite, choose (less (x, low), low, choose (less (high, x), high, x)));
}

// Lane by lane: zero where the magnitude is below the float whose bits are `belowBits`.
KESTRAND_INLINE Quad flushed (Quad x, std::int32_t belowBits) noexcept
{
    return keep (~lessBits (bitsOf (x) & splatBits (magnitudeMask), splatBits (belowBits)), x);
}

// Four rows of four values become four columns (an exact copy, only rearranged).
KESTRAND_INLINE void transposeQuads (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    const Quad ab0 = pick<0, 4, 1, 5> (a, b);
    const Quad ab1 = pick<2, 6, 3, 7> (a, b);
    const Quad cd0 = pick<0, 4, 1, 5> (c, d);
    const Quad cd1 = pick<2, 6, 3, 7> (c, d);
    a = pick<0, 1, 4, 5> (ab0, cd0);
    b = pick<2, 3, 6, 7> (ab0, cd0);
    c = pick<0, 1, 4, 5> (ab1, cd1);
    d = pick<2, 3, 6, 7> (ab1, cd1);
}

} // namespace kestrand::lanes
