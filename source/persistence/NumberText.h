// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace kestrand
{

// Reads a number that a saved state or a preset file holds as text: surrounding white space
// is ignored, and the rest must be one complete, finite number as strtod reads it in the
// "C" locale, whatever locale the host has set.
std::optional<double> numberFromText (const juce::String& text);

} // namespace kestrand
