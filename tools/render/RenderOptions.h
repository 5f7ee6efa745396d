// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line of kestrand-render, parsed into a plain record. Parsing is separate from
// rendering so that every refusal can be tested without touching a file.

#include "common/AudioFileIo.h"
#include "common/SoundArguments.h"

#include <string>
#include <vector>

namespace kestrand::render
{

enum class Command
{
    render,      // IN OUT: a sound file through the processor
    demo,        // --demo OUT: the built-in phrase through the processor
    listPresets, // --list-presets: print the factory sounds and stop
    help         // --help: print the usage and stop
};

using arguments::ParameterSetting;
using tools::SampleFormat;

// Limits and defaults of the numeric options, in one place for the parser and the usage text.
namespace optionLimits
{
constexpr double defaultTailSeconds = 2.0;
constexpr double maxTailSeconds = 60.0;
constexpr int defaultBlockSize = 512;
constexpr int maxBlockSize = 65536;
}

// What one command line asks for.
struct RenderOptions
{
    Command command = Command::render;
    std::string input; // empty for the demo
    std::string output;
    int presetIndex = -1;                   // a factory sound to start from, or -1
    std::string presetFile;                 // a .kestrand file to start from, or empty
    std::vector<ParameterSetting> settings; // applied after the sound, in command-line order
    double tailSeconds = optionLimits::defaultTailSeconds;
    int blockSize = optionLimits::defaultBlockSize;
    SampleFormat format = SampleFormat::int24;
};

// The parser's answer: the options, or one line saying what is wrong with the command.
struct ParsedOptions
{
    RenderOptions options;
    std::string error;

    bool ok() const noexcept { return error.empty(); }
};

// Parses the arguments after the program name.
ParsedOptions parseOptions (const std::vector<std::string>& arguments);

// The text printed by --help, with the parameter list drawn from the parameter table.
std::string usageText();

// The text printed by --list-presets: each factory sound's index and name.
std::string presetListText();

} // namespace kestrand::render
