// SPDX-License-Identifier: GPL-3.0-or-later
#include "ArdourRunner.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment, which ArdourHome::environment copies as the base that the test
// folders then override.
extern char** environ;

namespace ardourtest
{
namespace
{
// The id written into the export preset and handed out by exportPreset, so a job can name the
// preset Ardour finds under config/ardour7/export.
constexpr const char* presetId = "3f1c2b7e-5d40-4a8f-9e61-7b2d0c9a4e15";
// gatherLv2Bundles skips any system bundle whose manifest mentions this URI, so no other copy of
// the plug-in is linked beside the build's.
constexpr const char* lv2Uri = KESTRAND_LV2_URI;

// The process group of the Ardour process running now, for the signal handler.
std::atomic<pid_t> runningGroup { 0 };

// Kills the whole process group of the running Ardour (a negative pid makes kill address a group),
// then restores the default action and raises the signal again, so the test process ends as that
// signal would have ended it.
extern "C" void stopRunningGroupAndDie (int signalNumber);
extern "C" void stopRunningGroupAndDie (int signalNumber)
{
    // Zero means no child is running; the value is atomic because the handler can interrupt
    // spawnAndWait at any point.
    if (const pid_t group = runningGroup.load(); group > 0)
        ::kill (-group, SIGKILL);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

// A test interrupted by ctest or by the user takes its Ardour process with it.
void stopChildrenOnSignals()
{
    // A function-local static is initialised once, so only the first call installs the handlers
    // and later calls do nothing.
    static const bool installed = []
    {
        for (int signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
            std::signal (signalNumber, stopRunningGroupAndDie);
        return true;
    }();
    (void) installed;
}

// Runs argv in a process group of its own with the given environment, output to `log`, and
// waits for it. Returns the exit status as waitpid reports it, or -1 if it could not start.
int spawnAndWait (const std::vector<std::string>& argv, const std::vector<std::string>& environment, const juce::File& log)
{
    stopChildrenOnSignals();

    // posix_spawnp takes null-terminated arrays of char pointers; the strings stay owned by argv
    // and environment, which outlive the call.
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back (const_cast<char*> (argument.c_str()));
    arguments.push_back (nullptr);

    std::vector<char*> variables;
    for (const auto& variable : environment)
        variables.push_back (const_cast<char*> (variable.c_str()));
    variables.push_back (nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init (&files);
    // Stdin reads /dev/null so the child never waits on the terminal, and stdout goes to the log,
    // truncated on each run.
    posix_spawn_file_actions_addopen (&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&files, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Stderr is made a copy of stdout, so both streams land in the one log.
    posix_spawn_file_actions_adddup2 (&files, 1, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    // With group 0 the child leads a new group whose id equals its pid, which is why the group can
    // be addressed as -pid here and in the signal handler.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, arguments[0], &files, &attributes, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy (&files);
    posix_spawnattr_destroy (&attributes);
    if (spawned != 0)
        return -1;

    // Published only once the child exists, so from now on an interrupting signal takes the
    // child's group down too.
    runningGroup.store (pid);
    int status = 0;
    // The wait is retried only when a signal interrupted it; any other waitpid failure ends the
    // loop with status still 0.
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    ::kill (-pid, SIGKILL); // anything the process left behind in its group
    runningGroup.store (0);
    return status;
}

// Turns a waitpid status into a shell-style code: the exit value, or 128 plus the signal number,
// so a child killed by SIGKILL (9) gives 137; a failed start gives -1.
int exitCodeOf (int status)
{
    if (status < 0)
        return -1;
    if (WIFEXITED (status))
        return WEXITSTATUS (status);
    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);
    return -1;
}

// Each non-empty line of the results file becomes one Fact holding its tab-separated fields in
// order; the first field is the kind the Outcome methods match on.
std::vector<Fact> readFacts (const juce::File& file)
{
    std::vector<Fact> facts;
    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
        if (line.isNotEmpty())
            facts.push_back (juce::StringArray::fromTokens (line, "\t", {}));
    return facts;
}

// Keeps the last count lines once trailing whitespace is dropped: 30 lines with a count of 25 lose
// their first 5.
juce::String lastLines (const juce::String& text, int count)
{
    auto lines = juce::StringArray::fromLines (text.trimEnd());
    if (lines.size() > count)
        lines.removeRange (0, lines.size() - count);
    return lines.joinIntoString ("\n");
}
} // namespace

Installation installation()
{
    return { juce::File (KESTRAND_ARDOUR_LUA),          juce::File (KESTRAND_ARDOUR_VST3_SCANNER), juce::File (KESTRAND_ARDOUR_SCRIPT),
             juce::File (KESTRAND_ARDOUR_CRASH_REPORT), juce::File (KESTRAND_LV2_BUNDLE),          juce::File (KESTRAND_VST3_BUNDLE) };
}

// A run counts as finished only when Ardour exited with 0 and the job's last fact is of kind done.
bool Outcome::finished() const
{
    return exitCode == 0 && ! results.empty() && results.back()[0] == "done";
}

// The second field of the first error fact, or an empty string when there is none.
juce::String Outcome::error() const
{
    for (const auto& fact : results)
        if (fact[0] == "error")
            return fact[1];
    return {};
}

std::vector<Fact> Outcome::facts (const juce::String& kind) const
{
    std::vector<Fact> found;
    for (const auto& fact : results)
        if (fact[0] == kind)
            found.push_back (fact);
    return found;
}

// timeout exits with 124 when it stopped the job and 137 (128 + SIGKILL) when its --kill-after had
// to kill it; both read as running out of time, and they are checked before any other signal.
juce::String Outcome::describe() const
{
    juce::String text;
    if (exitCode == 124 || exitCode == 128 + SIGKILL)
        text << "Ardour did not finish in time";
    else if (exitCode > 128)
        text << "Ardour died of signal " << (exitCode - 128) << " (" << ::strsignal (exitCode - 128) << ")";
    else if (error().isNotEmpty())
        text << "the job failed: " << error();
    else
        text << "Ardour exited with status " << exitCode;

    // Crash stacks are cut to their last 40 lines and the log to its last 25 lines.
    if (crashStack.isNotEmpty())
        text << "\ncrashing thread:\n" << lastLines (crashStack, 40);
    text << "\nlast output:\n" << lastLines (log, 25);
    return text;
}

// Only an abort or segmentation fault that left a crash report can be blamed on Ardour, and any
// frame from the plug-in's library rules that out.
bool isArdourOwnCrash (const Outcome& outcome)
{
    const int signalNumber = outcome.exitCode - 128;
    if ((signalNumber != SIGABRT && signalNumber != SIGSEGV) || outcome.crashStack.isEmpty())
        return false;

    // A frame in the plug-in's binary (libKestrand.so of the LV2, Kestrand.so of the VST3).
    if (outcome.crashStack.contains ("Kestrand.so"))
        return false;

    // A process thread whose tempo map Ardour has not fetched yet: Ardour dereferences the empty
    // map (Temporal::TempoMap::metric_at) before it calls the plug-in at all.
    if (signalNumber == SIGSEGV && outcome.crashStack.contains ("Temporal8TempoMap9metric_at"))
        return true;

    // Apart from the tempo-map case, a crash counts as Ardour's own only after the job reported
    // that the export started and the stack passes through an allocator function.
    bool exportStarted = false;
    for (const auto& fact : outcome.results)
        exportStarted = exportStarted || fact[0] == "export started";
    if (! exportStarted)
        return false;

    for (const char* allocator : { "(malloc+", "(free+", "(realloc+", "(calloc+", "(__libc_malloc+", "(__libc_free+", "(__libc_realloc+",
                                   "(__libc_calloc+", "(cfree+", "(_int_free+", "(_int_malloc+" })
        if (outcome.crashStack.contains (allocator))
            return true;
    return false;
}

// Backslashes are doubled first so that the escapes added for quotes and newlines are not doubled
// again: say "hi" becomes "say \"hi\"".
juce::String luaString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

// %.17g prints enough significant digits that Lua reads back the same double, e.g. 0.1 is written
// as 0.10000000000000001.
juce::String luaNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof text, "%.17g", value);
    return text;
}

const char* ArdourHome::exportPreset()
{
    return presetId;
}

// Each failing step stores its reason in setUp and returns, so only the first failure is reported
// and the later steps never run.
ArdourHome::ArdourHome (const Installation& toolsIn, const juce::File& rootIn) : tools (toolsIn), folder (rootIn)
{
    for (const auto& tool : { tools.lua, tools.scanner, tools.script, tools.crashReport })
        if (! tool.existsAsFile())
        {
            setUp = juce::Result::fail ("missing " + tool.getFullPathName());
            return;
        }
    if (! tools.lv2Bundle.getChildFile ("manifest.ttl").existsAsFile() || ! tools.vst3Bundle.isDirectory())
    {
        setUp = juce::Result::fail ("the plug-in bundles are not built: " + tools.lv2Bundle.getFullPathName() + ", "
                                    + tools.vst3Bundle.getFullPathName());
        return;
    }

    // The folder is wiped on every construction, so no configuration, cache or links from an
    // earlier run reach this one.
    folder.deleteRecursively();
    for (const char* sub : { "home", "config/ardour7/export", "cache", "data", "lv2" })
        if (const auto created = folder.getChildFile (sub).createDirectory(); created.failed())
        {
            setUp = created;
            return;
        }

    // Ardour's configuration: the build's VST3 folder, the Dummy backend shown. (LV2 bundles
    // are found through LV2_PATH, see gatherLv2Bundles.)
    const auto config = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ardour>\n  <Config>\n")
                        + "    <Option name=\"plugin-path-vst3\" value=\"" + tools.vst3Bundle.getParentDirectory().getFullPathName()
                        + "\"/>\n" + "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n" + "  </Config>\n</Ardour>\n";

    // Exports as 32-bit float WAV at the session rate (the format Ardour ships as
    // "BWAV 32float Export"), without normalising, dither or silence trimming.
    const auto preset = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + "<ExportPreset id=\"" + presetId
                        + "\" name=\"Kestrand test float\">\n" + "  <ExportFormat id=\"20b4ab09-6452-4cb3-bd66-b921cdbd2942\"/>\n"
                        + "  <ExportFilename>\n    <Folder relative=\"1\" path=\"export\"/>\n"
                        + "    <Field name=\"label\" enabled=\"0\"/>\n    <Field name=\"session\" enabled=\"0\"/>\n"
                        + "    <Field name=\"snapshot\" enabled=\"0\"/>\n    <Field name=\"timespan\" enabled=\"1\"/>\n"
                        + "    <Field name=\"revision\" enabled=\"0\"/>\n    <Field name=\"time\" enabled=\"0\" value=\"T_None\"/>\n"
                        + "    <Field name=\"date\" enabled=\"0\" value=\"D_None\"/>\n  </ExportFilename>\n</ExportPreset>\n";

    if (! folder.getChildFile ("config/ardour7/config").replaceWithText (config)
        || ! folder.getChildFile ("config/ardour7/export/kestrand-test.preset").replaceWithText (preset))
    {
        setUp = juce::Result::fail ("could not write Ardour's configuration under " + folder.getFullPathName());
        return;
    }

    // The VST3 scan runs only once the LV2 links are in place.
    setUp = gatherLv2Bundles();
    if (setUp.wasOk())
        setUp = scanVst3();
}

juce::Result ArdourHome::gatherLv2Bundles()
{
    // Ardour finds LV2 bundles through LV2_PATH, which names one folder of links: the build's
    // bundle, and the system's bundles except any other copy of Kestrand (core.lv2 among them,
    // which defines the plug-in classes: without it Ardour files every LV2 under "Plugin").
    const auto lv2 = folder.getChildFile ("lv2");
    // The build's bundle is linked first, overwriting any existing link, so a system bundle of the
    // same name is never linked in its place.
    if (! tools.lv2Bundle.createSymbolicLink (lv2.getChildFile (tools.lv2Bundle.getFileName()), true))
        return juce::Result::fail ("could not link the LV2 bundle into " + lv2.getFullPathName());

    // A system bundle is linked only if no link of its name exists yet and its manifest does not
    // mention the plug-in's URI.
    for (const char* system : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib/x86_64-linux-gnu/lv2" })
        for (const auto& bundle : juce::File (system).findChildFiles (juce::File::findDirectories, false, "*.lv2"))
        {
            const auto link = lv2.getChildFile (bundle.getFileName());
            if (! link.exists() && ! bundle.getChildFile ("manifest.ttl").loadFileAsString().contains (lv2Uri))
                bundle.createSymbolicLink (link, false);
        }
    return juce::Result::ok();
}

// Starts from the caller's environment, keyed by name so later assignments replace earlier ones,
// then points home, the XDG folders and LV2_PATH into the test folder, pins the locale to C.UTF-8
// and drops LD_PRELOAD and VST3_PATH, so that run and scanVst3 add only their own.
std::vector<std::string> ArdourHome::environment() const
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        if (const auto equals = text.find ('='); equals != std::string::npos)
            variables[text.substr (0, equals)] = text.substr (equals + 1);
    }

    const auto path = [this] (const char* sub) { return folder.getChildFile (sub).getFullPathName().toStdString(); };
    variables["HOME"] = path ("home");
    variables["XDG_CONFIG_HOME"] = path ("config");
    variables["XDG_CACHE_HOME"] = path ("cache");
    variables["XDG_DATA_HOME"] = path ("data");
    variables["LV2_PATH"] = path ("lv2");
    variables["LANG"] = "C.UTF-8";
    variables.erase ("LC_ALL");
    variables.erase ("LANGUAGE");
    variables.erase ("LD_PRELOAD");
    variables.erase ("VST3_PATH");

    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back (name + "=" + value);
    return result;
}

juce::Result ArdourHome::scanVst3()
{
    // Ardour reads VST3 bundles through descriptions its scanner writes into the cache.
    auto environment = this->environment();
    // The scanner's own folder goes on the library search path so libraries beside it are found.
    environment.push_back ("LD_LIBRARY_PATH=" + tools.scanner.getParentDirectory().getFullPathName().toStdString());
    const auto log = folder.getChildFile ("vst3-scan.log");
    // timeout stops the scan after 60 seconds and kills it 5 seconds later if it still runs;
    // success needs both a zero exit and at least one .v3i description in the cache.
    const auto status = spawnAndWait ({ "timeout", "--kill-after=5", "60", tools.scanner.getFullPathName().toStdString(),
                                        tools.vst3Bundle.getFullPathName().toStdString() },
                                      environment, log);
    const auto cache = folder.getChildFile ("cache/ardour7/vst");
    if (exitCodeOf (status) != 0 || cache.findChildFiles (juce::File::findFiles, false, "*.v3i").isEmpty())
        return juce::Result::fail ("Ardour's VST3 scanner did not describe " + tools.vst3Bundle.getFullPathName() + ":\n"
                                   + lastLines (log.loadFileAsString(), 20));
    return juce::Result::ok();
}

Outcome ArdourHome::run (const juce::String& name, const juce::String& jobTable, const juce::File& results, int seconds) const
{
    // Every file of a run is named after name, and the old results and crash report are deleted
    // first, so nothing stale from an earlier run is read back.
    const auto job = folder.getChildFile (name + ".job.lua");
    const auto log = folder.getChildFile (name + ".log");
    const auto crash = folder.getChildFile (name + ".crash");
    results.deleteFile();
    crash.deleteFile();
    job.replaceWithText (jobTable);

    auto environment = this->environment();
    // The preloaded crash-report library is told through its variable which file to write, and
    // that file is read back as Outcome::crashStack.
    environment.push_back ("LD_PRELOAD=" + tools.crashReport.getFullPathName().toStdString());
    environment.push_back ("KESTRAND_CRASH_REPORT=" + crash.getFullPathName().toStdString());

    const auto started = std::chrono::steady_clock::now();
    const auto status = spawnAndWait ({ "timeout", "--kill-after=5", std::to_string (seconds), tools.lua.getFullPathName().toStdString(),
                                        tools.script.getFullPathName().toStdString(), job.getFullPathName().toStdString() },
                                      environment, log);

    Outcome outcome;
    outcome.exitCode = exitCodeOf (status);
    // The time is measured around the whole spawn, so a run stopped by timeout reports about the
    // seconds it was given plus the grace period.
    outcome.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    outcome.log = log.loadFileAsString();
    outcome.results = readFacts (results);
    outcome.crashStack = crash.loadFileAsString();
    return outcome;
}

} // namespace ardourtest
