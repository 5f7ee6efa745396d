// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Mountains.h"

#include "picture/Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrand::picture
{

MountainRange::MountainRange (std::vector<juce::Point<float>> keys, RangeStyle styleToUse, std::uint64_t seed) :
    style (styleToUse), gullies (seed)
{
    // Midpoint displacement: halve every segment, nudging each new point up or down by a
    // share of the segment's length, until the segments are shorter than a table step.
    Random random (seed + 1);
    auto line = keys;
    for (auto length = keys.back().x - keys.front().x; length > step; length *= 0.5f)
    {
        std::vector<juce::Point<float>> finer;
        for (size_t i = 0; i + 1 < line.size(); ++i)
        {
            const auto a = line[i], b = line[i + 1];
            const auto nudge = (random.unit() - 0.5f) * (b.x - a.x) * style.roughness;
            finer.push_back (a);
            finer.push_back ({ (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + nudge });
        }
        finer.push_back (line.back());
        line = std::move (finer);
    }

    start = keys.front().x;
    const auto count = (size_t) ((keys.back().x - start) / step) + 1;
    heights.resize (count);
    size_t segment = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const auto x = start + (float) i * step;
        while (segment + 2 < line.size() && line[segment + 1].x < x)
            ++segment;
        const auto a = line[segment], b = line[segment + 1];
        heights[i] = a.y + (b.y - a.y) * clamp01 ((x - a.x) / (b.x - a.x));
    }

    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto higherThanLeft = i == 0 || keys[i].y < keys[i - 1].y;
        const auto higherThanRight = i + 1 == keys.size() || keys[i].y < keys[i + 1].y;
        if (higherThanLeft && higherThanRight)
            summits.push_back ({ keys[i].x, keys[i].y, random.between (-0.3f, 0.3f), keys.back().x });
    }

    // Each summit's faces reach to the lowest point of the ridge before the next summit.
    for (size_t i = 0; i + 1 < summits.size(); ++i)
    {
        auto lowest = summits[i].x;
        for (auto x = summits[i].x; x < summits[i + 1].x; x += step)
            if (ridge (x) > ridge (lowest))
                lowest = x;
        summits[i].reachesTo = lowest;
    }
}

float MountainRange::ridge (float x) const
{
    const auto position = (x - start) / step;
    if (position < 0.0f || position >= (float) (heights.size() - 1))
        return std::numeric_limits<float>::max();

    const auto i = (size_t) position;
    return heights[i] + (heights[i + 1] - heights[i]) * (position - (float) i);
}

MountainRange::Face MountainRange::faceOf (const Summit& summit, float x, float y) const
{
    // The arete runs down from the summit, leaning and wandering: left of it the face looks
    // towards the light, right of it away.
    const auto size = style.featureSize;
    const auto below = std::max (0.0f, y - summit.y);
    const auto arete = summit.x + summit.lean * below + 0.3f * below * gullies.at (below / (30.0f * size), summit.x);
    const auto side = -std::tanh ((x - arete) / (0.8f * size + 0.06f * below));

    // Ribs catch the light on their left sides.
    const auto ribStep = 0.8f * size;
    const auto ribSlope = (ribs (summit, x - ribStep, y) - ribs (summit, x + ribStep, y)) / (2.0f * ribStep) * size;
    return { side, ribs (summit, x, y), ribSlope };
}

float MountainRange::ribs (const Summit& summit, float x, float y) const
{
    // Ribs and gullies fan out from the summit: noise in (angle, distance) around it, a few
    // broad buttresses with finer fluting on them.
    const auto size = style.featureSize;
    const auto angle = std::atan2 (x - summit.x, y - summit.y + 25.0f * size);
    const auto distance = std::hypot (x - summit.x, y - summit.y) / size;
    const auto bend = 0.5f * gullies.at (distance / 40.0f, angle * 2.0f);
    return 0.7f * gullies.ridged ((angle + 0.1f * bend) / 0.16f, distance / 70.0f, 3, 0.5f)
           + 0.3f * gullies.ridged ((angle + 0.05f * bend) / 0.05f + 40.0f, distance / 25.0f, 2, 0.5f);
}

