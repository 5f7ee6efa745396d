// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Seeded randomness for the picture: a small generator whose sequence is the same on every
// platform, and smooth gradient noise built on it, so the picture comes out identical each run.

#include <array>
#include <cstdint>

namespace kestrand::picture
{

// SplitMix64: fast, fully specified, good enough to scatter stars, trees and crystals.
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next();

    // Uniform in [0, 1).
    float unit();

    // Uniform in [low, high).
    float between (float low, float high) { return low + (high - low) * unit(); }

private:
    std::uint64_t state;
};

// Two-dimensional gradient (Perlin) noise in about -1..1, with fractal sums of it.
class Noise
{
public:
    explicit Noise (std::uint64_t seed);

    float at (float x, float y) const;

    // Sum of `octaves` layers, each at twice the frequency and `gain` times the amplitude of
    // the one before, normalised to about -1..1.
    float fractal (float x, float y, int octaves, float gain = 0.5f) const;

    // Fractal sum of folded noise (1 - |n|), which gives sharp crests: ridges, frost veins.
    float ridged (float x, float y, int octaves, float gain = 0.5f) const;

private:
    float gradient (int hash, float x, float y) const;

    std::array<int, 512> permutation {};
};

// Cellular (Worley) noise: the plane split into irregular cells around scattered points, like
// the grains of polycrystalline ice.
class Cells
{
public:
    explicit Cells (std::uint64_t seedToUse) : seed (seedToUse) {}

    struct Sample
    {
        float nearest;       // distance to the nearest cell point
        float secondNearest; // distance to the second nearest: the two meet at cell borders
        float shade;         // 0..1, constant over each cell
    };

    Sample at (float x, float y) const;

private:
    std::uint64_t hash (int cx, int cy) const;

    std::uint64_t seed;
};

} // namespace kestrand::picture
