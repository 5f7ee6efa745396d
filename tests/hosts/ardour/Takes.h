// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The takes the Ardour test plays: the demo phrase of kestrand-render, a burst in the left
// channel alone and a burst in the right channel alone (the other channel exactly zero). They
// lie one after another on one stereo timeline, each with silence before it, so that Ardour
// never starts audio at sample 0 and each take can be exported on its own range.

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace ardourtest
{

constexpr double sampleRate = 48000.0;

struct Take
{
    std::string name;
    juce::int64 start = 0;          // of its range on the timeline, in samples
    int silenceBefore = 0;          // samples of silence that open the range
    int soundLength = 0;            // samples of the take itself, after that silence
    juce::AudioBuffer<float> input; // the whole range: silence, take, silence

    juce::int64 end() const { return start + input.getNumSamples(); }
};

struct Timeline
{
    std::vector<Take> takes;
    juce::AudioBuffer<float> audio; // the whole timeline, from sample 0

    const Take& take (const std::string& name) const;
};

Timeline makeTimeline();

} // namespace ardourtest
