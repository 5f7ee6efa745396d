// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The picture's colours in one place: pale ice and blue-grey for the panel, cool whites and
// slate for the mountain views, deep blues and teals for the lake at dusk. The editor draws
// its text in its ink and ice over these, so light areas stay light enough for ink and the
// window stays dark enough for ice.

#include "picture/Canvas.h"

#include "editor/Palette.h"

namespace kestrand::picture::palette
{

// Frosted panel.
constexpr Rgb panelHigh = hex (0xecf2f5);
constexpr Rgb panelMid = hex (0xdfe8ed);
constexpr Rgb panelLow = hex (0xd2dee5);
constexpr Rgb panelShade = hex (0xb7c8d3);
constexpr Rgb frostWhite = hex (0xfbfdfe);
constexpr Rgb ink = hex (kestrand::palette::argb::ink);
constexpr Rgb borderInk = hex (0x34505f);

// Daylight mountain views.
constexpr Rgb daySkyHigh = hex (0xc9dbe6);
constexpr Rgb daySkyLow = hex (0xf0f4f5);
constexpr Rgb haze = hex (0xe4ecf0);
constexpr Rgb sunlight = hex (0xfbf6ef);
constexpr Rgb snowLit = hex (0xf9fbfc);
constexpr Rgb glacierShade = hex (0x9cc4d8);
constexpr Rgb glacierDeep = hex (0x5f97b6);
constexpr Rgb moraine = hex (0x7c848a);

// Lake window at dusk.
constexpr Rgb duskZenith = hex (0x08131f);
constexpr Rgb duskHigh = hex (0x10253a);
constexpr Rgb duskMid = hex (0x1b3a52);
constexpr Rgb duskLow = hex (0x335468);
constexpr Rgb duskHorizon = hex (0x5d6d7c);
constexpr Rgb duskEmber = hex (0x9a8184);
constexpr Rgb duskTeal = hex (0x2f5f72);
constexpr Rgb nearRidge = hex (0x132738);
constexpr Rgb treeLine = hex (0x06111a);
constexpr Rgb lakeDeep = hex (0x061019);
constexpr Rgb windowFrame = hex (0x7d93a3);

// Crystals and snowflakes.
constexpr Rgb crystalLit = hex (0xf6fbfd);
constexpr Rgb crystalMid = hex (0xcfe2ec);
constexpr Rgb crystalShade = hex (0x94b3c6);
constexpr Rgb crystalEdge = hex (0x5e7f95);

} // namespace kestrand::picture::palette
