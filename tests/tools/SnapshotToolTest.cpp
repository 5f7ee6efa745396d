// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Palette.h"
#include "processor/PluginProcessor.h"
#include "snapshot/Playback.h"
#include "snapshot/SnapshotOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using kestrand::snapshot::parseOptions;

// Checks that each option the usage text lists lands in its field: the picture's extension is
// accepted in upper case ("out.PNG"), "b" selects bank 1, and the preset name is matched without
// regard to case ("SMALL hours" here, "small hours" in the refusals below) and resolves to index
// 4.
TEST (SnapshotOptions, AcceptsWhatTheUsageDescribes)
{
    const auto parsed = parseOptions ({ "--bank", "b", "out.PNG", "--preset", "SMALL hours", "--set", "mix=0.5", "--set", "bypass=1" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;

    const auto& options = parsed.options;
    EXPECT_EQ (options.output, "out.PNG");
    EXPECT_EQ (options.bank, 1);
    EXPECT_EQ (options.presetIndex, 4);
    // Repeated --set options are kept in the order given, each resolved to its parameter.
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_STREQ (options.settings[0].parameter->id, "mix");
    EXPECT_FLOAT_EQ (options.settings[0].value, 0.5f);
    EXPECT_STREQ (options.settings[1].parameter->id, "bypass");
    EXPECT_FLOAT_EQ (options.settings[1].value, 1.0f);

    // --help is parsed even when an output file is also given.
    EXPECT_TRUE (parseOptions ({ "out.png", "--help" }).options.help);

    const auto playing = parseOptions ({ "out.png", "--play", "demo", "--at", "2.5" });
    ASSERT_TRUE (playing.ok()) << playing.error;
    EXPECT_EQ (playing.options.play, "demo");
    EXPECT_DOUBLE_EQ (playing.options.atSeconds, 2.5);
    EXPECT_LT (parseOptions ({ "out.png", "--play", "take.wav" }).options.atSeconds, 0.0) << "no --at: the end of the audio";
}

// Every refusal must be a single line whose start says which argument was wrong and why.
TEST (SnapshotOptions, RefusesEachBadCommandWithOneLine)
{
    struct Case
    {
        std::vector<std::string> arguments;
        // Only a prefix is compared, so a case such as "mix takes" holds however the message ends.
        std::string expectedStart;
    };
    // The cases cover a missing or extra output file, a wrong extension, bad option values,
    // options given without their values, options that exclude or require one another, and --at
    // values out of range or with trailing text.
    const Case cases[] {
        { {}, "missing the output file" },
        { { "a.png", "b.png" }, "unexpected argument 'b.png'" },
        { { "out.jpg" }, "out.jpg: the picture is written as PNG" },
        { { "out.png", "--bank", "c" }, "--bank c: the bank is a or b" },
        { { "out.png", "--preset", "no such sound" }, "--preset no such sound: no factory sound" },
        { { "out.png", "--preset" }, "--preset needs a value" },
        { { "out.png", "--preset-file", "" }, "--preset-file: empty file name" },
        { { "out.png", "--preset", "small hours", "--preset-file", "x.kestrand" }, "--preset and --preset-file both" },
        { { "out.png", "--set", "mix" }, "--set mix: expected ID=VALUE" },
        { { "out.png", "--set", "volume=1" }, "--set volume=1: unknown parameter 'volume'" },
        { { "out.png", "--set", "mix=1.5" }, "--set mix=1.5: mix must be from 0 to 1" },
        { { "out.png", "--set", "mix=nan" }, "--set mix=nan: mix takes" },
        { { "out.png", "--set", "mix=0.5x" }, "--set mix=0.5x: mix takes" },
        { { "out.png", "--set", "bypass=0.5" }, "--set bypass=0.5: bypass takes 0 or 1" },
        { { "out.png", "--zoom", "2" }, "unknown option --zoom" },
        { { "out.png", "--play", "" }, "--play: empty file name" },
        { { "out.png", "--at", "1" }, "--at needs --play" },
        { { "out.png", "--play", "demo", "--at", "-1" }, "--at -1: expected seconds from 0 to 600" },
        { { "out.png", "--play", "demo", "--at", "601" }, "--at 601: expected seconds" },
        { { "out.png", "--play", "demo", "--at", "1s" }, "--at 1s: expected seconds" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseOptions (c.arguments);
        // rfind with position 0 can only match at the very start, so this is a starts-with test;
        // for example "--at 601: expected seconds from 0 to 600" passes for the prefix "--at 601:
        // expected seconds".
        EXPECT_EQ (parsed.error.rfind (c.expectedStart, 0), 0u) << "got: " << parsed.error;
        // No newline anywhere in the message keeps each refusal on one line.
        EXPECT_EQ (parsed.error.find ('\n'), std::string::npos);
    }
}

TEST (SnapshotPlayback, ThePictureShowsTheDisplayAtTheMomentAskedFor)
{
    using namespace kestrand::snapshot;
    kestrand::tools::SoundInput demo;
    ASSERT_TRUE (openPlayInput ("demo", demo).wasOk());

    // A fresh processor for each moment, so what one render leaves in the meters cannot light the
    // next picture.
    const auto inputMeterLit = [&demo] (double atSeconds)
    {
        KestrandProcessor processor;
        juce::Image picture;
        EXPECT_TRUE (renderPlaying (processor, demo, atSeconds, picture).wasOk());
        EXPECT_EQ (picture.getWidth(), 1080);
        // A single pixel of the input meter is compared with the palette's glow colour.
        return picture.getPixelAt (295, 249) == kestrand::palette::glow; // the bottom segment
    };
    // Three moments of the same demo sound: silent at the start, sounding at one second, silent
    // again at 3.7 seconds.
    EXPECT_FALSE (inputMeterLit (0.0)) << "before the first note";
    EXPECT_TRUE (inputMeterLit (1.0)) << "while the chord sounds";
    EXPECT_FALSE (inputMeterLit (3.7)) << "in the pause after it";

    kestrand::tools::SoundInput missing;
    // A path that does not exist must fail at opening, and the message must name the file.
    const auto opened = openPlayInput ("/no/such/take.wav", missing);
    EXPECT_TRUE (opened.failed());
    EXPECT_TRUE (opened.getErrorMessage().contains ("take.wav")) << opened.getErrorMessage();
}

// Runs kestrand-snapshot with no display at all; returns its exit code and what it printed.
std::pair<int, juce::String> runSnapshot (const juce::StringArray& arguments)
{
    ::unsetenv ("DISPLAY");
    ::unsetenv ("WAYLAND_DISPLAY");

    // The executable comes from KESTRAND_SNAPSHOT_EXECUTABLE; the child started below inherits
    // this process's environment, including the display variables removed above.
    juce::StringArray command { KESTRAND_SNAPSHOT_EXECUTABLE };
    command.addArray (arguments);
    juce::ChildProcess process;
    // -1 is never a real exit code here, so the caller's exit-code check fails and shows the
    // message.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    // All output is read before waiting, so a child that writes a lot cannot stall on a full pipe.
    const auto output = process.readAllProcessOutput();
    // Waits up to 60 seconds; a hung child reports as -1 and "did not finish".
    if (! process.waitForProcessToFinish (60000))
        return { -1, "did not finish" };
    return { static_cast<int> (process.getExitCode()), output };
}

// A fresh folder for the pictures, removed afterwards.
struct SnapshotProgram : testing::Test
{
    // A new Uuid in the name keeps test runs that happen at the same time out of each other's
    // folders.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrand-snapshot-test-" + juce::Uuid().toString());

    // An ASSERT in SetUp stops the test before it writes anywhere when the folder cannot be made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (SnapshotProgram, DrawsTheEditorIntoAPngWithoutADisplay)
{
    const auto picture = folder.getChildFile ("editor.png");

    // Bank b and a named factory preset, drawn with no display variable set.
    const auto [exitCode, output] = runSnapshot ({ picture.getFullPathName(), "--bank", "b", "--preset", "glass atrium" });
    ASSERT_EQ (exitCode, 0) << output;

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    // The picture has the editor's full size, 1080 by 720.
    EXPECT_EQ (image.getWidth(), 1080);
    EXPECT_EQ (image.getHeight(), 720);

    const auto missing = folder.getChildFile ("missing.png");
    const auto [failedCode, failedOutput] =
        runSnapshot ({ missing.getFullPathName(), "--preset-file", folder.getChildFile ("none.kestrand").getFullPathName() });
    // A failure while running exits with 1 and a prefixed message; a command the parser refuses,
    // such as a .jpg output, exits with 2, as the last check shows.
    EXPECT_EQ (failedCode, 1);
    EXPECT_TRUE (failedOutput.startsWith ("kestrand-snapshot: ")) << failedOutput;
    EXPECT_FALSE (missing.exists()) << "a failed snapshot writes no picture";

    EXPECT_EQ (runSnapshot ({ "editor.jpg" }).first, 2);
}
} // namespace
