// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Spruce.h"

#include "picture/Canvas.h"

#include <cmath>

namespace kestrand::picture
{

void addSpruce (juce::Path& path, Random& random, float x, float base, float height)
{
    // The tree is 26 % to 36 % as wide as it is tall.
    const auto width = height * random.between (0.26f, 0.36f);
    const auto top = base - height;
    // At least five tiers. A tree 17 tall gets 10 tiers, one 5 tall gets 5.
    const auto tiers = juce::jmax (5, (int) (height / 1.7f));

    juce::Array<juce::Point<float>> right, left;
    for (auto* side : { &right, &left })
    {
        const auto sign = side == &right ? 1.0f : -1.0f;
        for (int i = 1; i <= tiers; ++i)
        {
            const auto level = (float) i / (float) tiers;
            // The tiers fill the top 90 % of the height. Each tier adds a drooping tip 2.5 % of
            // the height below its level and an inner notch at 30 % of its reach. Reach grows as
            // level^0.85, so the lowest tiers are the widest.
            const auto y = top + height * 0.9f * level;
            const auto reach = width * 0.5f * std::pow (level, 0.85f) * random.between (0.7f, 1.2f);
            side->add ({ x + sign * reach, y + height * 0.025f });
            side->add ({ x + sign * reach * 0.3f, y - height * 0.01f });
        }
    }

    path.startNewSubPath (x, top - height * 0.04f);
    for (const auto& point : right)
        path.lineTo (point);
    path.lineTo (x + width * 0.05f, base);
    path.lineTo (x - width * 0.05f, base);
    // The left side is walked bottom to top, so the outline runs round the tree back to the tip
    // without crossing itself.
    for (int i = left.size(); --i >= 0;)
        path.lineTo (left[i]);
    path.closeSubPath();
}

juce::Path spruceRow (std::uint64_t seed, float left, float right, float base, float tallest, float spacing)
{
    const Noise groves (seed);
    Random random (seed + 1);
    juce::Path trees;

    // All random draws come from this one generator in a fixed order: the step, the spire chance,
    // the height and then addSpruce's draws. The same seed therefore always gives the same row.
    for (auto x = left; x < right; x += spacing * random.between (0.6f, 1.5f))
    {
        // The grove noise is sampled along one fixed line. Where it is low, trees shrink towards
        // 15 % of tallest, which gives the scrub between groves.
        const auto grove = clamp01 (0.5f + 0.9f * groves.fractal (x / 55.0f, 0.5f, 4));
        const auto spire = random.unit() < 0.07f ? 1.35f : 1.0f;
        const auto height = tallest * spire * (0.15f + 0.85f * grove) * random.between (0.65f, 1.15f);
        addSpruce (trees, random, x, base, height);
    }

    // A low band of undergrowth ties the trunks to the ground.
    trees.addRectangle (left, base - tallest * 0.09f, right - left, tallest * 0.11f);
    return trees;
}

} // namespace kestrand::picture
