// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-render: its option parser, its file round trips, its failures, and the demo phrase's
// breathing as measured on the processor.

#include "common/AudioFileIo.h"
#include "common/DemoPhrase.h"
#include "common/HostPlayback.h"
#include "processor/PluginProcessor.h"
#include "render/Render.h"
#include "render/RenderOptions.h"
#include "testsupport/ImpulseEchoes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace kestrand::render;
using kestrand::tools::demoInput;

namespace
{
// A deterministic test signal within +-0.6, different on each channel.
float testSignal (int channel, int i)
{
    // The phase advances by 0.05 * (channel + 1) per sample, plus an extra 0.3 radians per channel
    // index. Channel 1 therefore runs at twice channel 0's rate from a different starting phase,
    // so a swapped or duplicated channel shows.
    return 0.6f * std::sin (0.05f * static_cast<float> (i) * static_cast<float> (channel + 1) + 0.3f * static_cast<float> (channel));
}

juce::AudioBuffer<float> makeSignal (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (channel, i, testSignal (channel, i));
    return buffer;
}

void writeAudioFile (const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    // The assertion also passes on a first write, since deleteFile reports success when no file is
    // there.
    ASSERT_TRUE (file.deleteFile()); // a FileOutputStream appends to an existing file
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    const auto writer = kestrand::tools::makeWriter (format, std::move (stream), rate, audio.getNumChannels(), bits);
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// Collects the header facts the tests compare together with the decoded samples. The zero defaults
// make a file that cannot be opened show up as rate 0 with no channels.
struct ReadBack
{
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
    juce::AudioBuffer<float> audio;
};

ReadBack readWav (const juce::File& file)
{
    ReadBack result;
    // Passing true gives the reader ownership of the released stream, so the stream is destroyed
    // with the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return result;

    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = reader->bitsPerSample;
    result.isFloat = reader->usesFloatingPointData;
    // The buffer is sized from the header's channel count and length, so the whole file is decoded
    // in one read.
    result.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    return result;
}

// Lists files and subfolders at the top level only, sorted, so a test can compare whole folder
// contents and notice any stray or temporary file.
std::vector<std::string> fileNames (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.push_back (entry.getFile().getFileName().toStdString());
    std::sort (names.begin(), names.end());
    return names;
}

RenderOptions parsed (const std::vector<std::string>& arguments)
{
    // On a parse error the test is marked failed with the parser's message, but the options are
    // still returned so the caller can go on.
    const auto result = parseOptions (arguments);
    EXPECT_TRUE (result.ok()) << result.error;
    return result.options;
}

// A fresh folder for each test's files.
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh Uuid in the name keeps each test's folder apart from other tests and other runs.
        folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrand-render-test-" + juce::Uuid().toString());
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Gives the absolute path as a std::string, ready to pass as a command-line argument.
    std::string path (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};
} // namespace

//==============================================================================
TEST (RenderOptions, RefusesBadCommandsWithOneLineNamingTheProblem)
{
    struct Case
    {
        std::vector<std::string> arguments;
        std::vector<std::string> expectedParts;
    };

    // Each case pairs a refused command with fragments that must all appear in its error. The
    // cases cover values just outside a range (bloom 79.9 against a floor of 80), text that is not
    // a number (abc, a trailing x, empty, nan, inf), malformed ID=VALUE pairs, block and tail
    // bounds, missing or extra positional arguments, a non-WAV output, and two preset sources
    // given together.
    const Case cases[] {
        { { "in.wav", "out.wav", "--set", "loudness=1" }, { "unknown parameter 'loudness'", "breathing", "mixlock" } },
        { { "in.wav", "out.wav", "--set", "bloom=3000" }, { "bloom", "from 80 to 2400 ms" } },
        { { "in.wav", "out.wav", "--set", "bloom=79.9" }, { "bloom", "from 80 to 2400 ms" } },
        { { "in.wav", "out.wav", "--set", "sensitivity=-5" }, { "sensitivity", "from -54 to -6 dB" } },
        { { "in.wav", "out.wav", "--set", "mix=abc" }, { "mix", "from 0 to 1" } },
        { { "in.wav", "out.wav", "--set", "mix=0.5x" }, { "mix", "from 0 to 1" } },
        { { "in.wav", "out.wav", "--set", "mix=" }, { "mix", "from 0 to 1" } },
        { { "in.wav", "out.wav", "--set", "mix=nan" }, { "mix", "from 0 to 1" } },
        { { "in.wav", "out.wav", "--set", "output=inf" }, { "output", "from -24 to 6 dB" } },
        { { "in.wav", "out.wav", "--set", "bypass=2" }, { "bypass", "0 or 1" } },
        { { "in.wav", "out.wav", "--set", "mix" }, { "ID=VALUE" } },
        { { "in.wav", "out.wav", "--set", "=0.5" }, { "ID=VALUE" } },
        { { "in.wav", "out.wav", "--block", "0" }, { "--block 0", "1 to 65536" } },
        { { "in.wav", "out.wav", "--block", "65537" }, { "1 to 65536" } },
        { { "in.wav", "out.wav", "--block", "-4" }, { "1 to 65536" } },
        { { "in.wav", "out.wav", "--block", "12x" }, { "1 to 65536" } },
        { { "in.wav", "out.wav", "--tail", "-1" }, { "--tail -1", "0 to 60" } },
        { { "in.wav", "out.wav", "--tail", "60.5" }, { "0 to 60" } },
        { { "in.wav", "out.wav", "--tail", "inf" }, { "0 to 60" } },
        { { "in.wav", "out.wav", "--tail" }, { "--tail needs a value" } },
        { { "in.wav", "out.wav", "--format", "16" }, { "24 or float" } },
        { { "in.wav", "out.wav", "--loud" }, { "unknown option --loud" } },
        { {}, { "missing the input and output" } },
        { { "in.wav" }, { "missing the output" } },
        { { "in.wav", "out.wav", "extra.wav" }, { "unexpected argument 'extra.wav'" } },
        { { "--demo", "demo.wav", "extra.wav" }, { "unexpected argument 'extra.wav'" } },
        { { "in.wav", "out.aiff" }, { "out.aiff", ".wav" } },
        { { "in.wav", "out.wav", "--preset", "Slow Exhal" }, { "--preset Slow Exhal", "--list-presets", "0 to 19" } },
        { { "in.wav", "out.wav", "--preset", "20" }, { "no such factory sound" } },
        { { "in.wav", "out.wav", "--preset", "-1" }, { "no such factory sound" } },
        { { "in.wav", "out.wav", "--preset-file", "" }, { "empty file name" } },
        { { "in.wav", "out.wav", "--preset", "0", "--preset-file", "a.kestrand" }, { "give only one" } },
    };

    for (const auto& c : cases)
    {
        const auto result = parseOptions (c.arguments);
        std::string command;
        for (const auto& word : c.arguments)
            command += word + " ";
        // ASSERT stops the whole test at the first accepted command, since the error checks below
        // mean nothing for a successful parse.
        ASSERT_FALSE (result.ok()) << "accepted: " << command;
        // The error must fit on one line, which the one-newline check on the executable's output
        // relies on.
        EXPECT_EQ (result.error.find ('\n'), std::string::npos) << result.error;
        for (const auto& part : c.expectedParts)
            EXPECT_NE (result.error.find (part), std::string::npos) << command << " gave: " << result.error;
    }
}

TEST (RenderOptions, AcceptsEveryFormOfAGoodCommand)
{
    // The output name is given as out.WAV, showing that the .wav check on the output ignores
    // letter case.
    const auto defaults = parsed ({ "in.wav", "out.WAV" });
    EXPECT_EQ (defaults.command, Command::render);
    EXPECT_EQ (defaults.input, "in.wav");
    EXPECT_EQ (defaults.output, "out.WAV");
    EXPECT_TRUE (defaults.settings.empty());
    EXPECT_EQ (defaults.tailSeconds, 2.0);
    EXPECT_EQ (defaults.blockSize, 512);
    EXPECT_EQ (defaults.format, SampleFormat::int24);

    // Options and positional arguments may come in any order, and --set works both as a separate
    // word and in the --set=... form. bypass=on and mixlock=false parse to 1 and 0. Every value
    // sits exactly on a range edge or bound that must be accepted.
    const auto edges = parsed ({ "--set", "bloom=80", "in.wav", "--set=sensitivity=-54", "--set", "bypass=on", "--set", "mixlock=false",
                                 "--tail=0", "--block", "65536", "--format", "float", "out.wav", "--set", "output=6" });
    ASSERT_EQ (edges.settings.size(), 5u);
    const std::pair<const char*, float> expected[] {
        { "bloom", 80.0f }, { "sensitivity", -54.0f }, { "bypass", 1.0f }, { "mixlock", 0.0f }, { "output", 6.0f }
    };
    // Settings keep command-line order, so the i-th --set matches the i-th expected pair.
    for (std::size_t i = 0; i < edges.settings.size(); ++i)
    {
        EXPECT_STREQ (edges.settings[i].parameter->id, expected[i].first);
        EXPECT_EQ (edges.settings[i].value, expected[i].second);
    }
    EXPECT_EQ (edges.tailSeconds, 0.0);
    EXPECT_EQ (edges.blockSize, 65536);
    EXPECT_EQ (edges.format, SampleFormat::float32);
    EXPECT_EQ (edges.input, "in.wav");
    EXPECT_EQ (edges.output, "out.wav");

    // --demo takes only an output file. A tail of 60 and a block of 1 are the inclusive bounds the
    // refusal cases show.
    const auto demo = parsed ({ "--demo", "demo.wav", "--tail", "60", "--block", "1" });
    EXPECT_EQ (demo.command, Command::demo);
    EXPECT_EQ (demo.output, "demo.wav");

    // Help wins wherever it appears, even after a --set that would otherwise be refused.
    for (const auto& arguments : { std::vector<std::string> { "--help" }, { "in.wav", "-h" }, { "--set", "nonsense", "--help" } })
        EXPECT_EQ (parsed (arguments).command, Command::help);

    // Factory sounds by name in any letter case, or by index.
    const std::pair<const char*, int> presets[] {
        { "Slow Exhale", 2 }, { "slow exhale", 2 }, { "MIST ON THE MASTER", 19 }, { "0", 0 }, { "19", 19 }
    };
    for (const auto& [name, index] : presets)
        EXPECT_EQ (parsed ({ "--demo", "demo.wav", "--preset", name }).presetIndex, index) << name;
    EXPECT_EQ (parsed ({ "in.wav", "out.wav", "--preset-file", "night.kestrand" }).presetFile, "night.kestrand");
    EXPECT_EQ (parsed ({ "--list-presets" }).command, Command::listPresets);

    const auto list = presetListText();
    // Indexes are right-aligned in a two-character column, so 2 prints as " 2" and lines up with
    // 19.
    EXPECT_NE (list.find (" 2  Slow Exhale\n"), std::string::npos) << list;
    EXPECT_NE (list.find ("19  Mist on the Master\n"), std::string::npos) << list;
}

//==============================================================================
TEST_F (RenderToolTest, DryRoundTripKeepsWidthRateFormatAndEverySample)
{
    struct Case
    {
        int channels;
        double rate;
        const char* format;
        const char* block;
    };
    // The block sizes do not all divide the frame count: 11025 frames at 44100 Hz in blocks of 512
    // leaves a partial last block, and a block of 1 runs one frame at a time.
    const Case cases[] {
        { 1, 44100.0, "24", "512" }, { 2, 48000.0, "float", "100" }, { 2, 96000.0, "24", "1" }, { 1, 22050.0, "float", "4096" }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels at " + juce::String (c.rate) + " Hz, " + c.format + ", block " + c.block);
        // A quarter second: 11025 frames at 44100 Hz, and 5512 at 22050 Hz after truncation.
        const auto frames = static_cast<int> (c.rate / 4);
        const auto input = makeSignal (c.channels, frames);
        juce::WavAudioFormat wav;
        writeAudioFile (folder.getChildFile ("in.wav"), wav, input, c.rate, 32);

        // mix 0 passes the input through unchanged, so every sample can be checked.
        const auto result = run (
            parsed ({ path ("in.wav"), path ("out.wav"), "--set", "mix=0", "--tail", "0.1", "--format", c.format, "--block", c.block }));
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto out = readWav (folder.getChildFile ("out.wav"));
        const bool isFloat = std::string (c.format) == "float";
        EXPECT_EQ (out.audio.getNumChannels(), c.channels);
        EXPECT_EQ (out.sampleRate, c.rate);
        EXPECT_EQ (out.bitsPerSample, isFloat ? 32u : 24u);
        EXPECT_EQ (out.isFloat, isFloat);
        // The output holds the input plus the rounded tail. At 44100 Hz that is 11025 +
        // lround(4410) = 15435 frames.
        ASSERT_EQ (out.audio.getNumSamples(), frames + static_cast<int> (std::lround (0.1 * c.rate)));

        // Float output must match exactly. 24-bit output may be off by one step of a 24-bit
        // integer sample, which is 2^-23.
        const float tolerance = isFloat ? 0.0f : 1.0f / 8388608.0f;
        float worst = 0.0f;
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < out.audio.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (out.audio.getSample (channel, i) - (i < frames ? input.getSample (channel, i) : 0.0f)));
        EXPECT_LE (worst, tolerance) << "the dry render differs from its input";

        // Only the input and the output may remain, so no temporary file from the write is left
        // behind.
        EXPECT_EQ (fileNames (folder), (std::vector<std::string> { "in.wav", "out.wav" }));
    }
}

