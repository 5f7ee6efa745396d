#include "Playback.h"

#include "PluginEditor.h"
#include "Render.h"
#include "SnapshotOptions.h"

#include <cmath>

namespace kestrand::snapshot
{

// Ticks the editor's refresh from outside its timer, as the timer would.
struct EditorClock
{
    static void tick (KestrandEditor& editor) { editor.timerCallback(); }
};

namespace
{
constexpr int hostBlockSize = 256; // ticks land within 5.3 ms of their moment at 48 kHz

// What a host would refuse to play through the plug-in.
juce::Result checkPlayable (const render::RenderInput& input)
{
    if (input.channels < 1 || input.channels > 2)
        return juce::Result::fail (input.name + ": only mono and stereo audio can be played (it has "
                                   + juce::String (input.channels) + " channels)");

    if (! (input.sampleRate >= network::minSampleRate && input.sampleRate <= network::maxSampleRate))
        return juce::Result::fail (input.name + ": its sample rate of " + juce::String (input.sampleRate) + " Hz is outside "
                                   + juce::String (network::minSampleRate) + " to " + juce::String (network::maxSampleRate) + " Hz");
    return juce::Result::ok();
}
} // namespace

juce::Result openPlayInput (const std::string& play, render::RenderInput& input)
{
    if (play == demoPlay)
    {
        input = render::demoInput();
        return juce::Result::ok();
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (play.c_str(), static_cast<int> (play.size())));
    if (const auto opened = render::openInputFile (file, input); opened.failed())
        return opened;
    return checkPlayable (input);
}

juce::Result renderPlaying (KestrandProcessor& processor, const render::RenderInput& input, double atSeconds, juce::Image& picture)
{
    if (const auto playable = checkPlayable (input); playable.failed())
        return playable;

    const auto channelSet = input.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail ("the processor refused the " + channelSet.getDescription() + " layout");

    processor.setRateAndBufferSizeDetails (input.sampleRate, hostBlockSize);
    processor.prepareToPlay (input.sampleRate, hostBlockSize);

    const std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    auto& editor = dynamic_cast<KestrandEditor&> (*window);

    const auto endFrame = atSeconds < 0.0 ? input.frames : static_cast<juce::int64> (std::llround (atSeconds * input.sampleRate));
    const double framesPerTick = input.sampleRate / kestrand::layout::refreshHz;
    juce::int64 ticks = 0;

    juce::AudioBuffer<float> buffer (input.channels, hostBlockSize);
    juce::MidiBuffer midi;

    for (juce::int64 done = 0; done < endFrame;)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (hostBlockSize, endFrame - done));
        const auto fromInput = static_cast<int> (juce::jlimit<juce::int64> (0, count, input.frames - done));

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), input.channels, count);
        block.clear();
        if (fromInput > 0 && ! input.read (block, done, fromInput))
            return juce::Result::fail (input.name + ": could not be read");

        processor.processBlock (block, midi);
        done += count;

        while (static_cast<double> (ticks + 1) * framesPerTick <= static_cast<double> (done))
        {
            EditorClock::tick (editor);
            ++ticks;
        }
    }

    picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    processor.releaseResources();
    return juce::Result::ok();
}

} // namespace kestrand::snapshot
