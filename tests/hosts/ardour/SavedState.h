// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads the plug-in's own state out of a saved Ardour snapshot: for the VST3, the component
// state Ardour keeps base64-encoded in the session file; for the LV2, the state string in the
// state folder the session file names. Both carry the processor's state block, whose XML holds
// the nine parameters, the selected bank and both comparison banks.

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>

namespace ardourtest
{

using Values = std::map<std::string, double>; // parameter id -> plain value

struct SavedState
{
    Values parameters;
    std::array<Values, 2> banks;
    int selectedBank = -1;
};

// The state of the Kestrand insert in `snapshot` (a .ardour file), or a failed result saying
// why it could not be read.
juce::Result readSavedState (const juce::File& snapshot, SavedState& state);

// The state in an LV2 state file (state.ttl) of the plug-in.
juce::Result readLv2State (const juce::File& stateFile, SavedState& state);

} // namespace ardourtest
