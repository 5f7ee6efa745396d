// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The nine parameters, declared once. The processor's layout, the patch order and the names of
// the places in a patch, the render tool's option checks and the editor's bindings are all
// derived from this table; the engine's defaults and ranges are checked against it below.

#include "engine/ExactlyEqual.h"
#include "engine/Settings.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kestrand
{

// The parameter ids, as hosts and saved states know them.
namespace parameterIds
{
inline constexpr const char* breathing = "breathing";
inline constexpr const char* space = "space";
inline constexpr const char* bloom = "bloom";
inline constexpr const char* warmth = "warmth";
inline constexpr const char* mix = "mix";
inline constexpr const char* sensitivity = "sensitivity";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* output = "output";
inline constexpr const char* mixLock = "mixlock";
} // namespace parameterIds

struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum;
    float maximum;
    float step;
    float skew;
    float defaultValue;
    const char* unit;      // for messages only; the host sees no unit label
    double matchTolerance; // how far a live value may lie from a factory sound's and still count as it (0: not compared)
};

// Registration order is the order in which hosts list the parameters.
inline constexpr std::array<ParameterRow, 9> parameterTable { {
    { parameterIds::breathing, "Breathing Room", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.65f, "", 0.0001 },
    { parameterIds::space, "Space", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.55f, "", 0.0001 },
    { parameterIds::bloom, "Bloom", false, 80.0f, 2400.0f, 1.0f, 0.5f, 700.0f, "ms", 0.01 },
    { parameterIds::warmth, "Warmth", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.55f, "", 0.0001 },
    { parameterIds::mix, "Mix", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f, "", 0.0001 },
    { parameterIds::sensitivity, "Sensitivity", false, -54.0f, -6.0f, 0.1f, 1.0f, -30.0f, "dB", 0.01 },
    { parameterIds::bypass, "Bypass", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", 0.0 },
    { parameterIds::output, "Output trim", false, -24.0f, 6.0f, 0.1f, 1.0f, 0.0f, "dB", 0.0 },
    { parameterIds::mixLock, "Mix lock", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", 0.0 },
} };

constexpr int parameterVersionHint = 1;

// The table row for an id, or nullptr.
constexpr const ParameterRow* findParameter (std::string_view id) noexcept
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

// A patch: the seven values of a sound, plain, in patch order. Output trim and mix lock are
// settings of the plug-in, not of a sound.
constexpr std::size_t patchSize = 7;
using Patch = std::array<float, patchSize>;

// The two comparison banks, A and B, each holding a patch.
using Banks = std::array<Patch, 2>;

inline constexpr std::array<const char*, patchSize> patchIds { parameterIds::breathing, parameterIds::space, parameterIds::bloom,
                                                               parameterIds::warmth,    parameterIds::mix,   parameterIds::sensitivity,
                                                               parameterIds::bypass };

// Where an id's value sits in a patch, or patchSize for ids outside it.
constexpr std::size_t patchIndex (std::string_view id) noexcept
{
    for (std::size_t i = 0; i < patchIds.size(); ++i)
        if (id == patchIds[i])
            return i;
    return patchSize;
}

// The places in a patch, by name.
namespace patchPosition
{
inline constexpr std::size_t breathing = patchIndex (parameterIds::breathing);
inline constexpr std::size_t space = patchIndex (parameterIds::space);
inline constexpr std::size_t bloom = patchIndex (parameterIds::bloom);
inline constexpr std::size_t warmth = patchIndex (parameterIds::warmth);
inline constexpr std::size_t mix = patchIndex (parameterIds::mix);
inline constexpr std::size_t sensitivity = patchIndex (parameterIds::sensitivity);
inline constexpr std::size_t bypass = patchIndex (parameterIds::bypass);
} // namespace patchPosition

// A patch as the engine's settings record, with the given output trim.
constexpr Settings toSettings (const Patch& patch, float outputDb) noexcept
{
    Settings result;
    result.breathing = patch[patchPosition::breathing];
    result.space = patch[patchPosition::space];
    result.bloom = patch[patchPosition::bloom];
    result.warmth = patch[patchPosition::warmth];
    result.mix = patch[patchPosition::mix];
    result.sensitivity = patch[patchPosition::sensitivity];
    result.bypass = patch[patchPosition::bypass] > 0.5f;
    result.output = outputDb;
    return result;
}

// The engine's defaults and clamping ranges are the table's.
namespace tableChecks
{
constexpr bool rangeIs (const char* id, limits::Range range)
{
    return exactlyEqual (findParameter (id)->minimum, range.low) && exactlyEqual (findParameter (id)->maximum, range.high);
}

constexpr bool defaultIs (const char* id, float value)
{
    return exactlyEqual (findParameter (id)->defaultValue, value);
}

static_assert (rangeIs (parameterIds::breathing, limits::fraction) && rangeIs (parameterIds::space, limits::fraction)
               && rangeIs (parameterIds::warmth, limits::fraction) && rangeIs (parameterIds::mix, limits::fraction));
static_assert (rangeIs (parameterIds::bloom, limits::bloomMs));
static_assert (rangeIs (parameterIds::sensitivity, limits::sensitivityDb));
static_assert (rangeIs (parameterIds::output, limits::outputDb));

constexpr Settings engineDefaults {};
static_assert (defaultIs (parameterIds::breathing, engineDefaults.breathing) && defaultIs (parameterIds::space, engineDefaults.space)
               && defaultIs (parameterIds::bloom, engineDefaults.bloom) && defaultIs (parameterIds::warmth, engineDefaults.warmth)
               && defaultIs (parameterIds::mix, engineDefaults.mix) && defaultIs (parameterIds::sensitivity, engineDefaults.sensitivity)
               && defaultIs (parameterIds::bypass, engineDefaults.bypass ? 1.0f : 0.0f)
               && defaultIs (parameterIds::output, engineDefaults.output));

static_assert (findParameter (parameterIds::bypass)->isSwitch && findParameter (parameterIds::mixLock)->isSwitch);
} // namespace tableChecks

} // namespace kestrand