TEST_F (RenderToolTest, AnImpulseInOneChannelAloneIsRenderedWithItsEchoes)
{
    for (const auto& impulse : testsupport::impulseCases())
    {
        // The input is exactly silentUntil frames long with one sample per channel at frame 0, and
        // a tail of 0 keeps the output the same length, so it lines up with the impulse case.
        juce::AudioBuffer<float> input (2, impulse.silentUntil);
        input.clear();
        input.setSample (0, 0, impulse.left);
        input.setSample (1, 0, impulse.right);
        juce::WavAudioFormat wav;
        writeAudioFile (folder.getChildFile ("in.wav"), wav, input, 48000.0, 32);

        const auto result = run (
            parsed ({ path ("in.wav"), path ("out.wav"), "--set", "mix=1", "--set", "breathing=0", "--format", "float", "--tail", "0" }));
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        const auto out = readWav (folder.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumSamples(), impulse.silentUntil);
        testsupport::expectEchoes (impulse, out.audio.getReadPointer (0), out.audio.getReadPointer (1), "kestrand-render");
    }
}

TEST_F (RenderToolTest, AiffInputIsRenderedThroughTheReverbWithItsTail)
{
    constexpr double rate = 44100.0;
    // 4410 frames is 0.1 s at 44100 Hz, and the 1 s tail adds 44100 frames to the expected length.
    const auto input = makeSignal (2, 4410);
    juce::AiffAudioFormat aiff;
    writeAudioFile (folder.getChildFile ("in.aiff"), aiff, input, rate, 24);

    const auto result = run (parsed ({ path ("in.aiff"), path ("out.wav"), "--tail", "1" }));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto out = readWav (folder.getChildFile ("out.wav"));
    EXPECT_EQ (out.audio.getNumChannels(), 2);
    EXPECT_EQ (out.sampleRate, rate);
    ASSERT_EQ (out.audio.getNumSamples(), 4410 + 44100);

    // The reverb rings on after the input has ended, on both sides.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_GT (out.audio.getRMSLevel (channel, 4410, 22050), 1.0e-3f) << "no reverb tail on channel " << channel;
}

