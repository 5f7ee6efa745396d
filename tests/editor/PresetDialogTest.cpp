// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PresetDialog.h"
#include "editor/PluginEditor.h"
#include "testsupport/EditorInspector.h"
#include "testsupport/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using kestrand::presetdialog::outcome;

// A fresh folder for the test's files, removed afterwards.
struct TemporaryFolder
{
    // A UUID in the name gives each run its own folder; the destructor deletes it with everything
    // inside.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrand-dialog-test-" + juce::Uuid().toString());

    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};

// outcome maps the path a dialog returned, whether it was a save, and the current feedback line to
// the next feedback line. An empty file stands for a cancel and keeps the current line. The cases
// share one processor and run in order.
TEST (PresetDialogOutcome, EachChoiceLeavesItsFeedbackLine)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    KestrandProcessor processor;
    const juce::String previous = "copied to bank b";

    const auto validPreset = folder.getChildFile ("Night.kestrand");
    // The valid preset is saved by the processor itself, so the open case has a file in the
    // processor's own format.
    ASSERT_TRUE (processor.savePresetFile (validPreset).wasOk());
    const auto write = [&folder] (const char* name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    const auto notXml = write ("Notes.kestrand", "just some text");
    // Each bad file differs from a plausible preset in one attribute: breathing is 7 here, and in
    // the next file output is 7, above the +6 dB top of the trim.
    const auto badControl =
        write ("Bad.kestrand", "<KestrandPreset format=\"1\" breathing=\"7\" space=\"0.5\" bloom=\"700\" warmth=\"0.5\" "
                               "mix=\"0.3\" sensitivity=\"-30\" bypass=\"0\" output=\"0\"/>");
    const auto badOutput =
        write ("Loud.kestrand", "<KestrandPreset format=\"1\" breathing=\"0.5\" space=\"0.5\" bloom=\"700\" warmth=\"0.5\" "
                                "mix=\"0.3\" sensitivity=\"-30\" bypass=\"0\" output=\"7\"/>");
    // A plain file used as a folder gives a save path that cannot be written, and opened directly
    // it has the wrong extension.
    const auto aFile = write ("plain.txt", "a file, not a folder");

    struct Case
    {
        const char* story;
        juce::File chosen;
        bool save;
        juce::String expected;
    };
    // Saves accept the extension in any case and report the name without it. Names with another
    // extension or none are refused rather than corrected. Failed opens get distinct lines for a
    // missing file, non-XML text, a bad control value and a bad output value.
    const Case cases[] {
        { "cancelled save", {}, true, previous },
        { "cancelled open", {}, false, previous },
        { "save under the proposed name", folder.getChildFile ("My room.kestrand"), true, "saved: My room" },
        { "save with the extension in capitals", folder.getChildFile ("Loud Hall.KESTRAND"), true, "saved: Loud Hall" },
        { "save as .txt", folder.getChildFile ("Hall.txt"), true, "use a .kestrand filename" },
        { "save without an extension", folder.getChildFile ("Hall"), true, "use a .kestrand filename" },
        { "save where nothing can be written", aFile.getChildFile ("Inside.kestrand"), true, "Could not save. Choose a writable folder." },
        { "open a preset", validPreset, false, "opened: Night" },
        { "open a missing file", folder.getChildFile ("Gone.kestrand"), false, "Not a valid Kestrand preset." },
        { "open text that is not XML", notXml, false, "Unsupported preset file." },
        { "open a bad control value", badControl, false, "Invalid preset control value." },
        { "open a bad output value", badOutput, false, "Invalid output value." },
        { "open a preset under another extension", aFile, false, "Unsupported preset file." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (outcome (processor, c.chosen, c.save, previous), c.expected) << c.story;

    // Only the accepted save left a file behind.
    EXPECT_TRUE (folder.getChildFile ("My room.kestrand").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Hall.txt").exists()) << "a refused name writes nothing";
    EXPECT_FALSE (folder.getChildFile ("Hall").exists());
}

// The editor's real dialogs, shown by a stand-in for the platform's dialog program: it notes
// its arguments, waits until the test writes the answer (the chosen path, or nothing for
// cancel) and prints it, as the platform's program does. HOME points at a fresh home folder.
struct PresetDialogTest : testing::Test
{
    // Declared first, so the folder exists before the paths below are taken from it, and it is
    // deleted last, after the processor and editor.
    TemporaryFolder temporary;
    const juce::File home = temporary.folder.getChildFile ("home");
    const juce::File programs = temporary.folder.getChildFile ("bin");
    const juce::File answer = temporary.folder.getChildFile ("answer");
    const juce::File arguments = temporary.folder.getChildFile ("arguments");
    const juce::File presetFolder = home.getChildFile ("Documents/Kestrand Presets");
    const juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();
    // HOME and PATH are saved when the fixture is built, before SetUp changes them, so TearDown
    // can put them back.
    const juce::String savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const juce::String savedPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    KestrandProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;

    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (programs.createDirectory());
        // The stand-in answers a version question as Debian's zenity does (JUCE 8 asks first),
        // records its arguments, and waits for the test's answer.
        const auto dialogProgram = programs.getChildFile ("zenity");
        // The script appends each argument on its own line, then a "--" line, to the arguments
        // file. It polls every 10 ms until the answer file appears, prints its contents as the
        // chosen path and deletes it, so the next dialog waits for a new answer. An empty answer
        // prints nothing.
        ASSERT_TRUE (dialogProgram.replaceWithText ("#!/bin/sh\n"
                                                    "if [ \"$1\" = --version ]; then echo 3.44.0; exit 0; fi\n"
                                                    "printf '%s\\n' \"$@\" -- >> '"
                                                        + arguments.getFullPathName()
                                                        + "'\n"
                                                          "while [ ! -e '"
                                                        + answer.getFullPathName()
                                                        + "' ]; do sleep 0.01; done\n"
                                                          "cat '"
                                                        + answer.getFullPathName()
                                                        + "'\n"
                                                          "rm -f '"
                                                        + answer.getFullPathName() + "'\n",
                                                    false, false, "\n"));
        // PATH lookup only finds the script once it is executable.
        ASSERT_TRUE (dialogProgram.setExecutePermission (true));

        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("PATH", (programs.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
        ::unsetenv ("KDE_FULL_SESSION");

        // Created only after HOME and PATH are set, so the editor's dialogs use the fresh home and
        // find the script.
        window.reset (processor.createEditorIfNeeded());
    }

    void TearDown() override
    {
        // The editor goes first and its queued messages are delivered while the test's HOME and
        // PATH are still in place; only then is the environment restored.
        window.reset();
        testsupport::deliverPendingMessages();
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        workingDirectory.setAsCurrentWorkingDirectory(); // the platform dialog moves it to its folder
    }

    // Builds a fresh inspector on each call; the window must still exist, since it is
    // dereferenced.
    EditorInspector inspect() { return { dynamic_cast<KestrandEditor&> (*window) }; }

    static constexpr juce::uint32 timeLimitMs = 20000;

    // Delivers messages, as the host's event loop does, until `done` or a generous time limit.
    static bool deliverUntil (const std::function<bool()>& done)
    {
        // Polls `done`, delivering queued messages and sleeping 5 ms between rounds. Returning
        // false on timeout lets the caller's ASSERT end the test instead of hanging.
        const auto limit = juce::Time::getMillisecondCounter() + timeLimitMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > limit)
                return false;
            testsupport::deliverPendingMessages();
            juce::Thread::sleep (5);
        }
        return true;
    }

    // Runs `look` between every two messages the queue delivers until it returns true, so a
    // state that lasts from one message to the next is seen.
    static void lookBetweenMessages (std::function<bool()> look, juce::uint32 limit = juce::Time::getMillisecondCounter() + timeLimitMs)
    {
        // Each run posts the next one to the back of the queue, so it runs once after every
        // message queued ahead of it. It stops when `look` succeeds or when the limit, fixed at
        // the first call, has passed.
        juce::MessageManager::callAsync (
            [look, limit]
            {
                if (! look() && juce::Time::getMillisecondCounter() < limit)
                    lookBetweenMessages (look, limit);
            });
    }

    // The user closes the dialog having chosen `path` (empty: cancelled).
    void choose (const juce::String& path) { answer.replaceWithText (path); }
};

TEST_F (PresetDialogTest, SaveDialogOpensInANewPresetFolderAndReportsTheSave)
{
    // HOME points at an empty folder, so the preset folder under Documents cannot exist until the
    // editor makes it.
    ASSERT_FALSE (home.getChildFile ("Documents").exists()) << "a fresh account has no documents folder yet";

    // The click creates the preset folder and holds the dialog before returning; the script need
    // not have started yet.
    inspect().button (kestrand::layout::Control::saveButton).onClick();
    EXPECT_TRUE (presetFolder.isDirectory()) << "created the first time a dialog opens";
    EXPECT_TRUE (inspect().editor.presetDialogHeld());

    // Once the arguments file exists, the script is running and waiting, so the open click below
    // meets a dialog already showing.
    ASSERT_TRUE (deliverUntil ([this] { return arguments.existsAsFile(); }));
    inspect().button (kestrand::layout::Control::openButton).onClick(); // ignored while the save dialog shows

    bool heldAfterCallback = false;
    // Finds the first moment the feedback line is set, which is when the dialog's callback has
    // run. It records whether the dialog is still held and clicks open again while it is.
    lookBetweenMessages (
        [this, &heldAfterCallback]
        {
            if (inspect().editor.feedbackMessage().isEmpty())
                return false;
            heldAfterCallback = inspect().editor.presetDialogHeld();
            inspect().button (kestrand::layout::Control::openButton).onClick(); // ignored until the queued release has run
            return true;
        });

    // Writing the answer lets the script print it and exit, and the editor receives it as the
    // chosen file.
    choose (presetFolder.getChildFile ("My room.kestrand").getFullPathName());
    EXPECT_TRUE (deliverUntil ([this] { return ! inspect().editor.presetDialogHeld(); }));
    EXPECT_EQ (inspect().editor.feedbackMessage(), "saved: My room");
    EXPECT_TRUE (presetFolder.getChildFile ("My room.kestrand").existsAsFile());
    EXPECT_TRUE (heldAfterCallback) << "the callback leaves the release to a queued task";

    juce::StringArray shown;
    // The file holds every argument of every run, each run ended by "--", with blank lines
    // dropped. An exact match with one run shows that neither open click started a dialog.
    arguments.readLines (shown);
    shown.removeEmptyStrings();
    EXPECT_EQ (shown.joinIntoString (" | "), "--file-selection | --confirm-overwrite | --title=Save Kestrand preset | --save | "
                                             "--file-filter=*.kestrand | --filename=My room.kestrand | --")
        << "one dialog only: the open clicks while it showed and while it was released were ignored";
}

TEST_F (PresetDialogTest, CancelKeepsTheMessageAndAnotherDialogCanFollow)
{
    inspect().button (kestrand::layout::Control::saveButton).onClick();
    // The answer is a .txt path, which the save refuses with its naming message.
    choose (presetFolder.getChildFile ("Hall.txt").getFullPathName());
    ASSERT_TRUE (deliverUntil ([this] { return ! inspect().editor.presetDialogHeld(); }));
    EXPECT_EQ (inspect().editor.feedbackMessage(), "use a .kestrand filename");

    inspect().button (kestrand::layout::Control::openButton).onClick();
    // The open click is taken at once because the save dialog has been released.
    ASSERT_TRUE (inspect().editor.presetDialogHeld()) << "a new dialog opens once the last one is released";
    // An empty answer makes the script print nothing, which the editor treats as a cancel.
    choose ("");
    ASSERT_TRUE (deliverUntil ([this] { return ! inspect().editor.presetDialogHeld(); }));
    EXPECT_EQ (inspect().editor.feedbackMessage(), "use a .kestrand filename") << "cancelling leaves the last message";

    // The preset is written directly through the processor so the third dialog has a file to open.
    processor.savePresetFile (presetFolder.getChildFile ("Night.kestrand"));
    inspect().button (kestrand::layout::Control::openButton).onClick();
    choose (presetFolder.getChildFile ("Night.kestrand").getFullPathName());
    ASSERT_TRUE (deliverUntil ([this] { return ! inspect().editor.presetDialogHeld(); }));
    EXPECT_EQ (inspect().editor.feedbackMessage(), "opened: Night");
}

TEST_F (PresetDialogTest, ClosingTheEditorWhileADialogShowsLeavesNothingBehind)
{
    inspect().button (kestrand::layout::Control::openButton).onClick();
    ASSERT_TRUE (deliverUntil ([this] { return arguments.existsAsFile(); }));

    // The editor is destroyed while the script still waits for its answer.
    window.reset();
    choose (presetFolder.getChildFile ("Night.kestrand").getFullPathName());
    testsupport::deliverPendingMessages();
    // Messages are delivered before and after a 300 ms pause, giving a running script time to
    // print and delete the answer. The file still being there shows that no dialog was left to
    // read it.
    juce::Thread::sleep (300);
    testsupport::deliverPendingMessages();
    EXPECT_TRUE (answer.existsAsFile()) << "the dialog went with the editor and read no answer";
}
} // namespace
