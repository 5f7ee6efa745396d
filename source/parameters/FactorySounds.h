// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The twenty built-in sounds. A row's index (0 to 19) is its identity everywhere: the
// processor loads and matches rows by index, and the editor's list shows them in this order.

#include "parameters/ParameterTable.h"

#include <array>

namespace kestrand
{

// One factory sound: its display name and its seven values in patch order.
struct Preset
{
    const char* name;
    Patch patch;
};

// Each row: a name and a patch (values in the order of patchIds; bloom in ms, sensitivity in dB).
inline constexpr std::array<Preset, 20> presets { {
    { "Between the Keys", { 0.65f, 0.5f, 400.0f, 0.5f, 0.36f, -32.0f, 0.0f } },
    { "Empty Conservatory", { 0.8f, 0.86f, 850.0f, 0.7f, 0.44f, -34.0f, 0.0f } },
    { "Slow Exhale", { 0.92f, 0.98f, 1450.0f, 0.6f, 0.52f, -36.0f, 0.0f } },
    { "Distant Lights", { 0.75f, 0.74f, 600.0f, 0.4f, 0.4f, -32.0f, 0.0f } },
    { "Small Hours", { 0.38f, 0.36f, 250.0f, 0.72f, 0.22f, -26.0f, 0.0f } },
    { "Glass Atrium", { 0.48f, 0.68f, 240.0f, 0.12f, 0.4f, -28.0f, 0.0f } },
    { "Snowfall Piano", { 0.82f, 0.7f, 620.0f, 0.64f, 0.45f, -38.0f, 0.0f } },
    { "Close to the Ice", { 0.7f, 0.18f, 100.0f, 0.3f, 0.32f, -30.0f, 0.0f } },
    { "Polar Cathedral", { 0.88f, 1.0f, 900.0f, 0.3f, 0.58f, -34.0f, 0.0f } },
    { "Blue Hour Guitar", { 0.72f, 0.58f, 360.0f, 0.52f, 0.38f, -32.0f, 0.0f } },
    { "Velvet Voice", { 0.9f, 0.48f, 260.0f, 0.85f, 0.32f, -34.0f, 0.0f } },
    { "Thawing Bells", { 0.8f, 0.9f, 1100.0f, 0.18f, 0.5f, -38.0f, 0.0f } },
    { "Frozen Strings", { 0.6f, 0.92f, 800.0f, 0.7f, 0.48f, -30.0f, 0.0f } },
    { "Quiet Footsteps", { 0.92f, 0.42f, 140.0f, 0.6f, 0.42f, -40.0f, 0.0f } },
    { "Drums in the Snow", { 0.94f, 0.3f, 80.0f, 0.5f, 0.28f, -22.0f, 0.0f } },
    { "A Room Without Walls", { 0.0f, 0.95f, 400.0f, 0.34f, 0.42f, -30.0f, 0.0f } },
    { "Icebound Arpeggio", { 0.85f, 0.6f, 190.0f, 0.24f, 0.44f, -30.0f, 0.0f } },
    { "Faint Aurora", { 0.58f, 0.8f, 1800.0f, 0.9f, 0.5f, -42.0f, 0.0f } },
    { "After the Last Note", { 1.0f, 1.0f, 2200.0f, 0.48f, 0.62f, -40.0f, 0.0f } },
    { "Mist on the Master", { 0.25f, 0.24f, 180.0f, 0.8f, 0.14f, -20.0f, 0.0f } },
} };

} // namespace kestrand
