// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/CrystalBand.h"

#include "picture/Crystals.h"
#include "picture/Layout.h"
#include "picture/Noise.h"
#include "picture/Palette.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
// Where the footer's texts can reach (its left text, its centred banner, its right-aligned
// warning): crystals stay below the text line there.
constexpr std::pair<float, float> footerTexts[] { { 30.0f, 225.0f }, { 440.0f, 680.0f }, { 885.0f, 1050.0f } };

// The tallest a crystal standing at x may grow, in editor units above the lower edge.
float allowedHeight (float x)
{
    auto underText = 0.0f;
    for (const auto& [from, to] : footerTexts)
        underText = std::max (underText, smoothstep (from - 25.0f, from, x) * smoothstep (to + 25.0f, to, x));

    const auto free = layout::editorHeight - layout::footerTextTop + 6.0f;
    const auto low = layout::editorHeight - layout::footerTextBottom - 1.0f;
    return low + (free - low) * (1.0f - underText);
}

// The ice the crystals grow from: a bluer, denser band along the edge.
void paintBed (Canvas& canvas)
{
    const Noise frost (501);
    canvas.shade (layout::crystalBand,
                  [&] (Rgb& pixel, float x, float y)
                  {
                      const auto depth = smoothstep (layout::footerTextBottom - 6.0f, layout::editorHeight, y);
                      const auto mottle = frost.fractal (x / 14.0f, y / 5.0f, 4);
                      pixel = mix (pixel, palette::crystalMid, depth * (0.35f + 0.15f * mottle));
                  });
}

void paintCrystals (Canvas& canvas, int row)
{
    // The back row is smaller, paler and slightly out of focus.
    const auto back = row == 0;
    canvas.paintLayer (
        [&] (juce::Graphics& g)
        {
            Random random (back ? 511u : 512u);
            for (auto x = -10.0f; x < layout::editorWidth + 10.0f;)
            {
                // A cluster fans out from one root; clusters are larger and closer where there is
                // room above them.
                const auto room = allowedHeight (x) * (back ? 1.0f : 0.85f);
                const auto roomy = smoothstep (18.0f, 40.0f, room);
                const auto members = 1 + (int) (random.unit() * (2.0f + 3.0f * roomy));
                x += random.between (10.0f, 24.0f) - 4.0f * roomy;
                for (int i = 0; i < members; ++i)
                {
                    Prism prism;
                    prism.angle = ((float) i - (float) (members - 1) * 0.5f) * 0.3f + random.between (-0.12f, 0.12f);
                    prism.length = (room * random.between (0.45f, 1.0f) + 3.0f) * (1.0f - 0.35f * std::abs (prism.angle));
                    prism.width = juce::jlimit (2.5f, 9.0f, prism.length * random.between (0.2f, 0.28f));
                    prism.base = { x + random.between (-2.5f, 2.5f), layout::editorHeight + 3.0f };
                    prism.opacity = back ? 0.4f : random.between (0.55f, 0.8f);
                    drawPrism (g, prism);
                }
            }

            if (! back)
            {
                for (int i = 0; i < 9; ++i)
                {
                    const auto x = random.between (0.0f, layout::editorWidth);
                    const auto y = layout::editorHeight - allowedHeight (x) * random.between (0.4f, 0.7f);
                    drawSparkle (g, { x, y }, random.between (2.0f, 3.5f), palette::frostWhite.toColour (0.85f));
                }
            }
        },
        back ? 0.6f : 0.0f);
}
} // namespace

void paintCrystalBand (Canvas& canvas)
{
    paintBed (canvas);
    paintCrystals (canvas, 0);
    paintCrystals (canvas, 1);
}

} // namespace kestrand::picture
