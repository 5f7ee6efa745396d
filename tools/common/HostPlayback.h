// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sound run through the real KestrandProcessor block by block, exactly as a host would drive
// it: what kestrand-render and kestrand-snapshot's --play share.

#include "common/AudioFileIo.h"

class KestrandProcessor;

namespace kestrand::tools
{

// The built-in demo phrase as an input.
SoundInput demoInput();

// Whether the processor can take the input: mono or stereo, at a rate inside the engine's
// range; the refusal says the audio cannot be `treated` ("rendered", "played").
juce::Result checkInput (const SoundInput& input, const char* treated);

// Gives the processor the input's channel layout, mono or stereo, on both sides.
juce::Result matchLayout (KestrandProcessor& processor, const SoundInput& input);

// Fills `block` with the input's frames from `start` on (silence past its end) and runs it
// through the processor, as a host would.
juce::Result processInputBlock (KestrandProcessor& processor, const SoundInput& input, juce::AudioBuffer<float>& block, juce::int64 start);

} // namespace kestrand::tools
