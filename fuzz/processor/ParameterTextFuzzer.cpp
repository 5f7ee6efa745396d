// SPDX-License-Identifier: GPL-3.0-or-later
// The parameters' text conversions as hosts use them: the first byte picks a parameter and a
// display width, the next four are a normalised value to show, and the rest is text a user
// typed, handed over in UTF-16 as a VST3 host hands it. Whatever the text, the parsed value is
// a normalised value that the parameter can take and a state can hold; a shown value fits its
// field; and a shown value typed back in shows the same.

#include "fuzz/FuzzHarness.h"

#include <cmath>
#include <cstring>

namespace
{
// The widths hosts ask for; from 8 characters on, the text must fit.
constexpr int widths[] = { 1, 4, 8, 16, 128, 1024 };
constexpr int narrowestField = 8;
constexpr std::size_t headerBytes = 5;

KestrandProcessor& processor()
{
    static KestrandProcessor instance;
    return instance;
}

juce::String utf16Text (const std::uint8_t* bytes, std::size_t size)
{
    std::vector<juce::CharPointer_UTF16::CharType> units (size / 2 + 1, 0);
    std::memcpy (units.data(), bytes, size / 2 * 2);
    return juce::String (juce::CharPointer_UTF16 (units.data()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kestrand::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using kestrand::fuzz::fail;

    if (size < headerBytes)
        return -1;

    const auto& parameters = processor().getParameters();
    const auto count = static_cast<std::size_t> (parameters.size());
    auto* parameter = parameters[static_cast<int> (data[0] % count)];
    const int width = widths[(data[0] / count) % std::size (widths)];

    float shownValue = 0.0f;
    std::memcpy (&shownValue, data + 1, sizeof shownValue);
    const auto shown = parameter->getText (shownValue, width);
    if (width >= narrowestField && shown.length() > width)
        fail ("a shown value does not fit the width asked for");

    const float typed = parameter->getValueForText (utf16Text (data + headerBytes, size - headerBytes));
    if (! std::isfinite (typed) || typed < 0.0f || typed > 1.0f)
        fail ("a typed text gave a value outside 0 to 1");

    parameter->setValueNotifyingHost (typed);
    if (! kestrand::fuzz::holdsValidValues (processor()))
        fail ("a typed text left a value that no state can hold");

    const auto text = parameter->getText (typed, 1024);
    if (parameter->getText (parameter->getValueForText (text), 1024) != text)
        fail ("a shown value typed back in shows differently");

    return 0;
}
