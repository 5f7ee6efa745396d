#include "persistence/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

#if defined(__APPLE__)
 #include <xlocale.h>
#endif

namespace kestrand
{

std::optional<double> numberFromText (const juce::String& text)
{
    // A host may have switched the process to a locale with a decimal comma; the files and
    // states this plug-in writes always use a decimal point.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));

    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const char* const start = trimmed.toRawUTF8();
    char* end = nullptr;
    const double value = strtod_l (start, &end, cLocale);

    if (end != start + trimmed.getNumBytesAsUTF8() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

} // namespace kestrand
