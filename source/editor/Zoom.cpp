// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Zoom.h"

#include <algorithm>
#include <cmath>

namespace kestrand::zoom
{

float shownScale (float hostScale, int zoomPercent, std::optional<juce::Rectangle<int>> screen)
{
    const auto host = std::isfinite (hostScale) && hostScale >= smallestHostScale && hostScale <= largestHostScale ? hostScale : 1.0f;
    auto scale = static_cast<double> (host) * (isStep (zoomPercent) ? zoomPercent : standard) / 100.0;

    if (screen.has_value() && ! screen->isEmpty())
        scale = std::min ({ scale, screen->getWidth() / static_cast<double> (layout::editorWidth),
                            screen->getHeight() / static_cast<double> (layout::editorHeight) });

    // A whole number of grid steps; the margin keeps a product that lies on the grid from
    // falling one step short through rounding.
    const auto gridSteps = std::floor (scale * scaleGrid + 1.0e-4);
    return std::max (smallestShownScale, static_cast<float> (gridSteps / scaleGrid));
}

} // namespace kestrand::zoom
