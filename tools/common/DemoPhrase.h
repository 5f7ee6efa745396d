// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The demo phrase of kestrand-render: three short passages of struck notes and chords with
// pauses between them, played by a small piano-like additive synth. Rendered through the
// reverb it lets a newcomer hear the wet signal retreat under the playing and bloom back in
// the gaps. Plain C++, no framework.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestrand::demo
{

// One row of the phrase: notes struck together, held for a while, then damped.
struct Strike
{
    double startSeconds;
    double heldSeconds;
    float velocity;           // 0 to 1
    std::array<int, 4> notes; // MIDI note numbers; 0 marks an unused slot
};

// C major arpeggio into a chord, a pause; an F major figure into D minor, a pause; G7 to C
// and a long ring-out.
inline constexpr std::array<Strike, 11> phrase { {
    { 0.00, 0.45, 0.70f, { 60, 0, 0, 0 } },
    { 0.30, 0.45, 0.65f, { 64, 0, 0, 0 } },
    { 0.60, 0.45, 0.70f, { 67, 0, 0, 0 } },
    { 0.90, 1.10, 0.85f, { 48, 60, 64, 72 } },

    { 3.80, 0.45, 0.75f, { 53, 65, 69, 0 } },
    { 4.20, 0.40, 0.65f, { 72, 0, 0, 0 } },
    { 4.50, 0.40, 0.60f, { 69, 0, 0, 0 } },
    { 4.80, 0.40, 0.65f, { 65, 0, 0, 0 } },
    { 5.10, 0.80, 0.80f, { 50, 62, 65, 69 } },

    { 7.60, 0.55, 0.80f, { 43, 55, 59, 65 } },
    { 8.10, 0.80, 0.90f, { 48, 55, 64, 72 } },
} };

constexpr double sampleRate = 48000.0;
constexpr double lengthSeconds = 10.0;
constexpr float peakLevel = 0.5f; // -6 dBFS

// The sound of one synthesised string.
namespace tone
{
constexpr std::array<double, 7> partialLevels { 1.0, 0.55, 0.32, 0.22, 0.12, 0.08, 0.05 };
constexpr double inharmonicity = 0.0004;        // stiff-string stretch of the upper partials
constexpr double sustainSecondsAtMiddleC = 1.6; // decay time constant of the fundamental
constexpr double partialDecayGrowth = 0.5;      // partial k dies 1 + growth x (k - 1) times faster
constexpr double attackSeconds = 0.003;
constexpr double damperSeconds = 0.07;          // decay time constant once the key is released
constexpr double ringOutDamperTimes = 9.0;      // how long a released note is still rendered (-78 dB)
constexpr double highestPartialFraction = 0.45; // of the sample rate
constexpr double maxPan = 0.6;                  // low notes lean left, high notes right
constexpr double panSpanSemitones = 30.0;
constexpr int middleC = 60;
}

// The synthesised phrase, one vector of samples per side.
struct StereoSignal
{
    std::vector<float> left, right;
};

inline double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Adds one struck note, every partial a decaying sine made by a two-term recurrence.
inline void addNote (StereoSignal& signal, int note, const Strike& strike)
{
    constexpr double pi = 3.14159265358979323846;
    const double fundamental = noteFrequency (note);
    const double sustainSeconds = tone::sustainSecondsAtMiddleC * std::sqrt (noteFrequency (tone::middleC) / fundamental);

    const auto start = static_cast<std::size_t> (std::llround (strike.startSeconds * sampleRate));
    const auto release = static_cast<std::size_t> (std::llround (strike.heldSeconds * sampleRate));
    const auto length = release + static_cast<std::size_t> (std::ceil (tone::ringOutDamperTimes * tone::damperSeconds * sampleRate));
    const auto end = std::min (start + length, signal.left.size());

    const double pan = std::clamp ((note - tone::middleC) / tone::panSpanSemitones, -tone::maxPan, tone::maxPan);
    const double gainLeft = std::cos ((pan + 1.0) * pi / 4.0);
    const double gainRight = std::sin ((pan + 1.0) * pi / 4.0);
    const double damper = std::exp (-1.0 / (tone::damperSeconds * sampleRate));
    const double attackSamples = tone::attackSeconds * sampleRate;

    for (std::size_t k = 0; k < tone::partialLevels.size(); ++k)
    {
        const double harmonic = static_cast<double> (k + 1);
        const double frequency = fundamental * harmonic * std::sqrt (1.0 + tone::inharmonicity * harmonic * harmonic);
        if (frequency >= tone::highestPartialFraction * sampleRate)
            break;

        const double step = 2.0 * pi * frequency / sampleRate;
        const double twoCos = 2.0 * std::cos (step);
        const double decay = std::exp (-(1.0 + tone::partialDecayGrowth * (harmonic - 1.0)) / (sustainSeconds * sampleRate));
        double level = tone::partialLevels[k] * strike.velocity;
        double current = 0.0, previous = -std::sin (step);

        for (std::size_t i = start; i < end; ++i)
        {
            const double offset = static_cast<double> (i - start);
            const double sample = level * std::min (1.0, offset / attackSamples) * current;
            signal.left[i] += static_cast<float> (gainLeft * sample);
            signal.right[i] += static_cast<float> (gainRight * sample);

            const double next = twoCos * current - previous;
            previous = current;
            current = next;
            level *= i - start < release ? decay : decay * damper;
        }
    }
}

// The whole phrase at 48 kHz in stereo, scaled so that its peak is at -6 dBFS.
inline StereoSignal synthesise()
{
    const auto frames = static_cast<std::size_t> (std::llround (lengthSeconds * sampleRate));
    StereoSignal signal { std::vector<float> (frames), std::vector<float> (frames) };

    for (const auto& strike : phrase)
        for (const int note : strike.notes)
            if (note > 0)
                addNote (signal, note, strike);

    float peak = 0.0f;
    for (const auto* channel : { &signal.left, &signal.right })
        for (const float sample : *channel)
            peak = std::max (peak, std::abs (sample));

    const float scale = peak > 0.0f ? peakLevel / peak : 1.0f;
    for (auto* channel : { &signal.left, &signal.right })
        for (float& sample : *channel)
            sample *= scale;
    return signal;
}

} // namespace kestrand::demo
