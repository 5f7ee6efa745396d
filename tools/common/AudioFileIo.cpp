// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/AudioFileIo.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace kestrand::tools
{
namespace
{
constexpr int bitsPerSample (SampleFormat format)
{
    // int24 gives 24 bits and float32 gives 32.
    return format == SampleFormat::float32 ? 32 : 24; // JUCE writes 32-bit WAV samples as floats
}

// The temporary file of the output being written, kept where a signal handler can reach it.
char unfinishedPath[4096] {};
// Set only after the whole path and its terminating null are in the buffer, so removeUnfinished
// never reads a partly copied path.
std::atomic<bool> hasUnfinished { false };

// A path that does not fit with its terminating null, 4096 bytes or more, is not registered, and
// the flag keeps its last value.
void registerUnfinished (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.size() >= sizeof (unfinishedPath))
        return;
    std::memcpy (unfinishedPath, path.c_str(), path.size() + 1);
    hasUnfinished = true;
}

// A header may claim more frames than the file holds (a recorder that stopped mid-write); the
// file's size bounds what can really be read.
juce::int64 framesInFile (const juce::AudioFormatReader& reader, const juce::File& file)
{
    // For example, 2 channels of 24 bits give 6 bytes per frame, so a 6000-byte file allows at
    // most 1000 frames; zero channels or bits give 0 frames.
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;
    if (bytesPerFrame <= 0)
        return 0;
    return std::min (reader.lengthInSamples, file.getSize() / bytesPerFrame);
}
} // namespace

juce::Result openInputFile (const juce::File& file, SoundInput& input)
{
    const auto name = file.getFullPathName();
    // The folder test comes first, since existsAsFile is also false for a folder and would give
    // the wrong message; on any failure `input` is left as it was.
    if (file.isDirectory())
        return juce::Result::fail (name + ": is a folder, not a sound file");
    if (! file.existsAsFile())
        return juce::Result::fail (name + ": no such file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return juce::Result::fail (name + ": cannot be read (" + stream->getStatus().getErrorMessage() + ")");

    juce::AudioFormatManager formats;
    // WAV is registered as the default format; createReaderFor tries each registered format on the
    // stream, which it takes over.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    // Shared, so that every copy of input.read keeps the reader alive.
    std::shared_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return juce::Result::fail (name + ": not a WAV or AIFF file that can be read");

    input.name = name;
    input.sampleRate = reader->sampleRate;
    input.channels = static_cast<int> (reader->numChannels);
    input.frames = framesInFile (*reader, file);
    input.read = [reader] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    { return reader->read (&block, 0, count, start, true, true); };
    return juce::Result::ok();
}

//==============================================================================
OutputFile::OutputFile (const juce::File& target_) : target (target_), temporary (target_) {}

OutputFile::~OutputFile()
{
    audioWriter.reset(); // closes the stream so that the temporary file can go
    // Cleared so that a later signal handler does not unlink the path of a file this object no
    // longer writes.
    hasUnfinished = false;
}

juce::Result OutputFile::failure (const juce::String& reason) const
{
    return juce::Result::fail (target.getFullPathName() + ": cannot be written (" + reason + ")");
}

std::unique_ptr<juce::AudioFormatWriter> makeWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                     double sampleRate, int channels, int bitsPerSample)
{
#if JUCE_MAJOR_VERSION >= 8
    std::unique_ptr<juce::OutputStream> target = std::move (stream);
    return format.createWriterFor (
        target, juce::AudioFormatWriterOptions {}.withSampleRate (sampleRate).withNumChannels (channels).withBitsPerSample (bitsPerSample));
#else
    // The writer takes the raw stream only on success; on failure the unique_ptr still owns the
    // stream and deletes it on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
#endif
}

juce::Result OutputFile::open (double sampleRate, int channels, SampleFormat format)
{
    if (target.isDirectory())
        return failure ("it is a folder");

    auto fileStream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (fileStream->failedToOpen())
        return failure (fileStream->getStatus().getErrorMessage());
    // Registered as soon as the temporary file exists, so an interruption while the header is
    // written still removes it.
    registerUnfinished (temporary.getFile());

    // Kept before the move, since fileStream is empty afterwards; `stream` is set only once a
    // writer exists.
    auto* const written = fileStream.get();
    juce::WavAudioFormat wav;
    audioWriter = makeWriter (wav, std::move (fileStream), sampleRate, channels, bitsPerSample (format));
    if (audioWriter == nullptr)
        return failure ("no WAV writer for " + juce::String (channels) + " channels");

    stream = written;
    return juce::Result::ok();
}

juce::Result OutputFile::write (const juce::AudioBuffer<float>& block, int count)
{
    // Needs a successful open(), since audioWriter is null otherwise.
    if (audioWriter->writeFromAudioSampleBuffer (block, 0, count))
        return juce::Result::ok();
    // A stream error names the disk's cause; otherwise the writer refused for a reason of its own.
    return failure (stream->getStatus().failed() ? stream->getStatus().getErrorMessage() : "write failed");
}

juce::Result OutputFile::commit()
{
    // The header goes in first, then everything is pushed to the file and checked, before the
    // writer closes it.
    const bool headerWritten = audioWriter->flush();
    stream->flush();
    // The status is read before the writer is reset, because resetting it deletes the stream;
    // `stream` is then cleared so it does not dangle.
    const auto status = stream->getStatus();
    audioWriter.reset();
    stream = nullptr;

    if (status.failed())
        return failure (status.getErrorMessage());
    if (! headerWritten)
        return failure ("the WAV header could not be written");
    // The rename happens only after the writer has closed the file, so the target never holds a
    // partial file.
    if (! temporary.overwriteTargetFileWithTemporary())
        return failure ("the finished file could not be moved into place");

    // Cleared only on success; after a failure the destructor clears it.
    hasUnfinished = false;
    return juce::Result::ok();
}

void OutputFile::removeUnfinished() noexcept
{
    // Does only an atomic load and an unlink of a fixed buffer, with no allocation or locking, so
    // it can run inside a signal handler.
    if (hasUnfinished.load())
        ::unlink (unfinishedPath);
}

} // namespace kestrand::tools
