// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrand::picture
{

// The Standalone program's icon, 256 x 256: a square of the picture's lake window around its
// highest peak, inside the window's frame. Made from the committed picture, so the icon always
// matches it.
juce::Image drawIcon (const juce::Image& picture);

} // namespace kestrand::picture
