// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SoundArguments.h"

#include "parameters/FactorySounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kestrand::arguments
{
namespace
{
std::string parameterIds()
{
    // The IDs are joined by ", " in table order; an empty table gives an empty string.
    std::string list;
    for (const auto& parameter : parameterTable)
        list += (list.empty() ? "" : ", ") + std::string (parameter.id);
    return list;
}

bool readSwitch (std::string text, float& result)
{
    // The text is taken by value, so lowercasing it leaves the caller's argument alone and "ON" or
    // "False" are accepted.
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });

    if (text == "1" || text == "on" || text == "true")
        result = 1.0f;
    else if (text == "0" || text == "off" || text == "false")
        result = 0.0f;
    else
        return false;
    // On false, `result` is left unchanged.
    return true;
}

bool sameLetters (const std::string& a, std::string_view b)
{
    // The lengths are compared first, so std::equal never reads past the end of `b`.
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(),
                          [] (unsigned char x, unsigned char y) { return std::tolower (x) == std::tolower (y); });
}
} // namespace

std::string number (double value)
{
    char text[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 20000 gives "20000" and 0.00001 gives
    // "1e-05".
    std::snprintf (text, sizeof (text), "%g", value);
    return text;
}

bool readNumber (const std::string& text, double& result)
{
    // Leading space is refused here because strtod would skip it; trailing text fails the end
    // check, and "inf" or "nan" parse but fail isfinite, so "0.5x" is false. `result` may be
    // written even when false is returned.
    if (text.empty() || std::isspace (static_cast<unsigned char> (text.front())))
        return false;

    char* end = nullptr;
    result = std::strtod (text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite (result);
}

std::string rangeText (const ParameterRow& parameter)
{
    if (parameter.isSwitch)
        return "0 or 1 (also off/on, false/true)";

    std::string text = "from " + number (parameter.minimum) + " to " + number (parameter.maximum);
    // Nothing is appended when the unit is empty.
    if (*parameter.unit != '\0')
        text += std::string (" ") + parameter.unit;
    return text;
}

std::string readSetting (const std::string& value, ParameterSetting& setting)
{
    const auto prefix = "--set " + value + ": ";
    const auto equals = value.find ('=');
    // The first '=' splits the value, so "mix=0.5=1" leaves "0.5=1", which readNumber refuses; an
    // '=' at the start means an empty ID.
    if (equals == std::string::npos || equals == 0)
        return prefix + "expected ID=VALUE, for example --set mix=0.5";

    const auto id = value.substr (0, equals);
    const auto text = value.substr (equals + 1);
    const auto* parameter = findParameter (id);
    if (parameter == nullptr)
        return prefix + "unknown parameter '" + id + "'; the parameters are " + parameterIds();

    float plainValue = 0.0f;
    if (parameter->isSwitch)
    {
        if (! readSwitch (text, plainValue))
            return prefix + id + " takes " + rangeText (*parameter);
    }
    else
    {
        double read = 0.0;
        if (! readNumber (text, read))
            return prefix + id + " takes a number " + rangeText (*parameter);
        // Both ends of the range are allowed.
        if (read < parameter->minimum || read > parameter->maximum)
            return prefix + id + " must be " + rangeText (*parameter);
        plainValue = static_cast<float> (read);
    }

    // `setting` is written only when the whole value is valid; an empty string means success.
    setting = { parameter, plainValue };
    return {};
}

int findPreset (const std::string& nameOrIndex)
{
    // Each entry is tested against both the name and its decimal index, and the first entry
    // matching either wins; "02" matches no index, as std::to_string gives no leading zeros.
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (sameLetters (nameOrIndex, presets[i].name) || nameOrIndex == std::to_string (i))
            return static_cast<int> (i);
    return -1;
}

} // namespace kestrand::arguments
