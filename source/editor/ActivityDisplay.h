// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of the editor's activity display, apart from any drawing or timer: which status
// word and which footer banner show, when the output warning appears, how many meter segments
// light, what percentage the status line reads, and how the two traces scroll. The refresh and
// the painting of the editor apply them; the tests check them directly. The words themselves
// are in Words.h.

#include <array>
#include <cstddef>

namespace kestrand::display
{

constexpr std::size_t historyLength = 100; // refreshes: about 3.3 seconds at 30 Hz
using History = std::array<float, historyLength>;

namespace threshold
{
constexpr float gainMoving = 0.0015f; // a gain this far from its smoothed trace is moving
constexpr float fullyOpen = 0.985f;   // a steady gain above this reads "open"
constexpr float switchOn = 0.5f;      // raw switch values above this are on
constexpr float silentMix = 0.001f;   // mix below this leaves only the dry signal
constexpr float noBreathing = 0.001f; // breathing below this is an ordinary reverb
constexpr float playing = 0.015f;     // smoothed input envelope above this is playing
constexpr float overload = 1.0f;      // output peaks above full scale ask for less trim
}

// Per-refresh one-pole coefficients of the smoothed readings (time constants of about 93 and 116
// ms at 30 refreshes a second), and the gain that maps the input envelope onto its trace: an
// envelope of 1/3 or more fills the trace.
namespace smoothing
{
constexpr float input = 0.3f;
constexpr float open = 0.25f;
constexpr float wet = 0.3f;
constexpr float inputTraceGain = 3.0f;
}

// Segment meters: 24 segments over -60 to 0 dB of full scale, 2.5 dB each.
namespace meter
{
constexpr int segments = 24;
constexpr float floorDb = -60.0f;
constexpr float silence = 1.0e-6f; // levels at or below this light nothing
}

// The status word for a breathing gain read at this refresh against the smoothed openness of the
// refresh before, overridden by the raw bypass and mix values.
const char* statusWord (float gain, float smoothedOpen, float bypass, float mix) noexcept;

// The footer banner; the first matching condition wins.
const char* banner (float bypass, float mix, float breathing, float smoothedInput) noexcept;

// Whether the output peak asks for the output warning.
bool overloaded (float outputPeak) noexcept;

// The whole percent of openness the status line shows: truncated, so 0.996 reads 99.
int openPercent (float smoothedOpen) noexcept;

// How many meter segments, counted from the bottom, a linear level lights.
int litSegments (float level) noexcept;

// Moves every value one place towards the oldest end and puts `newest` at the newest.
void scroll (History& history, float newest) noexcept;

// The heights of the meters and traces as they are drawn: the lit segments of both meters and
// the height of every point of the two traces and of the input area, in 1/256 pixel (finer
// than drawing resolves). Two display states with equal heights look the same, so the editor
// repaints the display only when its heights change.
struct Heights
{
    int inputLit = 0;
    int reverbLit = 0;
    std::array<int, historyLength> openTrace {};
    std::array<int, historyLength> inputTrace {};
    std::array<int, historyLength> inputArea {};

    bool operator== (const Heights& other) const noexcept;
    bool operator!= (const Heights& other) const noexcept { return ! (*this == other); }
};

Heights heights (const History& inputHistory, const History& openHistory, float smoothedInput, float smoothedWet) noexcept;

} // namespace kestrand::display
