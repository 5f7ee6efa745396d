// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kestrand's parameters as its own processor converts them: Ardour's VST3 controls hold
// normalised values and its LV2 property controls plain ones, and the plug-in keeps any value
// it is given on the parameter's step grid.

#include "processor/PluginProcessor.h"

#include <string>

namespace ardourtest
{

class ParameterGrid
{
public:
    float normalised (const std::string& id, float plain) const { return parameter (id).convertTo0to1 (plain); }
    float plain (const std::string& id, float normalisedValue) const { return parameter (id).convertFrom0to1 (normalisedValue); }

    // The value the plug-in holds once given `plainValue`: the nearest point of the grid.
    float held (const std::string& id, float plainValue) const { return plain (id, normalised (id, plainValue)); }

    // A control's value in Ardour, for the bundle's format, from a plain value and back.
    float shown (const std::string& format, const std::string& id, float plainValue) const
    {
        return format == "VST3" ? normalised (id, plainValue) : plainValue;
    }
    float fromShown (const std::string& format, const std::string& id, double shownValue) const
    {
        return format == "VST3" ? plain (id, static_cast<float> (shownValue)) : static_cast<float> (shownValue);
    }

private:
    const juce::RangedAudioParameter& parameter (const std::string& id) const { return *processor.parameters.getParameter (id); }

    KestrandProcessor processor;
};

} // namespace ardourtest
