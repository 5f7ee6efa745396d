// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/Icon.h"

#include "picture/Layout.h"

namespace kestrand::picture
{

namespace
{
constexpr int iconSize = 256;
// Inside the lake window's frame and rounded corners.
constexpr float frameInset = 8.0f;
// Where across the window the highest peak stands, in the editor's units.
constexpr float peakX = 650.0f;
} // namespace

juce::Image drawIcon (const juce::Image& picture)
{
    const auto window = layout::lakeWindow.reduced (frameInset);
    const auto side = window.getHeight();
    const auto square = juce::Rectangle<float> (side, side).withCentre ({ peakX, window.getCentreY() }).constrainedWithin (window);

    const auto pixelsPerUnit = static_cast<float> (picture.getWidth()) / layout::editorWidth;
    const auto source = picture.getClippedImage ((square * pixelsPerUnit).getSmallestIntegerContainer());

    juce::Image icon (juce::Image::RGB, iconSize, iconSize, false);
    juce::Graphics g (icon);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (source, juce::Rectangle<int> (iconSize, iconSize).toFloat(), juce::RectanglePlacement::stretchToFit);
    return icon;
}

} // namespace kestrand::picture
