// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/IcePanel.h"

#include "picture/Layout.h"
#include "picture/Noise.h"
#include "picture/Palette.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
// 1 in the middle of the knob field, falling to 0 above and below it: texture is held back
// there so that knobs and captions stand on a calm ground.
float calmness (float y)
{
    const auto& field = layout::knobField;
    return smoothstep (field.getY() - 20.0f, field.getY() + 30.0f, y)
           * smoothstep (field.getBottom() + 10.0f, field.getBottom() - 40.0f, y);
}

void paintFrost (Canvas& canvas)
{
    const Noise clouds (101), grain (102), veins (103);
    const Cells crystals (105);
    const auto centre = layout::breathingKnobCentre;

    canvas.shade ({ 0.0f, 0.0f, layout::editorWidth, layout::editorHeight },
                  [&] (Rgb& pixel, float x, float y)
                  {
                      auto colour = gradient ({ palette::panelHigh, palette::panelMid, palette::panelMid, palette::panelLow },
                                              y / layout::editorHeight);

                      const auto calm = calmness (y);
                      const auto texture = 1.0f - 0.6f * calm;

                      // Clouded frost: broad soft patches, and a finer crystalline mottle.
                      const auto cloud = clouds.fractal (x / 240.0f, y / 170.0f, 5);
                      const auto mottle = grain.fractal (x / 22.0f, y / 22.0f, 4);
                      colour = mix (colour, cloud > 0.0f ? palette::frostWhite : palette::panelShade, std::abs (cloud) * 0.35f * texture);
                      colour = colour + Rgb { 1.0f, 1.0f, 1.0f } * (mottle * 0.018f * texture);

                      // Grains of ice, each a shade lighter or darker, with bright seams where they meet.
                      const auto cell = crystals.at (x / 34.0f + 0.3f * grain.at (x / 60.0f, y / 60.0f), y / 34.0f);
                      const auto seam = smoothstep (0.06f, 0.0f, cell.secondNearest - cell.nearest);
                      colour = colour * (1.0f + 0.02f * (cell.shade - 0.5f) * texture);
                      colour = mix (colour, palette::frostWhite, 0.13f * seam * texture);

                      // Veins of denser ice: thin bright crests, barely there.
                      const auto vein = std::pow (veins.ridged (x / 170.0f, y / 120.0f, 5), 9.0f);
                      colour = mix (colour, palette::frostWhite, vein * 0.45f * texture);

                      // Light falling from the upper left, and a soft pool of light behind the large knob.
                      const auto sheen = std::exp (-std::pow ((x * 0.55f + y - 260.0f) / 260.0f, 2.0f));
                      colour = mix (colour, palette::frostWhite, 0.12f * sheen);
                      const auto pool = std::exp (-(std::pow ((x - centre.x) / 330.0f, 2.0f) + std::pow ((y - centre.y) / 170.0f, 2.0f)));
                      colour = mix (colour, palette::frostWhite, 0.4f * pool * calm);

                      // The panel's edges fall slightly into shadow.
                      const auto edge = std::min ({ x, layout::editorWidth - x, y * 1.5f, layout::editorHeight - y });
                      colour = mix (colour, palette::panelShade, 0.35f * smoothstep (40.0f, 0.0f, edge));

                      pixel = colour;
                  });
}

// Scattered glints of hoar frost; few in the knob field.
void paintGlints (Canvas& canvas)
{
    canvas.paintLayer (
        [] (juce::Graphics& g)
        {
            Random random (104);
            for (int i = 0; i < 900; ++i)
            {
                const auto x = random.between (0.0f, layout::editorWidth);
                const auto y = random.between (0.0f, layout::editorHeight);
                const auto keep = random.unit();
                if (keep < calmness (y) * 0.85f)
                    continue;

                const auto radius = random.between (0.25f, 0.8f);
                g.setColour (palette::frostWhite.toColour (random.between (0.25f, 0.75f)));
                g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);
            }
        });
}
} // namespace

void paintIcePanel (Canvas& canvas)
{
    paintFrost (canvas);
    paintGlints (canvas);
}

} // namespace kestrand::picture
