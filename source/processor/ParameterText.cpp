// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/ParameterText.h"

#include "parameters/ParameterTable.h"

namespace kestrand::parameterText
{
namespace
{
// The table row of a parameter (every parameter of the processor has one).
const ParameterRow& rowOf (const juce::RangedAudioParameter& parameter)
{
    const auto* row = findParameter (parameter.paramID.toRawUTF8());
    jassert (row != nullptr);
    return row != nullptr ? *row : parameterTable.front();
}

// Fractions: the continuous parameters without a unit.
bool isFraction (const ParameterRow& row)
{
    return ! row.isSwitch && *row.unit == '\0';
}

// What follows the parameter's own text: a blank and the unit, or nothing.
juce::String unitSuffix (const ParameterRow& row)
{
    return *row.unit == '\0' ? juce::String() : juce::String (" ") + row.unit;
}

float legalValue (const juce::RangedAudioParameter& parameter, double plainValue)
{
    return parameter.getNormalisableRange().snapToLegalValue (static_cast<float> (plainValue));
}
} // namespace

juce::String fromValue (const juce::RangedAudioParameter& parameter, double plainValue)
{
    const auto& row = rowOf (parameter);
    const auto value = legalValue (parameter, plainValue);
    if (isFraction (row))
        return juce::String (static_cast<double> (value) * 100.0, 1) + " %";
    return parameter.getText (parameter.convertTo0to1 (value), 0) + unitSuffix (row);
}

double toValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& row = rowOf (parameter);
    auto typed = text.trimStart();
    if (isFraction (row))
        return legalValue (parameter, typed.getDoubleValue() / 100.0);

    const auto suffix = unitSuffix (row);
    if (suffix.isNotEmpty() && typed.endsWith (suffix))
        typed = typed.dropLastCharacters (suffix.length());
    return legalValue (parameter, parameter.convertFrom0to1 (parameter.getValueForText (typed)));
}

} // namespace kestrand::parameterText