TEST_F (RenderToolTest, FailuresReportOneLineAndLeaveNoFileBehind)
{
    // The fixtures cover text posing as WAV, a regular file, a folder named like a WAV, an output
    // with earlier content, six channels, a 4000 Hz rate below the 8000 floor, and one valid input
    // for the output failures.
    folder.getChildFile ("not-audio.wav").replaceWithText ("this is not a sound file");
    folder.getChildFile ("a-file").replaceWithText ("a regular file");
    folder.getChildFile ("a-folder.wav").createDirectory();
    folder.getChildFile ("existing.wav").replaceWithText ("previous render");
    juce::WavAudioFormat wav;
    writeAudioFile (folder.getChildFile ("six.wav"), wav, makeSignal (6, 100), 48000.0, 24);
    writeAudioFile (folder.getChildFile ("slow.wav"), wav, makeSignal (1, 100), 4000.0, 24);
    writeAudioFile (folder.getChildFile ("good.wav"), wav, makeSignal (1, 100), 48000.0, 24);
    const auto before = fileNames (folder);

    struct Case
    {
        std::string input, output, expectedPart;
    };
    // The output a-file/out.wav lies under a regular file, so its folder cannot exist, and
    // a-folder.wav is a directory, so neither can be written.
    const Case cases[] {
        { path ("missing.wav"), path ("existing.wav"), "missing.wav: no such file" },
        { path ("a-folder.wav"), path ("existing.wav"), "is a folder" },
        { path ("not-audio.wav"), path ("existing.wav"), "not a WAV or AIFF file" },
        { path ("six.wav"), path ("existing.wav"), "only mono and stereo" },
        { path ("slow.wav"), path ("existing.wav"), "outside 8000 to 384000 Hz" },
        { path ("good.wav"), path ("a-file") + "/out.wav", "cannot be written" },
        { path ("good.wav"), path ("a-folder.wav"), "cannot be written" },
    };

    for (const auto& c : cases)
    {
        const auto result = run (parsed ({ c.input, c.output }));
        ASSERT_TRUE (result.failed()) << c.input << " -> " << c.output;
        const auto message = result.getErrorMessage().toStdString();
        EXPECT_EQ (message.find ('\n'), std::string::npos) << message;
        EXPECT_NE (message.find (c.expectedPart), std::string::npos) << message;
    }

    // The snapshot was taken after the fixtures were written, so equality means no failing run
    // created, removed or renamed anything.
    EXPECT_EQ (fileNames (folder), before);
    EXPECT_EQ (folder.getChildFile ("existing.wav").loadFileAsString(), "previous render");
}

