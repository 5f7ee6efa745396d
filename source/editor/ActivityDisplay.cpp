// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ActivityDisplay.h"

#include "editor/Layout.h"
#include "editor/Words.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kestrand::display
{

// Bypass wins over a silent mix, which wins over movement. Gain counts as moving only outside a
// band of ±gainMoving around the smoothed openness. Inside that band, fullyOpen decides between
// open and held back.
const char* statusWord (float gain, float smoothedOpen, float bypass, float mix) noexcept
{
    if (bypass > threshold::switchOn)
        return words::statusWords::bypassed;
    if (mix < threshold::silentMix)
        return words::statusWords::dryOnly;

    if (gain < smoothedOpen - threshold::gainMoving)
        return words::statusWords::retreating;
    if (gain > smoothedOpen + threshold::gainMoving)
        return words::statusWords::blooming;
    return gain > threshold::fullyOpen ? words::statusWords::open : words::statusWords::heldBack;
}

// Checks run in priority order, so a bypassed plug-in shows its bypass banner whatever the other
// values are.
const char* banner (float bypass, float mix, float breathing, float smoothedInput) noexcept
{
    if (bypass > threshold::switchOn)
        return words::banners::bypassed;
    if (mix < threshold::silentMix)
        return words::banners::dryOnly;
    if (breathing < threshold::noBreathing)
        return words::banners::ordinaryReverb;
    if (smoothedInput > threshold::playing)
        return words::banners::listening;
    return words::banners::roomToBreathe;
}

bool overloaded (float outputPeak) noexcept
{
    return outputPeak > threshold::overload;
}

int openPercent (float smoothedOpen) noexcept
{
    // The openness lies within 0..1; the limits only keep the conversion defined.
    const float percent = smoothedOpen * 100.0f;
    // The negated test also turns NaN into 0. An infinite value passes it and is capped at 1000.
    // For example, 0.456 gives 45.6, which truncates to 45.
    if (! (percent > 0.0f))
        return 0;
    return static_cast<int> (std::min (percent, 1000.0f));
}

int litSegments (float level) noexcept
{
    // NaN and anything at or below silence light nothing, which also keeps log10 away from zero
    // and negative levels.
    if (! (level > meter::silence))
        return 0;

    // The level in dB is mapped from floorDb..0 onto 0..1. A level of 1.0 (0 dB) gives a fill of
    // exactly 1, and anything louder is clamped to 1.
    const float fill = std::clamp ((20.0f * std::log10 (level) - meter::floorDb) / -meter::floorDb, 0.0f, 1.0f);
    // Segment i lights when the fill reaches above it: fill x 24 > i.
    return std::clamp (static_cast<int> (std::ceil (static_cast<float> (meter::segments) * fill)), 0, meter::segments);
}

// The oldest value at the front is dropped, every other value moves one place forward, and the
// newest goes last, so the length never changes.
void scroll (History& history, float newest) noexcept
{
    std::copy (history.begin() + 1, history.end(), history.begin());
    history.back() = newest;
}

namespace
{
// A height in pixels as whole 1/256 pixels; a value that is not finite gets a mark of its own.
int subPixels (float pixels) noexcept
{
    // The clamp keeps 1e6 × 256 = 2.56e8 inside int range before rounding. For example, 1.5 pixels
    // becomes 384.
    constexpr float steps = 256.0f, limit = 1.0e6f;
    // Every non-finite height shares one mark, so two NaN traces compare equal, which NaN floats
    // never would.
    if (! std::isfinite (pixels))
        return INT_MIN;
    return static_cast<int> (std::lround (std::clamp (pixels, -limit, limit) * steps));
}
} // namespace

// Comparison uses the integer forms, so two results differ only when a segment count or a height
// changes by at least 1/256 pixel.
bool Heights::operator== (const Heights& other) const noexcept
{
    return inputLit == other.inputLit && reverbLit == other.reverbLit && openTrace == other.openTrace && inputTrace == other.inputTrace
           && inputArea == other.inputArea;
}

Heights heights (const History& inputHistory, const History& openHistory, float smoothedInput, float smoothedWet) noexcept
{
    namespace painted = kestrand::layout::painted;
    Heights shown;
    shown.inputLit = litSegments (smoothedInput);
    shown.reverbLit = litSegments (smoothedWet);
    for (std::size_t i = 0; i < historyLength; ++i)
    {
        shown.openTrace[i] = subPixels (painted::openScale * openHistory[i]);
        shown.inputTrace[i] = subPixels (painted::inputScale * inputHistory[i]);
        // The filled area follows the square root of the input, while the trace above follows the
        // input directly.
        shown.inputArea[i] = subPixels (painted::inputAreaScale * std::sqrt (inputHistory[i]));
    }
    return shown;
}

} // namespace kestrand::display