void MountainRange::paintOver (Rgb& colour, float x, float y, float pixel) const
{
    const auto top = ridge (x);
    const auto depth = y - top;
    const auto coverage = clamp01 (depth / pixel + 0.5f);
    if (coverage <= 0.0f)
        return;

    const auto size = style.featureSize;
    const auto& colours = style.colours;

    // The face belongs to the summit whose reach holds x; near a col it blends into the face
    // of the summit beyond, so light and ribs run on without a seam.
    size_t owner = 0;
    while (owner + 1 < summits.size() && x >= summits[owner].reachesTo)
        ++owner;
    auto face = faceOf (summits[owner], x, y);
    const auto blendWidth = 4.0f * size + 0.3f * std::max (0.0f, depth);
    const auto blendWith = [&] (size_t other, float distance)
    {
        const auto weight = 0.5f * smoothstep (blendWidth, 0.0f, distance);
        const auto beyond = faceOf (summits[other], x, y);
        face = { face.facing + (beyond.facing - face.facing) * weight, face.rib + (beyond.rib - face.rib) * weight,
                 face.ribSlope + (beyond.ribSlope - face.ribSlope) * weight };
    };
    if (owner + 1 < summits.size())
        blendWith (owner + 1, summits[owner].reachesTo - x);
    if (owner > 0)
        blendWith (owner - 1, x - summits[owner - 1].reachesTo);

    // Shoulders of the ridge add their own tilt.
    const auto span = 2.0f * size + 0.4f * depth;
    const auto tilt = (ridge (x - span) - ridge (x + span)) / (2.0f * span);
    const auto facing = std::clamp (0.8f * face.facing + 0.5f * tilt, -1.0f, 1.0f);
    const auto rib = face.rib;
    const auto light = clamp01 (0.5f + 0.42f * facing + 0.9f * face.ribSlope);
    const auto below = std::max (0.0f, y - summits[owner].y);

    // Snow above the snow line, reaching further down in the gullies; bare rib crests in it.
    const auto snowEdge = style.snowLine + style.snowFingers * 2.0f * (0.55f - rib);
    auto snowCover = smoothstep (snowEdge + 2.0f * size, snowEdge - 2.0f * size, y);
    snowCover *= 1.0f - smoothstep (0.72f, 0.85f, rib + 0.15f * (1.0f - light));

    // Rock: broken into ledges and blocks.
    const auto blocks = gullies.fractal (x / (5.0f * size), y / (2.2f * size), 3);
    const auto rock = mix (colours.rockShade, colours.rockLit, smoothstep (0.15f, 0.85f, light + 0.6f * face.ribSlope + 0.2f * blocks));
    auto snowColour = mix (colours.snowShade, colours.snowLit, smoothstep (0.35f, 0.65f, light));
    snowColour = mix (snowColour, colours.glow, 0.7f * smoothstep (0.6f, 0.9f, light) * smoothstep (60.0f * size, 0.0f, below));
    auto surface = mix (rock, snowColour, snowCover);

    const auto mist = smoothstep (style.mistTop, style.mistBottom, y);
    surface = mix (surface, style.hazeColour, clamp01 (style.haze + (1.0f - style.haze) * mist));

    colour = mix (colour, surface, coverage);
}

void Glacier::paintOver (Rgb& colour, float x, float y, float pixel) const
{
    const auto [top, centre, width, bend, spread, featureSize] = shape;
    if (y < top - 2.0f * featureSize)
        return;

    const auto down = y - top;
    const auto d = down / featureSize;
    const auto u = x / featureSize, v = y / featureSize;

    // The tongue swings in a long S and widens faster as it comes nearer, along ragged edges.
    const auto middle = centre + bend * std::sin (d / 45.0f);
    const auto halfWidth = width + featureSize * 1.5f * texture.fractal (d / 8.0f, 7.5f, 3) + down * spread * (1.0f + d * 0.006f);
    const auto across = (x - middle) / halfWidth; // -1 .. 1 from edge to edge
    const auto inside = (1.0f - std::abs (across)) * halfWidth;
    const auto coverage = clamp01 (inside / pixel + 0.5f) * smoothstep (-2.0f, 5.0f, d);
    if (coverage <= 0.0f)
        return;

    // A convex surface lit from the left, bluer in its shaded half and in the distance.
    const auto light = clamp01 (0.72f - 0.3f * across + 0.1f * texture.fractal (u / 30.0f, v / 10.0f, 4));
    auto ice = mix (palette::glacierShade, palette::snowLit, smoothstep (0.3f, 0.95f, light));

    // Flow bands along the ice, and ogives: faint bands bowed down the valley.
    const auto bow = 14.0f * (1.0f - across * across);
    const auto phase = (d - bow + 3.0f * texture.fractal (u / 9.0f, v / 9.0f, 3)) / (5.0f + d * 0.06f);
    ice = ice * (1.0f + 0.02f * std::sin (phase * 0.5f * juce::MathConstants<float>::pi) + 0.015f * std::sin (across * 19.0f));

    // Crevasses: short broken arcs, in fields below the col and towards the margins, each with
    // a bright lip on its upper side.
    const auto wave = std::sin (phase * juce::MathConstants<float>::pi);
    const auto broken = smoothstep (-0.1f, 0.25f, texture.fractal (across * 3.5f, phase * 0.7f, 3));
    const auto field = clamp01 (0.3f + smoothstep (0.3f, 0.9f, std::abs (across)) + smoothstep (50.0f, 10.0f, d));
    ice = mix (ice, palette::glacierDeep, 0.85f * smoothstep (0.86f, 0.97f, -wave) * broken * field);
    ice = mix (ice, palette::snowLit, 0.6f * smoothstep (0.7f, 0.95f, wave) * broken * field);

    // Moraines: a dark stripe down the middle, rubble along both edges.
    const auto medial = smoothstep (0.045f, 0.0f, std::abs (across - 0.2f - 0.05f * texture.at (v / 20.0f, 2.0f)));
    const auto lateral = smoothstep (0.78f, 1.0f, std::abs (across) + 0.1f * texture.fractal (u / 3.0f, v / 3.0f, 2));
    ice = mix (ice, palette::moraine, 0.55f * medial + 0.8f * lateral);

    colour = mix (colour, ice, coverage);
}

} // namespace kestrand::picture