TEST_F (RenderToolTest, StartsFromAFactorySoundOrAPresetFileWithSetOnTop)
{
    juce::WavAudioFormat wav;
    writeAudioFile (folder.getChildFile ("in.wav"), wav, makeSignal (2, 4800), 48000.0, 24);

    // A preset file with a distinctive sound, written by the plug-in itself.
    {
        KestrandProcessor source;
        source.loadPreset (8);
        source.setParameter ("output", -3.0f);
        ASSERT_TRUE (source.savePresetFile (folder.getChildFile ("night.kestrand")).wasOk());
    }

    struct Case
    {
        std::vector<std::string> extra;
        int expectedMatch;
        float expectedMix, expectedOutput;
    };
    // Each case names the match, mix and output the processor should hold. Row 8's preset file
    // matches row 8 even with output -3, and a --set on top of Slow Exhale breaks the match.
    const Case cases[] {
        { { "--preset", "slow exhale" }, 2, 0.52f, 0.0f },
        { { "--preset-file", path ("night.kestrand") }, 8, 0.58f, -3.0f },
        { { "--preset", "Slow Exhale", "--set", "mix=0.2" }, -1, 0.2f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto arguments = std::vector<std::string> { path ("in.wav"), path ("out.wav"), "--tail", "0" };
        arguments.insert (arguments.end(), c.extra.begin(), c.extra.end());
        // The starting values lie outside what the checks expect, so a callback that never ran
        // fails them.
        int match = -2;
        float mix = -1.0f, output = 99.0f;
        // The callback runs after each block and overwrites the three values, so the checks see
        // the state during the last block.
        const auto result = run (parsed (arguments),
                                 [&] (const BlockReport& report)
                                 {
                                     match = report.processor.matchingPreset();
                                     mix = report.processor.settings().mix;
                                     output = report.processor.settings().output;
                                 });
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (match, c.expectedMatch) << c.extra[1];
        EXPECT_FLOAT_EQ (mix, c.expectedMix) << c.extra[1];
        EXPECT_FLOAT_EQ (output, c.expectedOutput) << c.extra[1];
    }

    // A refused preset file gives the plug-in's own message, and no output.
    folder.getChildFile ("bad.kestrand").replaceWithText ("<NotAPreset/>");
    const auto refused = run (parsed ({ path ("in.wav"), path ("refused.wav"), "--preset-file", path ("bad.kestrand") }));
    ASSERT_TRUE (refused.failed());
    // Only the ending is checked because the message begins with the file's path.
    EXPECT_TRUE (refused.getErrorMessage().endsWith (": Unsupported preset file.")) << refused.getErrorMessage();
    EXPECT_FALSE (folder.getChildFile ("refused.wav").exists());
}

TEST_F (RenderToolTest, AWriteFailureMidwayRemovesTheTemporaryAndKeepsTheOldFile)
{
    juce::WavAudioFormat wav;
    // One second of stereo audio written as float output needs at least 384000 bytes of samples,
    // far more than the 64 KiB limit, so the write must fail partway.
    writeAudioFile (folder.getChildFile ("in.wav"), wav, makeSignal (2, 48000), 48000.0, 32);
    folder.getChildFile ("out.wav").replaceWithText ("previous render");
    const auto before = fileNames (folder);

    // A file size limit makes the writes fail part of the way through, as a full disk would.
    rlimit saved {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &saved), 0);
    auto limited = saved;
    limited.rlim_cur = 64 * 1024;
    // By default SIGXFSZ ends the process when a write crosses the limit. Ignoring it makes the
    // write report an error instead, which the render must handle.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto result = run (parsed ({ path ("in.wav"), path ("out.wav"), "--format", "float" }));

    // The limit and the handler are restored before any assertion, because a failing ASSERT
    // returns early and would otherwise leave them in place for later tests.
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);

    ASSERT_TRUE (result.failed());
    EXPECT_NE (result.getErrorMessage().indexOf ("out.wav: cannot be written"), -1) << result.getErrorMessage();
    // The unchanged folder listing shows the partial temporary was removed, and the content check
    // shows the old out.wav was never replaced.
    EXPECT_EQ (fileNames (folder), before);
    EXPECT_EQ (folder.getChildFile ("out.wav").loadFileAsString(), "previous render");
}

