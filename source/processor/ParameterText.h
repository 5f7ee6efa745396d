// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How a parameter's plain value reads as text and typed text reads as a value, in the editor's
// words: fractions as percentages with one decimal ("65.0 %"), the others as the parameter's own
// text with its unit ("700 ms", "-30.0 dB"), switches in the parameter's own words. The editor's
// knobs show and read their values this way, and the CLAP tells its host the same texts.
namespace kestrand::parameterText
{

// The text of a plain value, first made a value the parameter can hold (limited to its range,
// on its steps).
juce::String fromValue (const juce::RangedAudioParameter& parameter, double plainValue);

// The plain value a typed text stands for: a percentage read up to its first non-numeric
// character ("40 %" and "40" both give 0.4), any other text with or without its unit, the
// result limited to the parameter's range and steps.
double toValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

} // namespace kestrand::parameterText
