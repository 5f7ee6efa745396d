// SPDX-License-Identifier: GPL-3.0-or-later
#include "parameters/FactorySounds.h"
#include "testsupport/PersistenceHarness.h"

#include <chrono>
#include <future>
#include <map>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace testsupport;

namespace
{
// The values of the preset that presetText writes unless told otherwise.
const Patch filePatch { 0.5f, 0.6f, 900.0f, 0.4f, 0.8f, -20.0f, 0.0f };
// The output trim presetText writes ("-3"). It is checked apart from the patch, since the patch
// does not hold it.
constexpr float fileOutput = -3.0f;

// A preset document; an override of nullptr leaves the attribute out.
std::string presetText (const std::map<std::string, const char*>& overrides = {}, const char* root = "KestrandPreset")
{
    // Attributes in document order. format is the file version: only "1" opens, and "2" or a
    // missing format fails.
    const std::pair<const char*, const char*> attributes[] = {
        { "format", "1" }, { "breathing", "0.5" },   { "space", "0.6" }, { "bloom", "900" }, { "warmth", "0.4" },
        { "mix", "0.8" },  { "sensitivity", "-20" }, { "bypass", "0" },  { "output", "-3" },
    };

    // CRLF line ends and a blank line after the declaration, as in the bytes a real save writes.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<";
    text += root;
    for (const auto& [name, value] : attributes)
    {
        const auto found = overrides.find (name);
        // An override replaces the attribute's value, and a nullptr override drops the attribute.
        // This is how the failure cases leave out format, warmth or output.
        const char* written = found == overrides.end() ? value : found->second;
        if (written != nullptr)
            text += std::string (" ") + name + "=\"" + written + "\"";
    }
    return text + "/>\r\n";
}

juce::File writeFile (const juce::File& file, const std::string& bytes)
{
    // The file is deleted first because appendData adds to whatever is already there. Cases reuse
    // names such as "case.kestrand", so without the delete they would pile up in one file.
    file.deleteFile();
    file.create();
    file.appendData (bytes.data(), bytes.size());
    return file;
}

// Opens a file in a processor with two distinct banks and checks that a failure left it alone.
void expectOpenFails (const juce::File& file, const juce::String& message, const std::string& label)
{
    KestrandProcessor processor;
    // Preset 9 copied to the other bank, then preset 2 in this one, so the two banks differ. A
    // failed open that touched either bank or switched banks would then change the snapshot.
    processor.loadPreset (9);
    processor.copyToOtherBank();
    processor.loadPreset (2);
    const SoundSnapshot before { processor };
    // HostRecorder counts what the host is told; a failed open must send no parameter change and
    // no display update.
    HostRecorder host { processor };

    const auto started = std::chrono::steady_clock::now();
    const auto result = processor.loadPresetFile (file);

    EXPECT_EQ (result.getErrorMessage(), message) << label;
    EXPECT_TRUE (SoundSnapshot { processor } == before) << label << ": a failed open must change nothing";
    EXPECT_EQ (host.parameterChanges + host.displayUpdates, 0) << label;
    // Every failure must also come back within two seconds, so no hostile or endless input can
    // stall the caller.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << label;
}

// Everything in a folder, hidden files (such as a temporary file) included.
int entries (const juce::File& folder)
{
    // Used after saves to show that only the expected entries remain in the folder.
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

std::string utf16WithByteOrderMark (const std::string& text)
{
    juce::MemoryOutputStream out;
    // writeText with both flags true writes a byte-order mark and then the text as UTF-16; the raw
    // bytes are returned for writeFile.
    out.writeText (juce::String (text), true, true, nullptr);
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}
} // namespace

TEST (PresetFiles, SavedFileIsExactlyTheDocumentedBytes)
{
    TempFolder temp;
    KestrandProcessor processor;
    const auto file = temp.file ("default sound.kestrand");

    ASSERT_TRUE (processor.savePresetFile (file).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Stored floats are written as doubles (0.65f as 0.6499999761581421), whole values keep ".0",
    // attributes wrap onto aligned lines, and the mix lock is not saved.
    EXPECT_EQ (bytes.toString().toStdString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<KestrandPreset format=\"1\" breathing=\"0.6499999761581421\" space=\"0.550000011920929\"\r\n"
               "                bloom=\"700.0\" warmth=\"0.550000011920929\" mix=\"0.2999999821186066\"\r\n"
               "                sensitivity=\"-30.0\" bypass=\"0.0\" output=\"0.0\"/>\r\n");
    // One entry, the saved file itself.
    EXPECT_EQ (entries (temp.folder), 1) << "no temporary file may be left behind";
}

TEST (PresetFiles, SavingAndOpeningGivesBackTheSoundAndOutputTrim)
{
    TempFolder temp;
    const auto file = temp.file ("round trip.kestrand");
    KestrandProcessor source;
    // Factory preset 13 with bypass on and output -7.5, so the file differs from the receiving
    // processor's defaults.
    source.loadPreset (13);
    setPlain (source, "bypass", 1.0f);
    setPlain (source, "output", -7.5f);
    ASSERT_TRUE (source.savePresetFile (file).wasOk());

    KestrandProcessor processor;
    // The receiver has the mix lock on and the source's mix already set, so the locked mix still
    // lets the whole patch compare equal.
    setPlain (processor, "mixlock", 1.0f);
    setPlain (processor, "mix", source.currentPatch()[kestrand::patchPosition::mix]); // the lock holds an equal mix
    HostRecorder host { processor };

    const auto result = processor.loadPresetFile (file);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (processor.currentPatch(), source.currentPatch());
    EXPECT_EQ (plain (processor, "output"), plain (source, "output"));
    EXPECT_EQ (plain (processor, "mixlock"), 1.0f) << "opening never changes the mix lock";
    // One gesture per applied parameter. The mix lock is never among them, and the whole open is a
    // single display update.
    EXPECT_EQ (host.gestures.size(), 8u) << "seven patch parameters and the output trim";
    EXPECT_EQ (host.displayUpdates, 1);
    EXPECT_FALSE (processor.resetPending.load()) << "opening a file keeps the reverb tail";
}

TEST (PresetFiles, MixLockDecidesWhetherTheFilesMixIsApplied)
{
    TempFolder temp;
    const auto file = writeFile (temp.file ("mix.kestrand"), presetText());

    for (const bool locked : { true, false })
    {
        KestrandProcessor processor;
        setPlain (processor, "mixlock", locked ? 1.0f : 0.0f);
        ASSERT_TRUE (processor.loadPresetFile (file).wasOk());

        auto expected = filePatch;
        // Locked keeps the processor's default mix of 0.3 and takes everything else from the file;
        // unlocked takes the file's 0.8.
        expected[kestrand::patchPosition::mix] = locked ? 0.3f : 0.8f;
        expectLivePatch (processor, expected, locked ? "locked" : "unlocked");
        EXPECT_FLOAT_EQ (plain (processor, "output"), fileOutput);
    }
}

TEST (PresetFiles, OpeningInBankBChangesOnlyBankB)
{
    TempFolder temp;
    const auto file = writeFile (temp.file ("b.kestrand"), presetText());
    KestrandProcessor processor;
    // Preset 5 is loaded into bank 0 before switching to bank 1. Back in bank 0, matchingPreset
    // must still find 5, showing that the open changed only bank 1.
    processor.loadPreset (5);
    processor.selectBank (1);

    ASSERT_TRUE (processor.loadPresetFile (file).wasOk());
    expectLivePatch (processor, filePatch);
    EXPECT_EQ (processor.selectedBank.load(), 1);

    processor.selectBank (0);
    EXPECT_EQ (processor.matchingPreset(), 5);
}

TEST (PresetFiles, LayoutCaseOfTheRootAndSpacingDoNotMatter)
{
    TempFolder temp;
    // Every text here must open. The root name's letter case is ignored, numbers are trimmed,
    // unknown attributes, children and text are skipped, output's ends -24 and 6 are inclusive,
    // and UTF-16 with a byte-order mark is read.
    const std::pair<const char*, std::string> accepted[] = {
        { "root in other letter case", presetText ({}, "kestrandPRESET") },
        { "spaces around numbers", presetText ({ { "space", " 0.6 " }, { "bloom", "\t900" }, { "output", "-3 " } }) },
        { "extra attributes, children and text",
          "<KestrandPreset\n  format='1' breathing='0.5' space='0.6' bloom='900' warmth='0.4' mix='0.8'\n"
          "  sensitivity='-20' bypass='0' output='-3' colour='blue'><note>hello</note>text</KestrandPreset>" },
        { "output at its lower end", presetText ({ { "output", "-24" } }) },
        { "output at its upper end", presetText ({ { "output", "6" } }) },
        { "UTF-16 with a byte-order mark", utf16WithByteOrderMark (presetText()) },
    };

    for (const auto& [label, text] : accepted)
    {
        KestrandProcessor processor;
        const auto result = processor.loadPresetFile (writeFile (temp.file ("accepted.kestrand"), text));
        EXPECT_TRUE (result.wasOk()) << label << ": " << result.getErrorMessage();
        // The file's breathing of 0.5 differs from the default 0.65, so this shows the file was
        // applied.
        EXPECT_FLOAT_EQ (plain (processor, "breathing"), 0.5f) << label;
    }
}

TEST (PresetFiles, EveryFailureReportsItsMessageAndChangesNothing)
{
    TempFolder temp;
    const juce::String notAPreset = "Not a valid Kestrand preset.";
    const juce::String unsupported = "Unsupported preset file.";
    const juce::String badControl = "Invalid preset control value.";
    const juce::String badOutput = "Invalid output value.";

    // Structural faults give the unsupported message, a bad or missing patch value gives
    // badControl, and a bad output gives badOutput. When both a control and the output are bad,
    // badControl wins, so controls are checked first. The truncated text ends at byte 120, inside
    // warmth's value, before the root tag closes.
    const std::tuple<const char*, std::string, juce::String> cases[] = {
        { "empty file", "", unsupported },
        { "not XML", "breathing = 0.5, space = 0.6", unsupported },
        { "another root", presetText ({}, "SomePreset"), unsupported },
        { "no format", presetText ({ { "format", nullptr } }), unsupported },
        { "format 2", presetText ({ { "format", "2" } }), unsupported },
        { "unterminated XML", presetText().substr (0, 120), unsupported },
        { "warmth missing", presetText ({ { "warmth", nullptr } }), badControl },
        { "bypass 0.5", presetText ({ { "bypass", "0.5" } }), badControl },
        { "space 1.2", presetText ({ { "space", "1.2" } }), badControl },
        { "bloom 3000", presetText ({ { "bloom", "3000" } }), badControl },
        { "mix with trailing characters", presetText ({ { "mix", "0.8x" } }), badControl },
        { "empty sensitivity", presetText ({ { "sensitivity", "" } }), badControl },
        { "infinite breathing", presetText ({ { "breathing", "inf" } }), badControl },
        { "output missing", presetText ({ { "output", nullptr } }), badOutput },
        { "output 7", presetText ({ { "output", "7" } }), badOutput },
        { "output -25", presetText ({ { "output", "-25" } }), badOutput },
        { "bad control and bad output", presetText ({ { "space", "2" }, { "output", "9" } }), badControl },
    };

    for (const auto& [label, text, message] : cases)
        expectOpenFails (writeFile (temp.file ("case.kestrand"), text), message, label);

    // Paths that are not a readable file (a folder, a missing file, an empty path) give notAPreset
    // rather than the parser's message.
    expectOpenFails (temp.folder, notAPreset, "a folder");
    expectOpenFails (temp.file ("missing.kestrand"), notAPreset, "a missing file");
    expectOpenFails (juce::File(), notAPreset, "no path");
}

TEST (PresetFiles, SizeLimitIsOneMebibyteInclusive)
{
    TempFolder temp;
    constexpr std::size_t limit = 1048576;
    auto text = presetText();
    // Spaces pad the text to exactly 1048576 bytes (1024 × 1024), which must open. One byte more
    // fails with notAPreset, the message for an unreadable path, not the parser's.
    text.append (limit - text.size(), ' '); // white space after the root is allowed

    KestrandProcessor processor;
    const auto atLimit = processor.loadPresetFile (writeFile (temp.file ("limit.kestrand"), text));
    EXPECT_TRUE (atLimit.wasOk()) << atLimit.getErrorMessage();

    expectOpenFails (writeFile (temp.file ("over.kestrand"), text + " "), "Not a valid Kestrand preset.", "one byte over");
}

// Only a regular file is read: a device or a pipe could feed the reader forever or block it.
TEST (PresetFiles, DevicesPipesAndLinksToThemAreNotPresets)
{
    TempFolder temp;
    const auto link = temp.file ("zero.kestrand");
    // The link points at /dev/zero. Both the device and the link must be refused, so following the
    // link must not get past the regular-file check.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (link, true));
    expectOpenFails (juce::File ("/dev/zero"), "Not a valid Kestrand preset.", "/dev/zero");
    expectOpenFails (link, "Not a valid Kestrand preset.", "a link to /dev/zero");

    const auto pipe = temp.file ("pipe.kestrand");
    // Opening a FIFO for reading blocks until a writer opens it, so the open runs on another
    // thread and is given five seconds.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    auto opening = std::async (std::launch::async,
                               [&]
                               {
                                   KestrandProcessor processor;
                                   return processor.loadPresetFile (pipe).getErrorMessage();
                               });

    if (opening.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        // The future from std::async waits in its destructor, so without this writer a blocked
        // reader would hang the test instead of failing it.
        juce::FileOutputStream release { pipe }; // a writer lets a blocked reader finish
        FAIL() << "opening a named pipe blocked";
    }
    EXPECT_EQ (opening.get(), "Not a valid Kestrand preset.");
}

// Documents that JUCE's parser would follow out of the file, expand without end or recurse
// through until the stack runs out.
TEST (PresetFiles, HostileXmlIsUnsupportedAndRefusedQuickly)
{
    TempFolder temp;
    const auto valid = presetText();
    const auto rootStart = valid.find ("<KestrandPreset");
    // Puts a prologue between the XML declaration and the root element.
    const auto withPrologue = [&] (const std::string& prologue)
    { return valid.substr (0, rootStart) + prologue + valid.substr (rootStart); };

    // A document type read from a local file beside the preset, which JUCE would resolve
    // through the preset's own location.
    writeFile (temp.file ("values.dtd"), "<!ENTITY b \"0.9\">");
    auto pulled = withPrologue ("<!DOCTYPE KestrandPreset SYSTEM \"values.dtd\">");
    // The first "0.5" is breathing's value. It becomes a reference to b, which only the external
    // values.dtd defines.
    pulled.replace (pulled.find ("\"0.5\""), 5, "\"&b;\"");

    std::string laughs = "<!DOCTYPE KestrandPreset [<!ENTITY l0 \"ha\">";
    // Level n names level n-1 ten times, so l9 would expand to 10⁹ copies of "ha". No attribute
    // refers to it; the inline document type alone must be refused.
    for (int level = 1; level <= 9; ++level)
    {
        std::string previous = "&l" + std::to_string (level - 1) + ";", repeated;
        for (int i = 0; i < 10; ++i)
            repeated += previous;
        laughs += "<!ENTITY l" + std::to_string (level) + " \"" + repeated + "\">";
    }
    laughs += "]>";

    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    auto nested = valid;
    // 100000 unclosed a tags replace the root's "/>", so they nest inside the root.
    nested.replace (nested.find ("/>"), 2, ">" + deep);

    const std::pair<const char*, std::string> cases[] = {
        { "external document type on /dev/zero", withPrologue ("<!DOCTYPE KestrandPreset SYSTEM \"/dev/zero\">") },
        { "document type from a local file", pulled },
        { "billion laughs", withPrologue (laughs) },
        { "100k nested elements", nested },
    };

    // All four must fail with the unsupported message, within expectOpenFails' two-second limit.
    for (const auto& [label, text] : cases)
        expectOpenFails (writeFile (temp.file ("hostile.kestrand"), text), "Unsupported preset file.", label);
}

TEST (PresetFiles, SavingIntoAnUnwritablePlaceWritesNothing)
{
    TempFolder temp;
    KestrandProcessor processor;
    const juce::String message = "Could not save. Choose a writable folder.";

    // Tests run as root, so a folder cannot be made unwritable: a regular file as parent can.
    const auto notAFolder = writeFile (temp.file ("plain file"), "keep");
    // A regular file as parent makes the save fail, and that file keeps its bytes.
    EXPECT_EQ (processor.savePresetFile (notAFolder.getChildFile ("x.kestrand")).getErrorMessage(), message);
    EXPECT_EQ (notAFolder.loadFileAsString(), "keep");

    const auto folder = temp.file ("a folder.kestrand");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // A folder as the target also fails, and the folder stays in place.
    EXPECT_EQ (processor.savePresetFile (folder).getErrorMessage(), message);
    EXPECT_TRUE (folder.isDirectory()) << "a folder is never replaced by a preset";

    // Only the plain file and the folder: no failed save may leave a temporary file.
    EXPECT_EQ (entries (temp.folder), 2) << "nothing but the two prepared entries";
}

// A write cut short (disk full, quota) must leave the previous file whole.
TEST (PresetFiles, ShortWriteLeavesThePreviousFileWhole)
{
    TempFolder temp;
    const auto file = writeFile (temp.file ("kept.kestrand"), presetText());
    KestrandProcessor processor;

    // RLIMIT_FSIZE caps how many bytes this process may write to a file. Writing past it raises
    // SIGXFSZ, which ends the process by default. Ignoring the signal makes the write fail with an
    // error instead.
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = ::signal (SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 100; // fewer bytes than a preset takes
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    // The save runs under the 100-byte cap. The limit and the handler are restored right after,
    // before the checks and later tests write files.
    const auto result = processor.savePresetFile (file);

    ::setrlimit (RLIMIT_FSIZE, &previous);
    ::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (result.getErrorMessage(), "Could not save. Choose a writable folder.");
    // The failed save must leave the old file's bytes exactly as presetText wrote them.
    EXPECT_EQ (file.loadFileAsString().toStdString(), presetText());
    EXPECT_EQ (entries (temp.folder), 1) << "the temporary file must be removed";
}