TEST_F (RenderToolTest, AHeaderClaimingMoreAudioThanTheFileHoldsRendersOnlyWhatIsThere)
{
    constexpr int frames = 4800;
    juce::WavAudioFormat wav;
    const auto file = folder.getChildFile ("truncated.wav");
    writeAudioFile (file, wav, makeSignal (2, frames), 48000.0, 32);

    // The length a recorder leaves when it stops before it can finish the header.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const std::string_view chunkId = "data";
    // Takes the offset of the first "data" bytes. In a WAV chunk, the four-byte size follows the
    // four-byte id, which is why the size is overwritten at offset + 4.
    const auto dataChunk = std::search (begin, begin + bytes.getSize(), chunkId.begin(), chunkId.end()) - begin;
    // Makes sure the chunk's size field lies inside the file before it is overwritten.
    ASSERT_LT (dataChunk + 8, static_cast<std::ptrdiff_t> (bytes.getSize()));
    const unsigned char hugeLength[] { 0xf0, 0xff, 0xff, 0xff }; // little-endian chunk size
    bytes.copyFrom (hugeLength, static_cast<int> (dataChunk + 4), sizeof (hugeLength));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // The header now claims over a hundred times the frames the file holds, so the reader's length
    // alone cannot be trusted.
    ASSERT_GT (reader->lengthInSamples, 100 * frames) << "the reader should believe the header";

    const auto result = run (parsed ({ path ("truncated.wav"), path ("out.wav"), "--tail", "0" }));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto rendered = readWav (folder.getChildFile ("out.wav")).audio.getNumSamples();
    // The render must keep every real frame, and the upper bound allows at most 16 frames beyond
    // what was written.
    EXPECT_GE (rendered, frames);
    EXPECT_LE (rendered, frames + 16) << "rendered audio the file does not hold";
}

