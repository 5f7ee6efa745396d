#pragma once

// The engine's vectors: quads of four floats with the few exact operations the engine builds
// on (loads, stores, sign flips, selection, transposes), and the eight delay lines of one frame
// as lanes, either two quads (FourLanes, every processor) or one 8-lane vector (EightLanes,
// x86 processors with AVX2). Every operation gives, lane by lane, exactly what the same scalar
// operation gives, so the network step is written once for both kinds of lanes.

#include <array>
#include <cstddef>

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

// Lane by lane: zero where the magnitude is below the float whose bits are `belowBits`.
inline Quad flushed (Quad x, int belowBits) noexcept
{
    const auto small = (reinterpret_cast<QuadBits> (x) & magnitudeBits) < (QuadBits {} + belowBits);
    return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & ~small);
}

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

// The eight lines as two quads, lines 0 to 3 and 4 to 7.
struct FourLanes
{
    Quad low, high;

    static FourLanes load (const float* values) noexcept { return { loadQuad (values), loadQuad (values + 4) }; }
    void store (float* values) const noexcept
    {
        storeQuad (values, low);
        storeQuad (values + 4, high);
    }

    // (left, right) of a frame in every pair of lines, from a quad (left, right, left, right).
    static FourLanes pairs (Quad pair) noexcept { return { pair, pair }; }

    friend FourLanes operator+ (const FourLanes& a, const FourLanes& b) noexcept { return { a.low + b.low, a.high + b.high }; }
    friend FourLanes operator- (const FourLanes& a, const FourLanes& b) noexcept { return { a.low - b.low, a.high - b.high }; }
    friend FourLanes operator* (const FourLanes& a, const FourLanes& b) noexcept { return { a.low * b.low, a.high * b.high }; }
    friend FourLanes operator* (const FourLanes& a, float b) noexcept { return { a.low * b, a.high * b }; }
    friend FourLanes operator* (float a, const FourLanes& b) noexcept { return { a * b.low, a * b.high }; }

    FourLanes flushedBelow (int belowBits) const noexcept { return { flushed (low, belowBits), flushed (high, belowBits) }; }

    // One stage of the Walsh-Hadamard transform: every pair of lines `distance` apart becomes
    // (first + second, first - second), the difference taken as first + (-second).
    template <int distance>
    static FourLanes butterfly (const FourLanes& x) noexcept
    {
        if constexpr (distance == 1)
        {
            constexpr QuadBits odd { 0, signBit, 0, signBit };
            return { __builtin_shufflevector (x.low, x.low, 0, 0, 2, 2) + negate (__builtin_shufflevector (x.low, x.low, 1, 1, 3, 3), odd),
                     __builtin_shufflevector (x.high, x.high, 0, 0, 2, 2) + negate (__builtin_shufflevector (x.high, x.high, 1, 1, 3, 3), odd) };
        }
        else if constexpr (distance == 2)
        {
            constexpr QuadBits upper { 0, 0, signBit, signBit };
            return { __builtin_shufflevector (x.low, x.low, 0, 1, 0, 1) + negate (__builtin_shufflevector (x.low, x.low, 2, 3, 2, 3), upper),
                     __builtin_shufflevector (x.high, x.high, 0, 1, 0, 1) + negate (__builtin_shufflevector (x.high, x.high, 2, 3, 2, 3), upper) };
        }
        else
        {
            static_assert (distance == 4);
            constexpr QuadBits all { signBit, signBit, signBit, signBit };
            return { x.low + x.high, x.low + negate (x.high, all) };
        }
    }
};

#if KESTRAND_WIDE_LANES
using Octet = float __attribute__ ((vector_size (32)));
using OctetBits = int __attribute__ ((vector_size (32)));

// The eight lines as one 8-lane vector. Only for code that runs inside functions compiled for
// AVX2 (the engine's wide chunk), where every operation here is inlined.
struct EightLanes
{
    Octet lines;

    [[gnu::always_inline]] static EightLanes load (const float* values) noexcept
    {
        EightLanes result;
        __builtin_memcpy (&result.lines, values, sizeof (Octet));
        return result;
    }
    [[gnu::always_inline]] void store (float* values) const noexcept { __builtin_memcpy (values, &lines, sizeof (Octet)); }

    [[gnu::always_inline]] static EightLanes pairs (Quad pair) noexcept { return { __builtin_shufflevector (pair, pair, 0, 1, 2, 3, 0, 1, 2, 3) }; }

    [[gnu::always_inline]] friend EightLanes operator+ (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines + b.lines }; }
    [[gnu::always_inline]] friend EightLanes operator- (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines - b.lines }; }
    [[gnu::always_inline]] friend EightLanes operator* (const EightLanes& a, const EightLanes& b) noexcept { return { a.lines * b.lines }; }
    [[gnu::always_inline]] friend EightLanes operator* (const EightLanes& a, float b) noexcept { return { a.lines * b }; }
    [[gnu::always_inline]] friend EightLanes operator* (float a, const EightLanes& b) noexcept { return { a * b.lines }; }

    [[gnu::always_inline]] EightLanes flushedBelow (int belowBits) const noexcept
    {
        const OctetBits bits = reinterpret_cast<OctetBits> (lines);
        return { reinterpret_cast<Octet> (bits & ~((bits & 0x7fffffff) < belowBits)) };
    }

    template <int distance>
    [[gnu::always_inline]] static EightLanes butterfly (const EightLanes& x) noexcept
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
