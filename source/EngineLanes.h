#pragma once

// Lane-by-lane helpers for the engine: GCC/Clang vector types of four floats and the few exact
// operations the engine builds on (loads, stores, sign flips, selection, transposes). Every
// operation gives, lane by lane, exactly what the same scalar operation gives.

#include <array>

// The 8-lane path exists on x86, chosen at run time; other processors take the 4-lane path.
#if defined(__x86_64__) || defined(__i386__)
    #define KESTRAND_WIDE_LANES 1
#else
    #define KESTRAND_WIDE_LANES 0
#endif

namespace kestrand::lanes
{

using Quad = float __attribute__ ((vector_size (16)));
using QuadBits = int __attribute__ ((vector_size (16)));

constexpr int signBit = static_cast<int> (0x80000000u);
constexpr QuadBits magnitudeBits = QuadBits {} + 0x7fffffff;
constexpr Quad largestFinite = Quad {} + 3.40282347e+38f;

constexpr int floatBits (float value) noexcept { return __builtin_bit_cast (int, value); }

// Unaligned loads and stores of four floats.
inline Quad loadQuad (const float* source) noexcept
{
    Quad result;
    __builtin_memcpy (&result, source, sizeof (result));
    return result;
}

inline void storeQuad (float* destination, Quad value) noexcept
{
    __builtin_memcpy (destination, &value, sizeof (value));
}

// Flips the sign of the lanes whose sign bit is set in `lanes` (exactly -x, as x * -1).
inline Quad negate (Quad x, QuadBits lanes) noexcept
{
    return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) ^ lanes);
}

// Each lane without its sign.
inline Quad magnitude (Quad x) noexcept
{
    return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & magnitudeBits);
}

// Lane by lane: `yes` where the mask is set, else `no`.
inline Quad choose (QuadBits mask, Quad yes, Quad no) noexcept
{
    return reinterpret_cast<Quad> ((reinterpret_cast<QuadBits> (yes) & mask) | (reinterpret_cast<QuadBits> (no) & ~mask));
}

// Lane by lane what std::max gives: b where a < b, else a.
inline Quad larger (Quad a, Quad b) noexcept { return choose (a < b, b, a); }

// Four rows of four values become four columns (an exact copy, only rearranged).
inline void transposeQuads (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
{
    const Quad ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5);
    const Quad ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
    const Quad cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5);
    const Quad cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
}

} // namespace kestrand::lanes
