// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Ardour test does with one of the build's bundles, and everything it observed.
//
// A base session is made once: a stereo track "Take" recorded from the Dummy backend, whose
// recorded files are then replaced by the timeline of takes (Ardour's Lua tools cannot import
// audio). Then, for the bundle, each step below is one ardour7-lua process, started on a fresh
// copy of the session the step before it saved:
//
//   first        insert Kestrand, show its controls, save "inserted"; set every parameter
//                but Bypass off its default, show them again, save "set"; export the demo
//                take twice ("demo-1", "demo-2")
//   takes        open "set"; export the hard-left and hard-right takes
//   own bypass   open "set"; Kestrand's Bypass on, export; off, export
//   host bypass  open "set"; Ardour's bypass of the insert on, export; off, export
//   deactivated  open "set"; the insert deactivated, export; activated, export
//   reload       open "set"; show the controls, save "reloaded"; export the demo take
//
// and for the LV2, whose controls are its ports:
//
//   automation   open "set"; an automation lane holding the mix at automatedMix(), played;
//                export the demo take ("automated")
//   old session  open the base session with the insert and plug-in state that Ardour 7 saved
//                with the earlier LV2 (JUCE's client, 0.3.4, a fixture); show the controls,
//                save "reopened-old"; export the demo take ("old")
//
// Every export is one range of the timeline: its take with the silence before and after it.

#include "SavedState.h"
#include "Takes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <string>
#include <vector>

namespace ardourtest
{

struct Scenario
{
    std::string format;   // "LV2" or "VST3"
    juce::String failure; // why Ardour could not carry out the steps, if it could not
    int blockSize = 0;    // Ardour's engine block, which exports run in
    std::string category; // the plug-in category Ardour files the bundle under

    std::map<std::string, juce::AudioBuffer<float>> exports; // by export name
    std::map<std::string, Values> shown;                     // moment -> parameter id -> control value
    std::map<std::string, SavedState> states;                // snapshot -> the plug-in's saved state
    juce::StringArray notes;                                 // retries and timings, for the log
};

// Plain values by parameter id.
using Settings = std::vector<std::pair<std::string, float>>;

// The settings the test gives Kestrand through Ardour's controls (Bypass stays off): every
// other parameter away from its default, on its step grid.
const Settings& testSettings();

// The mix the automation lane holds, and testSettings() with it.
float automatedMix();
Settings automatedSettings();

// The plug-in's state in the earlier LV2's session (the fixture), and its parameters.
const SavedState& oldSessionState();
Settings oldSessionSettings();

// The export names of the takes they play.
const std::map<std::string, std::string>& exportTakes();

// The take timeline shared by every bundle.
const Timeline& timeline();

// Runs (once per process and bundle) and returns the scenario of "LV2" or "VST3".
const Scenario& scenarioFor (const std::string& format);

// kestrand-render's output for a take with `settings`, in blocks of `blockSize`.
const juce::AudioBuffer<float>& renderedTake (const std::string& take, int blockSize, const Settings& settings = testSettings());

} // namespace ardourtest
