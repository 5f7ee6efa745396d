// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/HostPlayback.h"

#include "common/DemoPhrase.h"
#include "engine/Network.h"
#include "processor/PluginProcessor.h"

#include <memory>

namespace kestrand::tools
{

juce::Result checkInput (const SoundInput& input, const char* treated)
{
    // The channel count is checked first, so a 6-channel file is refused for its width whatever
    // its rate.
    if (input.channels < 1 || input.channels > 2)
        return juce::Result::fail (input.name + ": only mono and stereo audio can be " + treated + " (it has "
                                   + juce::String (input.channels) + " channels)");

    // Written as a negated range test so that a NaN rate, for which every comparison is false, is
    // refused too.
    if (! (input.sampleRate >= network::minSampleRate && input.sampleRate <= network::maxSampleRate))
        return juce::Result::fail (input.name + ": its sample rate of " + juce::String (input.sampleRate) + " Hz is outside "
                                   + juce::String (network::minSampleRate) + " to " + juce::String (network::maxSampleRate) + " Hz");
    return juce::Result::ok();
}

juce::Result matchLayout (KestrandProcessor& processor, const SoundInput& input)
{
    // The same set goes on the single input bus and the single output bus.
    const auto channelSet = input.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor refused the " + channelSet.getDescription() + " layout");
    return juce::Result::ok();
}

juce::Result processInputBlock (KestrandProcessor& processor, const SoundInput& input, juce::AudioBuffer<float>& block, juce::int64 start)
{
    // The frames left in the input, limited to the block: with 512-frame blocks, 1000 frames and
    // start 768, 232 frames are read and the rest stays silent; a start past the end reads
    // nothing.
    const auto fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, block.getNumSamples(), input.frames - start));
    // Cleared first so that the frames after the input's end are silence.
    block.clear();
    if (fromInput > 0 && ! input.read (block, start, fromInput))
        return juce::Result::fail (input.name + ": could not be read");

    // The processor gets an empty MIDI buffer with every block.
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    return juce::Result::ok();
}

SoundInput demoInput()
{
    // Synthesised once here; every copy of input.read shares this one const signal.
    const auto signal = std::make_shared<const demo::StereoSignal> (demo::synthesise());

    SoundInput input;
    input.name = "demo phrase";
    input.sampleRate = demo::sampleRate;
    input.channels = 2;
    input.frames = static_cast<juce::int64> (signal->left.size());
    // Copies `count` samples of each side into channels 0 and 1; processInputBlock keeps start +
    // count within `frames`. It always reports success.
    input.read = [signal] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    {
        const auto offset = static_cast<std::size_t> (start);
        block.copyFrom (0, 0, signal->left.data() + offset, count);
        block.copyFrom (1, 0, signal->right.data() + offset, count);
        return true;
    };
    return input;
}

} // namespace kestrand::tools
