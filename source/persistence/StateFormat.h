// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plug-in state handed to the host: the parameter tree's document (a PARAM element with an
// id and a value for every parameter), with the selected bank as an attribute of its root and
// both comparison banks in a Comparisons element after everything else. Restored all or
// nothing.

#include "parameters/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace kestrand
{

// The names in a state document, as hosts' saved projects hold them. The root and PARAM
// elements and their id and value attributes are the parameter tree's own.
namespace stateNames
{
inline constexpr const char* root = "Kestrand";
inline constexpr const char* parameter = "PARAM";
inline constexpr const char* id = "id";
inline constexpr const char* value = "value";
inline constexpr const char* selectedBank = "selectedBank";
inline constexpr const char* comparisons = "Comparisons";
inline constexpr const char* bank = "Bank";
inline constexpr const char* slot = "slot";
} // namespace stateNames

// Completes the parameter tree's document for saving: the selected bank on the root, and a
// Comparisons element with both banks in place of any the document held. The selected bank's
// entry in banks is its live sound.
void addComparisons (juce::XmlElement& state, const Banks& banks, int selectedBank);

// What a state document restores, every value checked against the parameter table.
struct RestoredState
{
    std::array<double, parameterTable.size()> values {}; // each parameter's, in table order
    Banks banks {};                                      // the selected one holds the parameters' values
    int selectedBank = 0;
};

// Reads a state document as the parameter tree will read it; nothing when any item in it is
// invalid. For each parameter that a state may leave out and this one does, a PARAM element
// holding its default is added, so that the tree made from the document has every parameter.
std::optional<RestoredState> readState (juce::XmlElement& state);

} // namespace kestrand
