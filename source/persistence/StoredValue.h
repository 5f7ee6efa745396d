// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values a saved state or a preset file may give a parameter, checked against the
// parameter table.

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace kestrand
{

// Whether a plain value may be stored in a parameter: the id is one of the table's, the value
// is finite and within the parameter's range, and a switch holds 0 or 1.
bool validValue (std::string_view id, double value) noexcept;

// A parameter's value given as text, read with numberFromText; nothing when the text is not
// one number or the number may not be stored in that parameter.
std::optional<double> storableValueFromText (std::string_view id, const juce::String& text);

} // namespace kestrand