//==============================================================================
TEST (DemoPhrase, IsTenSecondsOfStereoPeakingAtMinusSixDb)
{
    const auto signal = kestrand::demo::synthesise();
    // 480000 frames is ten seconds at 48000 Hz.
    ASSERT_EQ (signal.left.size(), 480000u);
    ASSERT_EQ (signal.right.size(), 480000u);

    float peak = 0.0f;
    for (const auto* channel : { &signal.left, &signal.right })
        for (const float sample : *channel)
            peak = std::max (peak, std::abs (sample));
    // A peak of 0.5 is about -6 dB, since 20 * log10(0.5) is -6.02.
    EXPECT_NEAR (peak, 0.5f, 1.0e-6f);
    EXPECT_NE (signal.left, signal.right) << "the notes should be spread across the stereo field";
}

TEST (DemoPhrase, ReverbRetreatsUnderTheNotesAndBloomsInTheGaps)
{
    // The stretches where keys are held, from the phrase table; between them lie the gaps.
    std::vector<std::pair<double, double>> playing;
    // Merges strikes into passages, assuming the table is in start order: a strike starting at or
    // before the current passage's end extends it. For example, strikes 0+1 s and 0.8+0.5 s merge
    // into 0 to 1.3 s.
    for (const auto& strike : kestrand::demo::phrase)
    {
        const double end = strike.startSeconds + strike.heldSeconds;
        if (! playing.empty() && strike.startSeconds <= playing.back().second)
            playing.back().second = std::max (playing.back().second, end);
        else
            playing.emplace_back (strike.startSeconds, end);
    }
    ASSERT_EQ (playing.size(), 3u) << "the phrase should be three passages with pauses between them";

    // breathingGain as published after each block, against the time at the end of the block.
    std::vector<std::pair<double, float>> gains;
    RenderOptions options;
    options.tailSeconds = 2.0;
    // The writer callback drops every block and reports success, so nothing is written to disk.
    const auto discard = [] (const juce::AudioBuffer<float>&, int) { return juce::Result::ok(); };
    const auto result =
        render (demoInput(), options, discard,
                [&] (const BlockReport& report) {
                    // framesDone over the rate gives the time at the end of the block just
                    // processed.
                    gains.emplace_back (static_cast<double> (report.framesDone) / report.sampleRate, report.processor.breathingGain.load());
                });
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_FALSE (gains.empty());

    const auto gainsBetween = [&] (double from, double to)
    {
        // An empty window keeps lowest at 1 and highest at 0, which fails both checks below, so an
        // empty window cannot pass.
        float lowest = 1.0f, highest = 0.0f;
        for (const auto& [time, gain] : gains)
            if (time >= from && time <= to)
                lowest = std::min (lowest, gain), highest = std::max (highest, gain);
        return std::pair { lowest, highest };
    };

    const double renderEnd = gains.back().first;
    for (std::size_t i = 0; i < playing.size(); ++i)
    {
        const auto [start, end] = playing[i];
        // The last passage's gap runs to the end of the render, which includes the 2 s tail set
        // above.
        const double nextStart = i + 1 < playing.size() ? playing[i + 1].first : renderEnd;

        EXPECT_LT (gainsBetween (start, end).first, 0.6f) << "the reverb does not retreat under passage " << i + 1;
        // Only the final 0.1 s before the next passage, or before the render's end, must reach
        // 0.85.
        EXPECT_GT (gainsBetween (nextStart - 0.1, nextStart).second, 0.85f) << "the reverb does not bloom back after passage " << i + 1;
    }
}

