// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrand::picture
{

// The picture at the editor's size (1080 x 720) with the editor's knobs, buttons, display and
// texts drawn over it in their places by the editor's own layout, words, palette and painters,
// and the picture's regions outlined: a proof for judging alignment and legibility. Not part of
// the plug-in.
juce::Image drawPreview (const juce::Image& picture);

} // namespace kestrand::picture
