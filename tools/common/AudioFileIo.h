// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sound files for the console tools: WAV and AIFF in through JUCE's readers, WAV out through a
// writer whose file only appears under its real name once it is complete.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace kestrand::tools
{

// The sample format of a written WAV file.
enum class SampleFormat
{
    int24,
    float32
};

// Audio to run through the processor: its rate, width and length, and a way to read it block
// by block.
struct SoundInput
{
    juce::String name; // for messages: the file's path, or what stands in for it
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;

    // Fills the first `count` frames of `block` (which has `channels` channels) with the input
    // frames from `start` on; false if they could not be read.
    std::function<bool (juce::AudioBuffer<float>& block, juce::int64 start, int count)> read;
};

// Opens a WAV or AIFF file for reading. Fails with one line naming the file when it is
// missing, a folder, unreadable or not a WAV or AIFF file JUCE can decode.
juce::Result openInputFile (const juce::File& file, SoundInput& input);

// A writer of `format` onto `stream`, which it takes over when it is made; null (and the stream
// deleted) when the format cannot write that rate, width and sample size. 32 bits is floating
// point for WAV, as it has always been. The framework's ways of asking differ between versions 7
// and 8; this is the one place that knows both.
std::unique_ptr<juce::AudioFormatWriter> makeWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                     double sampleRate, int channels, int bitsPerSample);

// A WAV file written into a temporary file beside its target and renamed over the target by
// commit(), so that a failed or interrupted render never leaves a half-written file behind.
class OutputFile
{
public:
    explicit OutputFile (const juce::File& target);
    ~OutputFile();

    juce::Result open (double sampleRate, int channels, SampleFormat format);

    // Appends the first `count` frames of `block`.
    juce::Result write (const juce::AudioBuffer<float>& block, int count);

    // Completes the file and moves it over the target.
    juce::Result commit();

    // Deletes the temporary file of an unfinished output, if there is one. Safe to call from a
    // signal handler.
    static void removeUnfinished() noexcept;

private:
    juce::Result failure (const juce::String& reason) const;

    juce::File target;
    juce::TemporaryFile temporary;
    juce::FileOutputStream* stream = nullptr; // owned by audioWriter
    std::unique_ptr<juce::AudioFormatWriter> audioWriter;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

} // namespace kestrand::tools
