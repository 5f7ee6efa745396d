// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor's child controls, named once, and the tables keyed by them: the layout gives each
// its rectangle, the words give each its caption, tooltip and screen-reader title.

#include "parameters/ParameterTable.h"

#include <array>
#include <cstddef>

namespace kestrand::layout
{

// Every child control of the editor, in the order resized() places them.
enum class Control
{
    presetBox,
    previousButton,
    nextButton,
    bypassButton,
    breathingKnob,
    spaceKnob,
    bloomKnob,
    warmthKnob,
    mixKnob,
    sensitivityLabel,
    sensitivityKnob,
    saveButton,
    openButton,
    bankAButton,
    bankBButton,
    copyButton,
    mixLockButton,
    outputKnob,
};

// How many controls there are: the enumerators above, counted from the last.
constexpr std::size_t controlCount = static_cast<std::size_t> (Control::outputKnob) + 1;

// The large knobs, in the order they are added: where each sits and the parameter it turns.
struct LargeKnob
{
    Control control;
    const char* parameterId;
};

inline constexpr std::array<LargeKnob, 5> largeKnobs { { { Control::breathingKnob, parameterIds::breathing },
                                                         { Control::spaceKnob, parameterIds::space },
                                                         { Control::bloomKnob, parameterIds::bloom },
                                                         { Control::warmthKnob, parameterIds::warmth },
                                                         { Control::mixKnob, parameterIds::mix } } };

template <typename Value>
struct Row
{
    Control control;
    Value value;
};

// The value of a control's row in a table, or the fallback when the table has no row for it.
template <typename Value, std::size_t size>
constexpr Value lookUp (const std::array<Row<Value>, size>& table, Control control, Value fallback = {})
{
    for (const auto& row : table)
        if (row.control == control)
            return row.value;
    return fallback;
}

} // namespace kestrand::layout
