// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/PluginProcessor.h"

#include <functional>

// Small helpers for driving a KestrandProcessor the way a host does.
namespace testsupport
{
inline void setPlain (KestrandProcessor& processor, const char* id, float plainValue)
{
    processor.setParameter (id, plainValue);
}

inline float plain (const KestrandProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Fills every channel of a buffer from a function of (channel, sample index).
inline void fill (juce::AudioBuffer<float>& buffer, const std::function<float (int, int)>& signal)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, signal (channel, i));
}

// Runs `blocks` blocks of a signal through the processor (channel count from the buffer).
inline void run (KestrandProcessor& processor, juce::AudioBuffer<float>& buffer, int blocks, const std::function<float (int, int)>& signal,
                 bool bypassed = false)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        fill (buffer, signal);
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }
}
} // namespace testsupport
