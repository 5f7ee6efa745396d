// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of kestrand-snapshot, parsed into a plain record, so that every refusal can
// be tested without building an editor or touching a file.

#include "common/SoundArguments.h"

#include <string>
#include <vector>

namespace kestrand::snapshot
{

using arguments::ParameterSetting;

// What one command line asks for. They are applied in this order: bank, factory sound or
// preset file, then the --set values in command-line order; then the audio is played, if any.
struct SnapshotOptions
{
    bool help = false;
    std::string output;     // the PNG file
    int bank = 0;           // 0 = a, 1 = b
    int presetIndex = -1;   // factory sound, or -1
    std::string presetFile; // .kestrand file, or empty
    std::vector<ParameterSetting> settings;
    std::string play;        // audio to play with the editor open: "demo", a WAV or AIFF file, or empty
    double atSeconds = -1.0; // the moment of the picture in the played audio; negative: its end
};

// Limits of --at: long enough for any phrase and its ring-out, short enough to stay quick.
constexpr double maxAtSeconds = 600.0;

// The value of --play that names the built-in demo phrase instead of a file.
constexpr const char* demoPlay = "demo";

// The parser's answer: the options, or one line saying what is wrong with the command.
struct ParsedOptions
{
    SnapshotOptions options;
    std::string error;

    bool ok() const noexcept { return error.empty(); }
};

// Parses the arguments after the program name.
ParsedOptions parseOptions (const std::vector<std::string>& arguments);

// The text printed by --help.
std::string usageText();

} // namespace kestrand::snapshot
