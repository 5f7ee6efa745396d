// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/StoredValue.h"

#include "engine/ExactlyEqual.h"
#include "parameters/ParameterTable.h"
#include "persistence/NumberText.h"

#include <cmath>

namespace kestrand
{

bool validValue (std::string_view id, double value) noexcept
{
    // An id missing from the table yields null. NaN is turned away before the range test because
    // it compares false with both bounds and would otherwise pass.
    const auto* row = findParameter (id);
    if (row == nullptr || ! std::isfinite (value))
        return false;

    if (value < static_cast<double> (row->minimum) || value > static_cast<double> (row->maximum))
        return false;

    // Any other parameter passes once in range, but a switch must hold exactly 0 or 1: 0.5 lies
    // within a switch's range and is still refused.
    return ! row->isSwitch || kestrand::exactlyEqual (value, 0.0) || kestrand::exactlyEqual (value, 1.0);
}

std::optional<double> storableValueFromText (std::string_view id, const juce::String& text)
{
    const auto value = numberFromText (text);
    // The value is returned only when the text held one number and that number may be stored;
    // otherwise the result is empty.
    if (value && validValue (id, *value))
        return value;
    return std::nullopt;
}

} // namespace kestrand
