// SPDX-License-Identifier: GPL-3.0-or-later
#include "Render.h"

#include "DemoPhrase.h"
#include "processor/PluginProcessor.h"

#include <memory>

namespace kestrand::render
{
namespace
{
juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str(), static_cast<int> (path.size())));
}
} // namespace

juce::Result checkInput (const RenderInput& input, const char* treated)
{
    if (input.channels < 1 || input.channels > 2)
        return juce::Result::fail (input.name + ": only mono and stereo audio can be " + treated + " (it has "
                                   + juce::String (input.channels) + " channels)");

    if (! (input.sampleRate >= network::minSampleRate && input.sampleRate <= network::maxSampleRate))
        return juce::Result::fail (input.name + ": its sample rate of " + juce::String (input.sampleRate) + " Hz is outside "
                                   + juce::String (network::minSampleRate) + " to " + juce::String (network::maxSampleRate) + " Hz");
    return juce::Result::ok();
}

juce::Result matchLayout (KestrandProcessor& processor, const RenderInput& input)
{
    const auto channelSet = input.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor refused the " + channelSet.getDescription() + " layout");
    return juce::Result::ok();
}

juce::Result processInputBlock (KestrandProcessor& processor, const RenderInput& input, juce::AudioBuffer<float>& block, juce::int64 start)
{
    const auto fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, block.getNumSamples(), input.frames - start));
    block.clear();
    if (fromInput > 0 && ! input.read (block, start, fromInput))
        return juce::Result::fail (input.name + ": could not be read");

    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    return juce::Result::ok();
}

RenderInput demoInput()
{
    const auto signal = std::make_shared<const demo::StereoSignal> (demo::synthesise());

    RenderInput input;
    input.name = "demo phrase";
    input.sampleRate = demo::sampleRate;
    input.channels = 2;
    input.frames = static_cast<juce::int64> (signal->left.size());
    input.read = [signal] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    {
        const auto offset = static_cast<std::size_t> (start);
        block.copyFrom (0, 0, signal->left.data() + offset, count);
        block.copyFrom (1, 0, signal->right.data() + offset, count);
        return true;
    };
    return input;
}

juce::Result render (const RenderInput& input, const RenderOptions& options, const BlockSink& sink, const BlockObserver& observer)
{
    if (const auto checked = checkInput (input, "rendered"); checked.failed())
        return checked;

    KestrandProcessor processor;
    if (const auto matched = matchLayout (processor, input); matched.failed())
        return matched;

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

    processor.setRateAndBufferSizeDetails (input.sampleRate, options.blockSize);
    processor.prepareToPlay (input.sampleRate, options.blockSize);

    const auto tailFrames = static_cast<juce::int64> (std::llround (options.tailSeconds * input.sampleRate));
    const auto totalFrames = input.frames + tailFrames;
    juce::AudioBuffer<float> buffer (input.channels, options.blockSize);

    for (juce::int64 done = 0; done < totalFrames;)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (options.blockSize, totalFrames - done));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), input.channels, count);
        if (const auto processed = processInputBlock (processor, input, block, done); processed.failed())
            return processed;

        if (const auto written = sink (block, count); written.failed())
            return written;

        done += count;
        if (observer)
            observer ({ processor, done, totalFrames, input.sampleRate });
    }

    processor.releaseResources();
    return juce::Result::ok();
}

juce::Result run (const RenderOptions& options, const BlockObserver& observer)
{
    RenderInput input;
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

    return output.commit();
}

} // namespace kestrand::render
