// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderOptions.h"

#include "parameters/FactorySounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestrand::render
{
namespace
{
// Applies one option's value to the options; returns an error line, or nothing when it fits.
using Handler = std::string (*) (RenderOptions&, const std::string& value);

// One option: its name, its value as the usage shows it, its description and its handler.
struct OptionRow
{
    // The exact spelling matched against an argument, or against its part before '=' in the
    // "--tail=3" form.
    std::string name;
    // Shown after the name in the usage text and in the "needs a value" error.
    std::string valueName;
    std::string description;
    // Returns an empty string when the value is accepted; any other text is the whole error line
    // and ends the parse.
    Handler apply;
};

// Any argument equal to one of these wins over every other argument and every error, even where it
// stands as another option's value, as in "--tail -h".
constexpr const char* helpNames[] { "--help", "-h" };
// Honoured only as the sole argument; anywhere else it reaches findOption, which does not know it,
// and is refused as an unknown option.
constexpr const char* listPresetsName = "--list-presets";

// A refused setting is not stored; accepted ones are appended, so repeated --set values keep their
// command-line order.
std::string applySet (RenderOptions& options, const std::string& value)
{
    arguments::ParameterSetting setting;
    auto refusal = arguments::readSetting (value, setting);
    if (refusal.empty())
        options.settings.push_back (setting);
    return refusal;
}

std::string applyTail (RenderOptions& options, const std::string& value)
{
    double seconds = 0.0;
    // Both ends are inclusive: "--tail 0" and "--tail 60" are taken, while "-1", "61" and text
    // readNumber refuses all give the same error.
    if (! arguments::readNumber (value, seconds) || seconds < 0.0 || seconds > optionLimits::maxTailSeconds)
        return "--tail " + value + ": the tail must be a number of seconds from 0 to " + arguments::number (optionLimits::maxTailSeconds);

    options.tailSeconds = seconds;
    return {};
}

std::string applyBlock (RenderOptions& options, const std::string& value)
{
    // Only plain digits, at most six, reach atoi, so the value always fits an int and signs,
    // spaces, decimals and "1e3" are refused. "065536" still passes, as 65536.
    const bool digitsOnly = ! value.empty() && value.size() <= 6
                            && std::all_of (value.begin(), value.end(), [] (unsigned char c) { return std::isdigit (c) != 0; });
    // A refused text becomes 0, which the range check below turns into the error, as does "0"
    // itself.
    const int size = digitsOnly ? std::atoi (value.c_str()) : 0;
    if (size < 1 || size > optionLimits::maxBlockSize)
        return "--block " + value + ": the block size must be a whole number from 1 to " + arguments::number (optionLimits::maxBlockSize);

    options.blockSize = size;
    return {};
}

std::string applyFormat (RenderOptions& options, const std::string& value)
{
    // Only these exact spellings are taken; "Float" or "32" are refused.
    if (value == "24")
        options.format = SampleFormat::int24;
    else if (value == "float")
        options.format = SampleFormat::float32;
    else
        return "--format " + value + ": the format must be 24 or float";
    return {};
}

// A factory sound by name (letter case ignored) or by its index.
std::string applyPreset (RenderOptions& options, const std::string& value)
{
    // findPreset gives a negative index when nothing matches; the value stored here on failure is
    // never used, because the parse stops on the error.
    options.presetIndex = arguments::findPreset (value);
    if (options.presetIndex >= 0)
        return {};
    return "--preset " + value + ": no such factory sound; --list-presets shows the names and indices 0 to "
           + std::to_string (presets.size() - 1);
}

std::string applyPresetFile (RenderOptions& options, const std::string& value)
{
    // Reachable through "--preset-file=" or an empty next argument.
    if (value.empty())
        return "--preset-file: empty file name";
    options.presetFile = value;
    return {};
}

std::string applyDemo (RenderOptions& options, const std::string& value)
{
    // The output comes with the option itself, so checkFiles then expects no positional arguments
    // at all.
    options.command = Command::demo;
    options.output = value;
    return {};
}

const std::vector<OptionRow>& optionTable()
{
    // Built once on first use; the order of the rows is the order of the usage text, and the
    // limits in the descriptions come from optionLimits, as the handlers' checks do.
    static const std::vector<OptionRow> table {
        { "--set", "ID=VALUE", "set a parameter to a plain value; repeatable (parameters below)", applySet },
        { "--tail", "SECONDS",
          "silence appended after the input, 0 to " + arguments::number (optionLimits::maxTailSeconds) + " (default "
              + arguments::number (optionLimits::defaultTailSeconds) + ")",
          applyTail },
        { "--block", "N",
          "block size in samples, 1 to " + arguments::number (optionLimits::maxBlockSize) + " (default "
              + arguments::number (optionLimits::defaultBlockSize) + ")",
          applyBlock },
        { "--format", "24|float", "output samples: 24-bit integer (default) or 32-bit float", applyFormat },
        { "--demo", "OUT", "render the built-in ten-second piano phrase instead of a file", applyDemo },
        { "--preset", "NAME", "start from a factory sound, by name or index (see --list-presets)", applyPreset },
        { "--preset-file", "FILE", "start from a .kestrand preset file", applyPresetFile },
    };
    return table;
}

const OptionRow* findOption (const std::string& name)
{
    // A linear search for an exact, case-sensitive match.
    for (const auto& row : optionTable())
        if (row.name == name)
            return &row;
    return nullptr;
}

bool hasWavExtension (const std::string& path)
{
    // Only the path's letters are lowered, against this lower-case literal: "out.WAV" passes,
    // while "x.wav.txt" and any path under four characters do not.
    constexpr std::string_view extension = ".wav";
    if (path.size() < extension.size())
        return false;
    // Compares the last four characters of the path with the extension.
    return std::equal (extension.begin(), extension.end(), path.end() - static_cast<std::ptrdiff_t> (extension.size()),
                       [] (char a, char b) { return a == std::tolower (static_cast<unsigned char> (b)); });
}

std::string checkFiles (RenderOptions& options, const std::vector<std::string>& files)
{
    // Checked before the file counts, so this error is reported even when files are also missing.
    if (options.presetIndex >= 0 && ! options.presetFile.empty())
        return "--preset and --preset-file both choose the starting sound; give only one";

    // For --demo, applyDemo has already set the output, so any positional argument is one too
    // many.
    if (options.command == Command::demo)
    {
        if (! files.empty())
            return "unexpected argument '" + files.front() + "': --demo takes only the output file";
    }
    else if (files.size() < 2)
    {
        // A render needs exactly two positionals, input then output.
        return files.empty() ? "missing the input and output files (try --help)" : "missing the output file (try --help)";
    }
    else if (files.size() > 2)
    {
        return "unexpected argument '" + files[2] + "': expected IN OUT (try --help)";
    }
    else
    {
        // The first positional is the input and the second the output, wherever the options stand
        // between them.
        options.input = files[0];
        options.output = files[1];
    }

    // Catches names that are empty yet still count as positionals, such as "" or the value of
    // "--demo=".
    if (options.output.empty() || (options.command == Command::render && options.input.empty()))
        return "empty file name";
    // Only the output is held to WAV; the input's format is left to the file reader.
    if (! hasWavExtension (options.output))
        return options.output + ": the output is written as WAV; give it a .wav name";
    return {};
}
} // namespace

ParsedOptions parseOptions (const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    auto& options = parsed.options;

    for (const auto& argument : arguments)
    {
        // The help scan runs before anything else, so "-h" anywhere gives help even beside unknown
        // options.
        if (std::find (std::begin (helpNames), std::end (helpNames), argument) != std::end (helpNames))
        {
            options.command = Command::help;
            return parsed;
        }
    }

    // --list-presets is honoured only when it stands alone.
    if (arguments.size() == 1 && arguments.front() == listPresetsName)
    {
        options.command = Command::listPresets;
        return parsed;
    }

    std::vector<std::string> files;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // An argument counts as a file name when it is shorter than two characters or lacks a
        // leading '-'; a lone "-" is therefore a file name.
        if (argument.size() < 2 || argument.front() != '-')
        {
            files.push_back (argument);
            continue;
        }

        // Both "--tail 3" and "--tail=3".
        const auto equals = argument.find ('=');
        // With no '=', substr takes the whole argument, because equals is npos.
        const auto name = argument.substr (0, equals);
        const auto* option = findOption (name);
        if (option == nullptr)
        {
            parsed.error = "unknown option " + name + " (try --help)";
            return parsed;
        }

        std::string value;
        // After '=' the value may be empty. Otherwise the next argument is taken even when it
        // starts with '-', so "--tail -1" reaches applyTail and fails its range check.
        if (equals != std::string::npos)
            value = argument.substr (equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
        {
            parsed.error = name + " needs a value: " + name + " " + option->valueName;
            return parsed;
        }

        // The first refusal stops the parse; options after it are not applied.
        parsed.error = option->apply (options, value);
        if (! parsed.ok())
            return parsed;
    }

    // File rules are checked only once every option has parsed.
    parsed.error = checkFiles (options, files);
    return parsed;
}

std::string usageText()
{
    std::string text = "usage: kestrand-render IN OUT [options]\n"
                       "       kestrand-render --demo OUT [options]\n"
                       "       kestrand-render --list-presets\n"
                       "\n"
                       "Runs a mono or stereo WAV or AIFF file through the Kestrand reverb, block by block as a\n"
                       "host would, and writes a WAV file of the same width and sample rate.\n"
                       "\n"
                       "options:\n";

    // snprintf cuts any longer line to 159 characters instead of overrunning the buffer.
    char line[160];
    for (const auto& row : optionTable())
    {
        // Name and value are padded together to 20 columns so the descriptions line up.
        std::snprintf (line, sizeof (line), "  %-20s %s\n", (row.name + " " + row.valueName).c_str(), row.description.c_str());
        text += line;
    }
    // These two options have no table rows, so their usage lines are added by hand.
    std::snprintf (line, sizeof (line), "  %-20s %s\n", listPresetsName, "list the factory sounds and stop");
    text += line;
    std::snprintf (line, sizeof (line), "  %-20s %s\n", "--help", "show this text");
    text += line;

    text += "\nparameters (plain values; numbers are rounded to the parameter's step):\n";
    for (const auto& parameter : parameterTable)
    {
        // Each row shows the parameter's id, its range and its default, all drawn from
        // parameterTable.
        std::snprintf (line, sizeof (line), "  %-20s %s, default %s\n", parameter.id, arguments::rangeText (parameter).c_str(),
                       arguments::number (parameter.defaultValue).c_str());
        text += line;
    }
    return text;
}

std::string presetListText()
{
    std::string text;
    char line[80];
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        // %2zu right-aligns the index to two columns: " 3  Name".
        std::snprintf (line, sizeof (line), "%2zu  %s\n", i, presets[i].name);
        text += line;
    }
    return text;
}

} // namespace kestrand::render
