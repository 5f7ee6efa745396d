// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every word of the editor in one place: button captions, tooltips, what a screen reader calls
// each control, the texts painted around the controls, the words of the activity display and
// the preset dialogs' titles and feedback. Where each text sits is the layout's business.

#include "editor/Controls.h"

#include <array>

// The maker line carries the plug-in's version as the build defines it for every plug-in
// target, so the footer and the picture tool's preview show the same number.
#ifndef JucePlugin_VersionString
#error "the plug-in's version string is defined by the build"
#endif

namespace kestrand::words
{

using layout::Control;
using layout::Row;

// The text each button and the label shows when the editor opens. The copy button is relabelled
// by every refresh (copyCaptions).
inline constexpr std::array<Row<const char*>, 10> captions { {
    { Control::previousButton, "<" },
    { Control::nextButton, ">" },
    { Control::bypassButton, "BYPASS" },
    { Control::sensitivityLabel, "sensitivity" },
    { Control::saveButton, "save" },
    { Control::openButton, "open" },
    { Control::bankAButton, "a" },
    { Control::bankBButton, "b" },
    { Control::copyButton, "a > b" },
    { Control::mixLockButton, "lock mix" },
} };

// Each large knob's own tooltip; knobTooltipTail follows each of them.
inline constexpr std::array<Row<const char*>, 5> knobTooltips { {
    { Control::breathingKnob, "How strongly reverb retreats while you play. Zero gives ordinary reverb; high values leave "
                              "more space around the notes." },
    { Control::spaceKnob, "Reverb decay from compact to expansive. Changes are smoothed without jumping delay positions." },
    { Control::bloomKnob, "How gently ambience returns after playing. Longer times give slower blooms. This is a "
                          "response time, not a tempo division." },
    { Control::warmthKnob, "Darkens the reverb reflections. The original dry sound is not filtered." },
    { Control::mixKnob, "Dry / wet blend. 0% is dry; 100% is wet for a send/return. Breathing changes the wet level only." },
} };

inline constexpr const char* knobTooltipTail = " Hold Shift before dragging for 10x finer adjustment; double-click to reset.";

// The complete tooltips of the other controls (the label has none).
inline constexpr std::array<Row<const char*>, 12> tooltips { {
    { Control::sensitivityKnob, "Hold Shift before dragging for fine adjustment. Detector threshold: more negative values "
                                "respond to quieter playing. Start at -30 dB. Does not change input gain." },
    { Control::outputKnob, "Shared output trim, -24 to +6 dB. Factory presets and A/B retain it; user preset files "
                           "include it. Hold Shift before dragging for fine adjustment. Bypass returns to unity gain." },
    { Control::presetBox, "Choose a starting sound. Replaces this bank's sound; Mix is retained when locked. Tails "
                          "continue smoothly." },
    { Control::bypassButton, "Return smoothly to unprocessed input. Reverb continues in the background." },
    { Control::previousButton, "Previous factory sound. Locked Mix is retained." },
    { Control::nextButton, "Next factory sound. Locked Mix is retained." },
    { Control::saveButton, "Save this bank and the shared output trim as a .kestrand preset." },
    { Control::openButton, "Open a .kestrand preset into this bank. Mix is retained when locked." },
    { Control::bankAButton, "Compare bank A. Parameters change smoothly through one continuing reverb tail." },
    { Control::bankBButton, "Compare bank B. Edits in A are retained." },
    { Control::copyButton, "Overwrite the other bank with this bank's settings." },
    { Control::mixLockButton, "Keep Mix when browsing factory presets or opening user presets. A/B still recalls each "
                              "bank's Mix. DAW automation can still change it." },
} };

// What a screen reader calls each control. The label reads its own text; the copy button's
// title follows the selected bank (copyTitles).
inline constexpr std::array<Row<const char*>, 16> accessibleTitles { {
    { Control::presetBox, "factory sound" },
    { Control::previousButton, "previous factory sound" },
    { Control::nextButton, "next factory sound" },
    { Control::bypassButton, "bypass" },
    { Control::breathingKnob, "breathing room" },
    { Control::spaceKnob, "space" },
    { Control::bloomKnob, "bloom" },
    { Control::warmthKnob, "warmth" },
    { Control::mixKnob, "mix" },
    { Control::sensitivityKnob, "sensitivity" },
    { Control::saveButton, "save preset" },
    { Control::openButton, "open preset" },
    { Control::bankAButton, "bank a" },
    { Control::bankBButton, "bank b" },
    { Control::mixLockButton, "lock mix" },
    { Control::outputKnob, "output trim" },
} };

// Per selected bank (0 = a, 1 = b): the copy button's text and title, and the letter of the
// bank that receives a copy.
inline constexpr std::array<const char*, 2> copyCaptions { "copy a > b", "copy b > a" };
inline constexpr std::array<const char*, 2> copyTitles { "copy bank a to bank b", "copy bank b to bank a" };
inline constexpr std::array<const char*, 2> copyTargets { "b", "a" };
inline constexpr const char* copiedMessage = "copied to bank ";

// The sound list's text when no factory sound matches the live values.
inline constexpr const char* noSoundSelected = "custom settings";

// The texts painted around the controls.
namespace painted
{
inline constexpr const char* title = "kestrand";
inline constexpr const char* tagline = "makes space around your playing";
inline constexpr const char* presetHeading = "preset";
inline constexpr const char* claim = "natural reverb";
inline constexpr const char* claimSecondLine = "for a more human sound";

inline constexpr const char* inputMeter = "input";
inline constexpr const char* reverbMeter = "reverb";
inline constexpr const char* leftHalf = "plays less\nspace grows";
inline constexpr const char* rightHalf = "you play\nspace ducks";

inline constexpr const char* space = "space";
inline constexpr const char* bloom = "bloom";
inline constexpr const char* warmth = "warmth";
inline constexpr const char* mix = "mix";
inline constexpr const char* breathing = "breathing room";
inline constexpr const char* breathingStages = "duck   /   respond   /   bloom";
inline constexpr const char* sensitivityHint = "Detects your playing.\nLower dB = more sensitive.";
inline constexpr const char* output = "output trim";
inline constexpr const char* outputHint = "shared across a / b";

// The status line: the status word, the separator, the percentage and the suffix.
inline constexpr const char* statusSeparator = "  /  ";
inline constexpr const char* openSuffix = "% open";

// The maker and the version, at the left of the footer.
inline constexpr const char* maker = "BRINDLEWICK AUDIO  /  " JucePlugin_VersionString;
} // namespace painted

// The status line's word: what the breathing is doing, or why it is not heard.
namespace statusWords
{
inline constexpr const char* retreating = "retreating";
inline constexpr const char* blooming = "blooming";
inline constexpr const char* open = "open";
inline constexpr const char* heldBack = "held back";
inline constexpr const char* bypassed = "bypassed";
inline constexpr const char* dryOnly = "dry only";
}

// The footer's banner.
namespace banners
{
inline constexpr const char* bypassed = "BYPASSED - ORIGINAL AUDIO";
inline constexpr const char* dryOnly = "DRY ONLY - RAISE MIX";
inline constexpr const char* ordinaryReverb = "ORDINARY REVERB";
inline constexpr const char* listening = "LISTENING TO YOUR PLAYING";
inline constexpr const char* roomToBreathe = "ROOM TO BREATHE";
}

// The footer's right-hand notice: the output warning, or the latency note in its place.
namespace warnings
{
inline constexpr const char* lowerOutputTrim = "LOWER OUTPUT TRIM";
inline constexpr const char* zeroLatency = "ZERO ADDED LATENCY";
}

// The zoom menu that a right-click on the window's background opens: its heading, and the text
// after each step's percentage ("150 %").
namespace zoomMenu
{
inline constexpr const char* heading = "zoom";
inline constexpr const char* percentSuffix = " %";
} // namespace zoomMenu

// The preset file dialogs of the "save" and "open" buttons, and the feedback they leave.
namespace dialog
{
inline constexpr const char* presetFolderName = "Kestrand Presets"; // in the user's documents folder
inline constexpr const char* saveTitle = "Save Kestrand preset";
inline constexpr const char* openTitle = "Open Kestrand preset";
inline constexpr const char* proposedFileName = "My room.kestrand";
inline constexpr const char* filePattern = "*.kestrand";
inline constexpr const char* extension = "kestrand";
inline constexpr const char* savedPrefix = "saved: ";
inline constexpr const char* openedPrefix = "opened: ";
inline constexpr const char* wrongExtension = "use a .kestrand filename";
} // namespace dialog

} // namespace kestrand::words
