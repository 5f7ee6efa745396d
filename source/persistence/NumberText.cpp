// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace kestrand
{
namespace
{
// strtod in the "C" locale, whatever locale the host has set: the platform's one boundary
// here (POSIX and macOS spell it strtod_l, Windows _strtod_l).
double parseInCLocale (const char* start, char** end)
{
#if defined(_WIN32)
    static const _locale_t cLocale = _create_locale (LC_ALL, "C");
    return _strtod_l (start, end, cLocale);
#else
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return strtod_l (start, end, cLocale);
#endif
}
} // namespace

std::optional<double> numberFromText (const juce::String& text)
{
    // A host may have switched the process to a locale with a decimal comma; the files and
    // states this plug-in writes always use a decimal point.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const char* const start = trimmed.toRawUTF8();
    char* end = nullptr;
    const double value = parseInCLocale (start, &end);

    if (end != start + trimmed.getNumBytesAsUTF8() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

} // namespace kestrand