//==============================================================================
TEST_F (RenderToolTest, TheCommandExitsNonZeroWithOneLineOnEveryError)
{
    struct Case
    {
        std::vector<std::string> arguments;
        juce::uint32 exitCode;
        std::string expectedStart;
    };
    // Exit code 0 is for help and success, 2 for refused commands, and 1 for a valid command that
    // then fails. The demo case expects an empty prefix, which any output starts with.
    const Case cases[] {
        { { "--help" }, 0, "usage: kestrand-render IN OUT" },
        { {}, 2, "kestrand-render: missing the input and output files" },
        { { "in.wav", "out.wav", "--set", "mix=2" }, 2, "kestrand-render: --set mix=2: mix must be from 0 to 1" },
        { { path ("missing.wav"), path ("out.wav") }, 1, "kestrand-render: " + path ("missing.wav") + ": no such file" },
        { { "--demo", path ("demo.wav"), "--tail", "0", "--format", "float" }, 0, "" },
    };

    for (const auto& c : cases)
    {
        juce::StringArray command { KESTRAND_RENDER_EXECUTABLE };
        for (const auto& argument : c.arguments)
            command.add (argument);

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        // Reading blocks until the child closes its output; the wait afterwards allows up to 60 s
        // for it to exit.
        const auto output = process.readAllProcessOutput().toStdString();
        ASSERT_TRUE (process.waitForProcessToFinish (60000));

        SCOPED_TRACE (command.joinIntoString (" ").toStdString() + " printed: " + output);
        EXPECT_EQ (process.getExitCode(), c.exitCode);
        // rfind with position 0 can only match at the start, so this is a starts-with check.
        EXPECT_EQ (output.rfind (c.expectedStart, 0), 0u);
        if (c.exitCode != 0)
        {
            // A failing run must print exactly one line across stdout and stderr together.
            EXPECT_EQ (std::count (output.begin(), output.end(), '\n'), 1);
        }
    }

    const auto demo = readWav (folder.getChildFile ("demo.wav"));
    EXPECT_EQ (demo.audio.getNumChannels(), 2);
    EXPECT_EQ (demo.sampleRate, kestrand::demo::sampleRate);
    EXPECT_EQ (demo.audio.getNumSamples(), 480000);
    // demo.wav must be the only file left, so the run that failed on missing.wav left no out.wav
    // behind.
    EXPECT_EQ (fileNames (folder), (std::vector<std::string> { "demo.wav" }));
}
