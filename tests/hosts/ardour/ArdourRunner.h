// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs Debian's Ardour 7 headless (ardour7-lua with the Dummy backend) on jobs for
// session.lua, in a home of its own: Ardour's configuration, caches and export preset live
// in a scratch folder, and it sees only the build's own bundles. Every process it starts runs
// in a process group of its own under `timeout`, is stopped on every way out of the test, and
// stops by itself after a while should the test be killed.

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace ardourtest
{

// Where the tools and the build's bundles are (all fixed by the build).
struct Installation
{
    juce::File lua;         // ardour7-lua
    juce::File scanner;     // ardour-vst3-scanner
    juce::File script;      // session.lua
    juce::File crashReport; // the preloaded crash reporter
    juce::File lv2Bundle;
    juce::File vst3Bundle;
};

Installation installation();

// One line of a results file: its tab-separated fields.
using Fact = juce::StringArray;

// How one process ended.
struct Outcome
{
    int exitCode = -1; // as `timeout` reports it: 124 for a timeout, 128 + n for signal n
    double seconds = 0.0;
    juce::String log;          // everything the process printed
    std::vector<Fact> results; // the job's results file
    juce::String crashStack;   // the crashing thread's stack, if it died of a signal

    bool finished() const;      // the job ran to its end and the process exited normally
    juce::String error() const; // the job's own error line, if it wrote one
    juce::String describe() const;

    // The facts whose first field is `kind`.
    std::vector<Fact> facts (const juce::String& kind) const;
};

// True when the process died of one of Ardour 7.3's own headless crashes, with no frame of the
// plug-in's binary on the stack: its heap corruption around exports (seen with no plug-in in
// the session at all: an abort or segfault inside the C library's allocator, in a process that
// had started an export), or a process thread reading the tempo map before Ardour fetched it
// for that thread (a segfault in Temporal::TempoMap::metric_at, before the plug-in is called).
bool isArdourOwnCrash (const Outcome& outcome);

// A scratch home for Ardour with the build's bundles, ready to run jobs.
class ArdourHome
{
public:
    // Creates (afresh) the scratch folders under `root`, writes Ardour's configuration and the
    // export preset, and lets Ardour's scanner describe the VST3 bundle.
    ArdourHome (const Installation& tools, const juce::File& root);

    juce::Result ready() const { return setUp; }
    const juce::File& root() const { return folder; }

    // Runs one job (a Lua table, see session.lua) and waits for it, at most `seconds`.
    Outcome run (const juce::String& name, const juce::String& jobTable, const juce::File& results, int seconds) const;

    static const char* exportPreset();

private:
    std::vector<std::string> environment() const;
    juce::Result gatherLv2Bundles();
    juce::Result scanVst3();

    Installation tools;
    juce::File folder;
    juce::Result setUp = juce::Result::ok();
};

// Lua literals for job tables.
juce::String luaString (const juce::String& text);
juce::String luaNumber (double value);

} // namespace ardourtest
