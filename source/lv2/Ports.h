// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "parameters/ParameterTable.h"

#include <cstddef>
#include <cstdint>

// The LV2 plug-in's ports, by index. The plug-in, its UI and the generated description all
// count them from here: the stereo audio, one input control port per parameter of the table
// (in table order, symbol = parameter id), the host's bypass and freewheeling switches, the
// readings the host may show, and the notify port on which the plug-in tells a host without
// its UI open about values that changed inside it. Symbols that existed before the parameters
// had ports keep their names, so that hosts restoring older sessions find them.
namespace kestrand::lv2
{
inline constexpr std::uint32_t audioInLeft = 0;
inline constexpr std::uint32_t audioInRight = 1;
inline constexpr std::uint32_t audioOutLeft = 2;
inline constexpr std::uint32_t audioOutRight = 3;
inline constexpr std::uint32_t firstParameter = 4;
inline constexpr std::uint32_t parameterCount = static_cast<std::uint32_t> (parameterTable.size());
inline constexpr std::uint32_t enabled = firstParameter + parameterCount;
inline constexpr std::uint32_t freeWheeling = enabled + 1;
inline constexpr std::uint32_t latency = freeWheeling + 1;
inline constexpr std::uint32_t inputLevel = latency + 1;
inline constexpr std::uint32_t openness = inputLevel + 1;
inline constexpr std::uint32_t reverbLevel = openness + 1;
inline constexpr std::uint32_t notify = reverbLevel + 1;
inline constexpr std::uint32_t portCount = notify + 1;

// The port of the table's row `row`, and the other way round.
constexpr std::uint32_t parameterPort (std::size_t row) noexcept
{
    return firstParameter + static_cast<std::uint32_t> (row);
}

constexpr bool isParameterPort (std::uint32_t port) noexcept
{
    return port >= firstParameter && port < firstParameter + parameterCount;
}

constexpr std::size_t parameterRow (std::uint32_t port) noexcept
{
    return static_cast<std::size_t> (port - firstParameter);
}

// The readings' floor and ceiling in dBFS: silence reads as the floor.
inline constexpr float levelFloorDb = -90.0f;
inline constexpr float levelCeilingDb = 12.0f;

// What LV2 makes of a value on a switch's port (lv2:toggled): above zero is on.
constexpr float switchValue (float portValue) noexcept
{
    return portValue > 0.0f ? 1.0f : 0.0f;
}

// The URI of the UI and the state key, beside the plug-in's own URI. The state key is the one
// the plug-in's state has always been stored under in LV2 sessions.
inline constexpr const char* uiSuffix = ":UI";
inline constexpr const char* stateSuffix = ":StateString";

// Ardour's self-automation extension, which the notify port speaks: a plug-in that declares it
// may send "finalize" with a port's index and a value, and Ardour sets its control of every
// port marked as a controller to that value. Other hosts ignore the port.
inline constexpr const char* automateCanWrite = "http://ardour.org/lv2/automate#canWriteAutomatation"; // Ardour's spelling
inline constexpr const char* automateControl = "http://ardour.org/lv2/automate#automationControl";
inline constexpr const char* automateController = "http://ardour.org/lv2/automate#automationController";
inline constexpr const char* automateFinalize = "http://ardour.org/lv2/automate#finalize";
inline constexpr const char* automateParameter = "http://ardour.org/lv2/automate#parameter";
inline constexpr const char* automateValue = "http://ardour.org/lv2/automate#value";
} // namespace kestrand::lv2
