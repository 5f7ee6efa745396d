// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rendering for kestrand-render: audio runs through the real KestrandProcessor block by block,
// exactly as a host would drive it (common/HostPlayback.h), followed by a tail of silence for
// the reverb to ring out.

#include "common/AudioFileIo.h"
#include "render/RenderOptions.h"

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

// Prepares a fresh processor for the input's rate and width, applies the --set values, and
// runs the input and then options.tailSeconds of silence through it in blocks of
// options.blockSize frames, handing every block to the sink and then to the observer.
juce::Result render (const tools::SoundInput& input, const RenderOptions& options, const BlockSink& sink,
                     const BlockObserver& observer = {});

// The whole command: opens the input file (or synthesises the demo), renders it and writes
// the output file; on failure no output file is left behind and an existing one is untouched.
juce::Result run (const RenderOptions& options, const BlockObserver& observer = {});

} // namespace kestrand::render
