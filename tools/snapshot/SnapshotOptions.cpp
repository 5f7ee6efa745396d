// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshot/SnapshotOptions.h"

#include "parameters/FactorySounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestrand::snapshot
{
namespace
{
// Casting through unsigned char keeps std::tolower defined for bytes above 127.
std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

bool endsWith (const std::string& text, const std::string& ending)
{
    // A case-sensitive comparison, so callers lower the text first.
    return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}

// Refused settings are not stored; accepted ones keep their order for applyOptions.
std::string applySet (SnapshotOptions& options, const std::string& value)
{
    arguments::ParameterSetting setting;
    auto refusal = arguments::readSetting (value, setting);
    if (refusal.empty())
        options.settings.push_back (setting);
    return refusal;
}

std::string applyPreset (SnapshotOptions& options, const std::string& value)
{
    // A negative result from findPreset means no sound matched the name or index.
    options.presetIndex = arguments::findPreset (value);
    if (options.presetIndex >= 0)
        return {};
    return "--preset " + value + ": no factory sound of that name (see --help)";
}

std::string applyBank (SnapshotOptions& options, const std::string& value)
{
    // Only the lower-case letters are taken; "A" is refused.
    if (value != "a" && value != "b")
        return "--bank " + value + ": the bank is a or b";

    // Bank a maps to 0 and bank b to 1, the numbers that applyOptions passes to selectBank.
    options.bank = value == "a" ? 0 : 1;
    return {};
}

std::string applyPresetFile (SnapshotOptions& options, const std::string& value)
{
    if (value.empty())
        return "--preset-file: empty file name";

    options.presetFile = value;
    return {};
}

std::string applyPlay (SnapshotOptions& options, const std::string& value)
{
    if (value.empty())
        return "--play: empty file name";

    // Not opened here: "demo" and file names are told apart and checked only when openPlayInput
    // runs.
    options.play = value;
    return {};
}

std::string applyAt (SnapshotOptions& options, const std::string& value)
{
    double seconds = 0.0;
    // The range 0 to 600 is inclusive; negatives are refused, which keeps -1 free to mean that
    // --at was not given.
    if (! arguments::readNumber (value, seconds) || seconds < 0.0 || seconds > maxAtSeconds)
        return "--at " + value + ": expected seconds from 0 to " + arguments::number (maxAtSeconds);

    options.atSeconds = seconds;
    return {};
}

using Handler = std::string (*) (SnapshotOptions&, const std::string&);

// One option: its name, its value as the usage shows it, its description and its handler.
struct OptionRow
{
    // Plain character pointers let the table below be constexpr.
    const char* name;
    const char* valueName;
    const char* description;
    Handler apply;
};

// The row order is also the order of the usage text.
constexpr OptionRow optionTable[] {
    { "--bank", "a|b", "select comparison bank a (default) or b first", applyBank },
    { "--preset", "NAME", "load a factory sound by name (any letter case) or index", applyPreset },
    { "--preset-file", "FILE", "open a .kestrand preset file", applyPresetFile },
    { "--set", "ID=VALUE", "set a parameter to a plain value; repeatable, applied last", applySet },
    { "--play", "FILE|demo", "play a WAV or AIFF file (or the demo phrase) with the editor open", applyPlay },
    { "--at", "SECONDS", "with --play: draw the editor at this moment (default: the end)", applyAt },
};

const OptionRow* findOption (const std::string& name)
{
    // The whole argument must match, so unlike kestrand-render there is no "--set=x" form; it is
    // reported as an unknown option.
    for (const auto& row : optionTable)
        if (name == row.name)
            return &row;
    return nullptr;
}
} // namespace

ParsedOptions parseOptions (const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    auto& options = parsed.options;

    // Help wins wherever it appears, even as another option's value.
    if (std::find_if (arguments.begin(), arguments.end(), [] (const std::string& a) { return a == "--help" || a == "-h"; })
        != arguments.end())
    {
        options.help = true;
        return parsed;
    }

    std::vector<std::string> files;
    // The loop stops at the first error through parsed.ok().
    for (std::size_t i = 0; i < arguments.size() && parsed.ok(); ++i)
    {
        const auto& argument = arguments[i];
        // A lone "-" or anything without a leading '-' counts as a positional.
        if (argument.size() < 2 || argument.front() != '-')
        {
            files.push_back (argument);
            continue;
        }

        const auto* option = findOption (argument);
        if (option == nullptr)
            parsed.error = "unknown option " + argument + " (try --help)";
        else if (i + 1 == arguments.size())
            parsed.error = argument + " needs a value: " + argument + " " + option->valueName;
        else
            parsed.error = option->apply (options, arguments[++i]);
    }

    if (! parsed.ok())
        return parsed;

    // Exactly one positional is taken, the PNG; files[1] names the first one too many.
    if (files.size() != 1)
        parsed.error = files.empty() ? "missing the output file (try --help)" : "unexpected argument '" + files[1] + "'";
    else if (! endsWith (lowerCase (files.front()), ".png"))
        parsed.error = files.front() + ": the picture is written as PNG; give it a .png name";
    else if (options.presetIndex >= 0 && ! options.presetFile.empty())
        parsed.error = "--preset and --preset-file both give the sound; use one";
    else if (options.atSeconds >= 0.0 && options.play.empty())
        parsed.error = "--at needs --play: the moment is one in the played audio";
    else
        options.output = files.front();

    return parsed;
}

std::string usageText()
{
    std::string text = "usage: kestrand-snapshot OUT.png [options]\n"
                       "\n"
                       "Draws the Kestrand editor, as it opens on the given settings, into a PNG file of\n"
                       "1080 x 720 pixels. Needs no display. With --play, the audio runs through the\n"
                       "processor block by block while the editor refreshes 30 times a second of audio\n"
                       "time, and the picture shows the display at the --at moment; past the audio's\n"
                       "end, silence follows.\n"
                       "\n"
                       "options:\n";

    char line[160];
    for (const auto& row : optionTable)
    {
        // Name and value are padded to 22 columns; snprintf cuts any line beyond 159 characters.
        std::snprintf (line, sizeof (line), "  %-22s %s\n", (std::string (row.name) + " " + row.valueName).c_str(), row.description);
        text += line;
    }
    std::snprintf (line, sizeof (line), "  %-22s %s\n", "--help", "show this text");
    text += line;

    text += "\nparameters:\n";
    for (const auto& parameter : parameterTable)
    {
        // The parameters show their ranges only, without defaults.
        std::snprintf (line, sizeof (line), "  %-14s %s\n", parameter.id, arguments::rangeText (parameter).c_str());
        text += line;
    }

    text += "\nfactory sounds:\n";
    // Factory sounds are listed by name only, although --preset also takes an index.
    for (const auto& preset : presets)
        text += std::string ("  ") + preset.name + "\n";
    return text;
}

} // namespace kestrand::snapshot
