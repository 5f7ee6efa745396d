// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rendering for kestrand-render: audio runs through the real KestrandProcessor block by block,
// exactly as a host would drive it, followed by a tail of silence for the reverb to ring out.

#include "AudioFileIo.h"
#include "RenderOptions.h"

#include <functional>

class KestrandProcessor;

namespace kestrand::render
{

// What an observer learns after each processed block.
struct BlockReport
{
    const KestrandProcessor& processor; // for its published activity values
    juce::int64 framesDone;
    juce::int64 framesTotal; // input and tail
    double sampleRate;
};

using BlockObserver = std::function<void (const BlockReport&)>;

// Receives each rendered block: the first `count` frames of `block`.
using BlockSink = std::function<juce::Result (const juce::AudioBuffer<float>& block, int count)>;

// The built-in demo phrase as an input.
RenderInput demoInput();

// Whether the processor can take the input: mono or stereo, at a rate inside the engine's
// range; the refusal says the audio cannot be `treated` ("rendered", "played").
juce::Result checkInput (const RenderInput& input, const char* treated);

// Gives the processor the input's channel layout, mono or stereo, on both sides.
juce::Result matchLayout (KestrandProcessor& processor, const RenderInput& input);

// Fills `block` with the input's frames from `start` on (silence past its end) and runs it
// through the processor, as a host would.
juce::Result processInputBlock (KestrandProcessor& processor, const RenderInput& input, juce::AudioBuffer<float>& block, juce::int64 start);

// Prepares a fresh processor for the input's rate and width, applies the --set values, and
// runs the input and then options.tailSeconds of silence through it in blocks of
// options.blockSize frames, handing every block to the sink and then to the observer.
juce::Result render (const RenderInput& input, const RenderOptions& options, const BlockSink& sink, const BlockObserver& observer = {});

// The whole command: opens the input file (or synthesises the demo), renders it and writes
// the output file; on failure no output file is left behind and an existing one is untouched.
juce::Result run (const RenderOptions& options, const BlockObserver& observer = {});

} // namespace kestrand::render
