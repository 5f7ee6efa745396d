// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Render.h"

#include "common/HostPlayback.h"
#include "processor/PluginProcessor.h"

#include <memory>

namespace kestrand::render
{
using namespace tools;

namespace
{
juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str(), static_cast<int> (path.size())));
}
} // namespace

juce::Result render (const SoundInput& input, const RenderOptions& options, const BlockSink& sink, const BlockObserver& observer)
{
    if (const auto checked = checkInput (input, "rendered"); checked.failed())
        return checked;

    KestrandProcessor processor;
    if (const auto matched = matchLayout (processor, input); matched.failed())
        return matched;

    // A negative index loads no preset. The order is preset index, then preset file, then single
    // settings, so each later one overrides the ones before.
    if (options.presetIndex >= 0)
        processor.loadPreset (options.presetIndex);

    if (! options.presetFile.empty())
    {
        const auto file = fileFromArgument (options.presetFile);
        if (const auto loaded = processor.loadPresetFile (file); loaded.failed())
            return juce::Result::fail (file.getFullPathName() + ": " + loaded.getErrorMessage());
    }

    for (const auto& setting : options.settings)
        processor.setParameter (setting.parameter->id, setting.value);

    // The rate and block size are set before prepareToPlay, which is given the same values.
    processor.setRateAndBufferSizeDetails (input.sampleRate, options.blockSize);
    processor.prepareToPlay (input.sampleRate, options.blockSize);

    // The tail is rounded to whole frames. 2.5 s at 48000 Hz adds 120000 frames after the input.
    const auto tailFrames = static_cast<juce::int64> (std::llround (options.tailSeconds * input.sampleRate));
    const auto totalFrames = input.frames + tailFrames;
    // One buffer is allocated. Each block wraps its channel pointers with count frames, so the
    // last block may be shorter. 1000 frames in blocks of 256 come out as 256, 256, 256 and 232.
    juce::AudioBuffer<float> buffer (input.channels, options.blockSize);

    for (juce::int64 done = 0; done < totalFrames;)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (options.blockSize, totalFrames - done));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), input.channels, count);
        // done is the offset of this block in frames, counted across both the input and the tail.
        if (const auto processed = processInputBlock (processor, input, block, done); processed.failed())
            return processed;

        if (const auto written = sink (block, count); written.failed())
            return written;

        done += count;
        // The observer is optional. It is called after each block with the frames done so far and
        // the total.
        if (observer)
            observer ({ processor, done, totalFrames, input.sampleRate });
    }

    processor.releaseResources();
    return juce::Result::ok();
}

juce::Result run (const RenderOptions& options, const BlockObserver& observer)
{
    SoundInput input;
    // The demo command uses built-in input. Any other command opens options.input.
    if (options.command == Command::demo)
        input = demoInput();
    else if (const auto opened = openInputFile (fileFromArgument (options.input), input); opened.failed())
        return opened;

    if (const auto checked = checkInput (input, "rendered"); checked.failed())
        return checked;

    OutputFile output (fileFromArgument (options.output));
    if (const auto opened = output.open (input.sampleRate, input.channels, options.format); opened.failed())
        return opened;

    const auto sink = [&output] (const juce::AudioBuffer<float>& block, int count) { return output.write (block, count); };
    if (const auto rendered = render (input, options, sink, observer); rendered.failed())
        return rendered;

    // commit is reached only after every block was rendered and written. Any earlier failure
    // returns without it.
    return output.commit();
}

} // namespace kestrand::render
