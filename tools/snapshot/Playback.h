// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// kestrand-snapshot --play: audio runs through the processor with its editor open, in the order
// a host keeps, so the picture shows the activity display living: meters, traces, status word
// and banner as they stand at one moment of the audio.

#include "common/AudioFileIo.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

class KestrandProcessor;

namespace kestrand::snapshot
{

// The audio that --play names: the built-in demo phrase, or a mono or stereo WAV or AIFF file
// at a rate the engine takes. Fails with one line naming the file.
juce::Result openPlayInput (const std::string& play, tools::SoundInput& input);

// Prepares the processor for the input, opens its editor, then plays the input in host-sized
// blocks up to `atSeconds` (silence past the input's end; negative means the input's end),
// running the editor's refresh each time 1/30 s of audio has been played, and draws the editor
// at that moment. No message loop runs, so audio time alone drives the display.
juce::Result renderPlaying (KestrandProcessor& processor, const tools::SoundInput& input, double atSeconds, juce::Image& picture);

} // namespace kestrand::snapshot
