// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Noise.h"

#include <cmath>
#include <numeric>

namespace kestrand::picture
{

// Each call adds a fixed odd increment to the state and returns a mixed copy of it, so the value
// depends only on the seed and on how many calls came before.
std::uint64_t Random::next()
{
    auto z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float Random::unit()
{
    // Keeps the top 24 bits and divides by 2^24. A float holds 24 bits exactly, so the largest
    // result is (2^24 - 1) / 2^24 and never rounds up to 1.
    return static_cast<float> (next() >> 40) / static_cast<float> (1ull << 24);
}

Noise::Noise (std::uint64_t seed)
{
    std::array<int, 256> table {};
    std::iota (table.begin(), table.end(), 0);

    Random random (seed);
    // Fisher-Yates shuffle from the end: slot i swaps with a slot chosen from 0..i, so each of
    // 0..255 stays in the table exactly once.
    for (int i = 255; i > 0; --i)
        std::swap (table[(size_t) i], table[(size_t) (random.next() % (std::uint64_t) (i + 1))]);

    // The 256 entries are stored twice over 512 slots. The largest index at() forms is p(xi + 1) +
    // yi + 1, at most 255 + 255 + 1 = 511, so no lookup has to wrap.
    for (size_t i = 0; i < permutation.size(); ++i)
        permutation[i] = table[i & 255];
}

namespace
{
float fade (float t)
{
    // 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at t = 0 and t = 1, so
    // neighbouring lattice cells join without creases.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
float lerp (float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

float Noise::gradient (int hash, float x, float y) const
{
    // The low three bits pick one of eight directions, four diagonals and four axes. The result is
    // that direction's dot product with the offset (x, y).
    switch (hash & 7)
    {
        case 0: return x + y;
        case 1: return x - y;
        case 2: return -x + y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

float Noise::at (float x, float y) const
{
    // floor rather than truncation keeps negative input correct. For x = -0.25, fx = -1, xi = -1 &
    // 255 = 255 and the fraction is 0.75. The pattern repeats every 256 units.
    const auto fx = std::floor (x);
    const auto fy = std::floor (y);
    const auto xi = static_cast<int> (fx) & 255;
    const auto yi = static_cast<int> (fy) & 255;
    x -= fx;
    y -= fy;

    const auto u = fade (x);
    const auto v = fade (y);
    const auto p = [this] (int i) { return permutation[(size_t) i]; };

    const auto aa = p (p (xi) + yi);
    const auto ab = p (p (xi) + yi + 1);
    const auto ba = p (p (xi + 1) + yi);
    const auto bb = p (p (xi + 1) + yi + 1);

    // Each corner's gradient is taken against the offset from that corner, and the results are
    // blended along x and then y. At whole-number points the value is 0.
    const auto bottom = lerp (gradient (aa, x, y), gradient (ba, x - 1.0f, y), u);
    const auto top = lerp (gradient (ab, x, y - 1.0f), gradient (bb, x - 1.0f, y - 1.0f), u);
    return lerp (bottom, top, v);
}

float Noise::fractal (float x, float y, int octaves, float gain) const
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;

    // octaves must be at least 1, because total is the divisor.
    for (int i = 0; i < octaves; ++i)
    {
        sum += amplitude * at (x, y);
        total += amplitude;
        amplitude *= gain;
        // Each octave is shifted so that the lattices of the layers never line up.
        x = x * 2.0f + 17.31f;
        y = y * 2.0f + 5.77f;
    }

    // Dividing by the summed amplitudes keeps the range of a single octave. With gain 0.5 and
    // three octaves, total is 1 + 0.5 + 0.25 = 1.75.
    return sum / total;
}

float Noise::ridged (float x, float y, int octaves, float gain) const
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        // 1 - |n| peaks at 1 where the noise crosses zero. Squaring narrows those peaks into sharp
        // crests, so the sum lies in about 0..1.
        const auto crest = 1.0f - std::abs (at (x, y));
        sum += amplitude * crest * crest;
        total += amplitude;
        amplitude *= gain;
        x = x * 2.0f + 31.7f;
        y = y * 2.0f + 11.3f;
    }

    return sum / total;
}

std::uint64_t Cells::hash (int cx, int cy) const
{
    // The uint32 casts give negative cell coordinates a defined bit pattern. The cell's x and y
    // are mixed into the seed, and one generator step scrambles the result.
    Random random (seed ^ ((std::uint64_t) (std::uint32_t) cx * 0x9e3779b1ull) ^ ((std::uint64_t) (std::uint32_t) cy << 32));
    return random.next();
}

Cells::Sample Cells::at (float x, float y) const
{
    const auto cx = (int) std::floor (x), cy = (int) std::floor (y);
    // 9 serves as "no point yet". The farthest point in the 3 x 3 block is under 2.9 away, so the
    // first cell examined always replaces it.
    Sample result { 9.0f, 9.0f, 0.0f };

    // A point lies anywhere inside its own unit cell, so the nearest two points to (x, y) are
    // always found among the surrounding 3 x 3 cells.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto h = hash (cx + dx, cy + dy);
            // The hash's bits 0-15 place the point across its cell, bits 16-31 place it down the
            // cell, and bits 32-47 give its shade. Each is a fraction in 0 .. 65535/65536.
            const auto px = (float) (cx + dx) + (float) (h & 0xffff) / 65536.0f;
            const auto py = (float) (cy + dy) + (float) ((h >> 16) & 0xffff) / 65536.0f;
            const auto distance = std::hypot (x - px, y - py);

            if (distance < result.nearest)
            {
                // The previous nearest is moved down to second place, so both distances stay
                // correct whatever order the cells are visited in.
                result.secondNearest = result.nearest;
                result.nearest = distance;
                result.shade = (float) ((h >> 32) & 0xffff) / 65536.0f;
            }
            else if (distance < result.secondNearest)
            {
                result.secondNearest = distance;
            }
        }

    return result;
}

} // namespace kestrand::picture
