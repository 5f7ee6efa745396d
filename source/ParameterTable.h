#pragma once

// The nine parameters, declared once. The processor's layout, the patch order, the render
// tool's option checks and the editor's bindings are all derived from this table.

#include <array>
#include <cstddef>
#include <string_view>

namespace kestrand
{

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
    const char* unit; // for messages only; the host sees no unit label
};

// Registration order is the order in which hosts list the parameters.
inline constexpr std::array<ParameterRow, 9> parameterTable { {
    { "breathing",   "Breathing Room", false,   0.0f,    1.0f, 0.01f, 1.0f,   0.65f, "" },
    { "space",       "Space",          false,   0.0f,    1.0f, 0.01f, 1.0f,   0.55f, "" },
    { "bloom",       "Bloom",          false,  80.0f, 2400.0f, 1.0f,  0.5f, 700.0f,  "ms" },
    { "warmth",      "Warmth",         false,   0.0f,    1.0f, 0.01f, 1.0f,   0.55f, "" },
    { "mix",         "Mix",            false,   0.0f,    1.0f, 0.01f, 1.0f,   0.3f,  "" },
    { "sensitivity", "Sensitivity",    false, -54.0f,   -6.0f, 0.1f,  1.0f, -30.0f,  "dB" },
    { "bypass",      "Bypass",         true,    0.0f,    1.0f, 1.0f,  1.0f,   0.0f,  "" },
    { "output",      "Output trim",    false, -24.0f,    6.0f, 0.1f,  1.0f,   0.0f,  "dB" },
    { "mixlock",     "Mix lock",       true,    0.0f,    1.0f, 1.0f,  1.0f,   0.0f,  "" },
} };

constexpr int parameterVersionHint = 1;

// A sound: seven plain values in patch order (see patchIds). Output trim and mix lock are
// settings of the plug-in, not of a sound.
constexpr std::size_t patchSize = 7;
using Patch = std::array<float, patchSize>;

inline constexpr std::array<const char*, patchSize> patchIds { "breathing", "space", "bloom", "warmth",
                                                               "mix", "sensitivity", "bypass" };

// The table row for an id, or nullptr.
constexpr const ParameterRow* findParameter (std::string_view id) noexcept
{
    for (const auto& row : parameterTable)
        if (id == row.id)
            return &row;
    return nullptr;
}

} // namespace kestrand
