// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace kestrand
{

// Writes the bytes juce::File::replaceWithText writes (UTF-8 without byte-order mark, "\r\n"
// line ends, through a hidden temporary file beside the target), but replaces the target only
// once every byte has reached the temporary file; replaceWithText renames the temporary file
// over the target even after a short write, leaving a cut-off file behind. A folder of the
// target's name is never replaced. False when nothing was replaced.
bool replaceWithTextCompletely (const juce::File& target, const juce::String& text);

} // namespace kestrand
