// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/CornerViews.h"

#include "picture/Layout.h"
#include "picture/Mountains.h"
#include "picture/Palette.h"

#include <cmath>

namespace kestrand::picture
{

namespace
{
// The pale morning sky over the top of the panel, with a few thin streaks of high cloud.
Rgb daySky (const Noise& clouds, float x, float y)
{
    auto sky = mix (palette::daySkyHigh, palette::daySkyLow, smoothstep (-20.0f, 250.0f, y));

    // Morning sun beyond the upper left corner: a soft warm bloom over the glacier view.
    const auto sun = std::exp (-(std::pow ((x + 60.0f) / 260.0f, 2.0f) + std::pow ((y + 80.0f) / 200.0f, 2.0f)));
    sky = mix (sky, palette::sunlight, 0.55f * sun);
    const auto streak = clouds.fractal (x / 170.0f, y / 16.0f, 5);
    return mix (sky, palette::frostWhite, 0.4f * smoothstep (0.1f, 0.5f, streak) * smoothstep (210.0f, 30.0f, y));
}

const RangeStyle distantRange { 0.3f, 175.0f, 15.0f, 0.6f, 200.0f, 300.0f, palette::haze };

// Left: a glacier flowing from a col between two peaks, a distant summit behind the col, the
// valley's near walls overlapping the ice.
class GlacierScene
{
public:
    void paintOver (Rgb& colour, float x, float y, float pixel) const
    {
        far.paintOver (colour, x, y, pixel);
        massifs.paintOver (colour, x, y, pixel);
        glacier.paintOver (colour, x, y, pixel);
        leftWall.paintOver (colour, x, y, pixel);
        rightWall.paintOver (colour, x, y, pixel);
    }

private:
    MountainRange far { { { -10, 150 }, { 20, 138 }, { 70, 152 }, { 140, 121 }, { 200, 146 }, { 262, 132 }, { 310, 150 } },
                        distantRange,
                        411 };
    MountainRange massifs { { { -10, 205 },
                              { 18, 142 },
                              { 58, 100 },
                              { 100, 156 },
                              { 128, 172 },
                              { 150, 160 },
                              { 172, 138 },
                              { 210, 108 },
                              { 240, 140 },
                              { 268, 148 },
                              { 305, 178 } },
                            { 0.3f, 224.0f, 45.0f, 0.08f, 220.0f, 325.0f, palette::haze },
                            412 };
    Glacier glacier { { 166.0f, 132.0f, 10.0f, -16.0f, 0.3f, 1.0f }, 415 };
    MountainRange leftWall { { { -60, 200 }, { 0, 210 }, { 45, 222 }, { 80, 250 }, { 108, 290 }, { 125, 340 } },
                             { 0.35f, 228.0f, 22.0f, 0.04f, 255.0f, 335.0f, palette::haze },
                             416 };
    MountainRange rightWall { { { 160, 340 }, { 182, 292 }, { 225, 250 }, { 275, 226 }, { 340, 212 } },
                              { 0.35f, 238.0f, 22.0f, 0.04f, 255.0f, 335.0f, palette::haze },
                              417 };
};

// Right: a snowy massif with a sharp main summit and two lesser ones, snowy foothills below.
class MassifScene
{
public:
    void paintOver (Rgb& colour, float x, float y, float pixel) const
    {
        far.paintOver (colour, x, y, pixel);
        massif.paintOver (colour, x, y, pixel);
        foothills.paintOver (colour, x, y, pixel);
    }

private:
    MountainRange far { { { 770, 150 }, { 830, 140 }, { 880, 152 }, { 990, 127 }, { 1040, 146 }, { 1095, 138 } }, distantRange, 421 };
    MountainRange massif { { { 770, 205 },
                             { 830, 170 },
                             { 866, 148 },
                             { 895, 164 },
                             { 958, 114 },
                             { 1012, 148 },
                             { 1035, 154 },
                             { 1062, 134 },
                             { 1095, 156 } },
                           { 0.3f, 232.0f, 45.0f, 0.08f, 220.0f, 320.0f, palette::haze },
                           422 };
    MountainRange foothills { { { 770, 246 }, { 850, 224 }, { 920, 238 }, { 1000, 228 }, { 1050, 216 }, { 1095, 230 } },
                              { 0.25f, 300.0f, 10.0f, 0.3f, 250.0f, 325.0f, palette::haze },
                              423 };
};
} // namespace

void paintCornerViews (Canvas& canvas)
{
    const auto pixel = 1.0f / canvas.getScale();

    const Noise clouds (401), veil (402), frost (403);
    const GlacierScene glacierScene;
    const MassifScene massifScene;

    const auto& left = layout::glacierView;
    const auto& right = layout::mountainView;

    canvas.shade ({ 0.0f, 0.0f, layout::editorWidth, left.getBottom() },
                  [&] (Rgb& pixelColour, float x, float y)
                  {
                      auto view = daySky (clouds, x, y);
                      if (x < left.getRight())
                          glacierScene.paintOver (view, x, y, pixel);
                      if (x > right.getX())
                          massifScene.paintOver (view, x, y, pixel);

                      // The valley mist fills the bottom of both views and the ground under the window alike.
                      view = mix (view, palette::haze, smoothstep (265.0f, 330.0f, y));

                      // Seen through a thin skin of ice: a faint frosted veil over the whole view.
                      view = mix (view, palette::frostWhite, 0.07f + 0.05f * frost.ridged (x / 5.0f, y / 5.0f, 3));

                      // Lower down the views dissolve into the frosted panel, along a ragged misty edge.
                      const auto edge = left.getBottom() - 45.0f + 18.0f * veil.fractal (x / 90.0f, y / 40.0f, 5);
                      const auto shown = smoothstep (edge + 15.0f, edge - 50.0f, y);
                      pixelColour = mix (pixelColour, view, shown);
                  });
}

} // namespace kestrand::picture
