// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshot/Playback.h"

#include "common/HostPlayback.h"
#include "editor/PluginEditor.h"
#include "snapshot/SnapshotOptions.h"

#include <cmath>

namespace kestrand::snapshot
{

namespace
{
// 256 frames at 48 kHz are 5.33 ms, and ticks are checked only at block ends, which bounds how
// late a refresh can land.
constexpr int hostBlockSize = 256; // ticks land within 5.3 ms of their moment at 48 kHz
} // namespace

juce::Result openPlayInput (const std::string& play, tools::SoundInput& input)
{
    // The exact value "demo" always means the built-in phrase and never a file of that name.
    if (play == demoPlay)
    {
        input = tools::demoInput();
        return juce::Result::ok();
    }

    // Relative names resolve against the current working directory.
    const auto file =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (play.c_str(), static_cast<int> (play.size())));
    if (const auto opened = tools::openInputFile (file, input); opened.failed())
        return opened;
    // The file opened, but it must also pass the checks for an input that can be played.
    return tools::checkInput (input, "played");
}

juce::Result renderPlaying (KestrandProcessor& processor, const tools::SoundInput& input, double atSeconds, juce::Image& picture)
{
    // Checked again here because a caller may pass an input that did not come through
    // openPlayInput.
    if (const auto playable = tools::checkInput (input, "played"); playable.failed())
        return playable;

    if (const auto matched = tools::matchLayout (processor, input); matched.failed())
        return matched;

    // The rate and block size given here match the blocks fed to the processor below.
    processor.setRateAndBufferSizeDetails (input.sampleRate, hostBlockSize);
    processor.prepareToPlay (input.sampleRate, hostBlockSize);

    const std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
    // A dynamic_cast on a reference throws std::bad_cast if the editor is of any other type.
    auto& editor = dynamic_cast<KestrandEditor&> (*window);

    // A negative atSeconds plays the whole input; otherwise the moment is rounded to a frame, for
    // example 2.5 s at 44100 Hz gives frame 110250.
    const auto endFrame = atSeconds < 0.0 ? input.frames : static_cast<juce::int64> (std::llround (atSeconds * input.sampleRate));
    // Frames of audio per display refresh; at 48 kHz and 30 Hz this is 1600.
    const double framesPerTick = input.sampleRate / kestrand::layout::refreshHz;
    juce::int64 ticks = 0;

    juce::AudioBuffer<float> buffer (input.channels, hostBlockSize);

    for (juce::int64 done = 0; done < endFrame;)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (hostBlockSize, endFrame - done));
        // Wraps the first count frames of the buffer's own channel memory, so no block allocates,
        // and the last block may be short.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), input.channels, count);
        if (const auto processed = tools::processInputBlock (processor, input, block, done); processed.failed())
            return processed;
        done += count;

        // Catches up every tick passed by this block. With 1600 frames per tick, done = 1792 and
        // ticks = 0, the condition 1600 ≤ 1792 holds once, then 3200 > 1792 stops the loop.
        while (static_cast<double> (ticks + 1) * framesPerTick <= static_cast<double> (done))
        {
            editor.refresh();
            ++ticks;
        }
    }

    // The picture is taken before releaseResources, while the editor and processor still hold the
    // played state.
    picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    processor.releaseResources();
    return juce::Result::ok();
}

} // namespace kestrand::snapshot
