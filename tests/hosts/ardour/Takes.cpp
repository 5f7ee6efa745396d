// SPDX-License-Identifier: GPL-3.0-or-later
#include "Takes.h"

#include "common/HostPlayback.h"
#include "engine/ExactlyEqual.h"

#include <cmath>
#include <stdexcept>

namespace ardourtest
{
namespace
{
// The lead-in is also appended after the last range when the timeline is sized, so the timeline
// holds the lead-in, the ranges and then the lead-in again.
constexpr double leadInSeconds = 1.0;  // before the first range
constexpr double silenceSeconds = 0.5; // at the start of each range
constexpr double ringSeconds = 3.0;    // after each take, for the reverb to ring on
constexpr double burstSeconds = 0.02;
constexpr double burstHz = 440.0;
constexpr float burstLevel = 0.5f;
constexpr double burstDecaySeconds = 0.004;

// Rounds to the nearest sample at 48 kHz: 0.5 s gives 24000, 0.02 s gives 960 and 3.0 s gives
// 144000.
int samples (double seconds)
{
    return static_cast<int> (std::lround (seconds * sampleRate));
}

juce::AudioBuffer<float> demoPhrase()
{
    const auto demo = kestrand::tools::demoInput();
    juce::AudioBuffer<float> audio (2, static_cast<int> (demo.frames));
    // A demo at any other rate, or a failed read, throws rather than putting wrong audio on the
    // timeline.
    if (! kestrand::exactlyEqual (demo.sampleRate, sampleRate) || ! demo.read (audio, 0, audio.getNumSamples()))
        throw std::runtime_error ("the demo phrase could not be synthesised at 48 kHz");
    return audio;
}

// A short decaying tone in one channel; the other channel stays exactly zero.
juce::AudioBuffer<float> burst (int channel)
{
    juce::AudioBuffer<float> audio (2, samples (burstSeconds));
    audio.clear();
    constexpr double twoPi = 6.283185307179586;
    // The envelope falls by exp(-t / 4 ms), so by the burst's last sample (t near 20 ms) it is
    // about exp(-5), under 1% of burstLevel.
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        audio.setSample (channel, i, static_cast<float> (burstLevel * std::sin (twoPi * burstHz * t) * std::exp (-t / burstDecaySeconds)));
    }
    return audio;
}

Take makeTake (const std::string& name, const juce::AudioBuffer<float>& sound, juce::int64 start)
{
    Take take;
    take.name = name;
    take.start = start;
    take.silenceBefore = samples (silenceSeconds);
    take.soundLength = sound.getNumSamples();
    // The range is the silence, then the sound, then the ring. For a burst that is 24000 + 960 +
    // 144000 = 168960 samples.
    take.input.setSize (2, take.silenceBefore + take.soundLength + samples (ringSeconds));
    take.input.clear();
    for (int channel = 0; channel < 2; ++channel)
        take.input.copyFrom (channel, take.silenceBefore, sound, channel, 0, sound.getNumSamples());
    return take;
}
} // namespace

// This is a linear search that returns the first take with the name and throws out_of_range for an
// unknown name.
const Take& Timeline::take (const std::string& name) const
{
    for (const auto& candidate : takes)
        if (candidate.name == name)
            return candidate;
    throw std::out_of_range ("no take named " + name);
}

Timeline makeTimeline()
{
    Timeline timeline;
    juce::int64 at = samples (leadInSeconds);
    for (auto&& [name, sound] : { std::pair { "demo", demoPhrase() }, std::pair { "left", burst (0) }, std::pair { "right", burst (1) } })
    {
        timeline.takes.push_back (makeTake (name, sound, at));
        // Each range starts where the previous one ends, so the ranges lie back to back and never
        // overlap.
        at = timeline.takes.back().end();
    }

    timeline.audio.setSize (2, static_cast<int> (at) + samples (leadInSeconds));
    timeline.audio.clear();
    // Because the ranges never overlap, copying each take's input at its start fills the timeline
    // without mixing takes.
    for (const auto& take : timeline.takes)
        for (int channel = 0; channel < 2; ++channel)
            timeline.audio.copyFrom (channel, static_cast<int> (take.start), take.input, channel, 0, take.input.getNumSamples());
    return timeline;
}

} // namespace ardourtest
