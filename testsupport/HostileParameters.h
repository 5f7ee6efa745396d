// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// What hosts hand to parameters besides sensible values: hostile texts to parse and values
// outside 0 to 1 to apply. Used on the plug-in itself and on the hosted bundles.
namespace testsupport
{
// Normalised values a host may send besides 0 to 1: NaN (which JUCE's own text parsing
// returns for "nan"), infinities, values outside the range, a subnormal and negative zero.
inline std::vector<float> hostileParameterValues()
{
    return { std::nanf (""), INFINITY, -INFINITY, -1.0f, 2.0f, 1.0e-40f, -0.0f };
}

// The text a VST3 wrapper makes of UTF-16 with a lone surrogate in it. (A juce::String always
// holds valid UTF-8; JUCE reads past the end of one built from anything else.)
inline juce::String loneSurrogate()
{
    using Unit = juce::CharPointer_UTF16::CharType;
    const Unit units[] = { static_cast<Unit> (0xd800), '1', static_cast<Unit> (0xdfff), 0 };
    return juce::String (juce::CharPointer_UTF16 (units));
}

// Texts a user, a script or a damaged project may hand to a parameter.
inline std::vector<juce::String> hostileParameterTexts()
{
    std::vector<juce::String> texts {
        "",
        " ",
        "\t\r\n",
        "nan",
        "NaN",
        "-nan",
        "+NAN",
        "nan(0x7ff)",
        "inf",
        "-inf",
        "Infinity",
        "-INFINITY",
        "1e39",
        "-1e39",
        "1e308",
        "-1e308",
        "1e-45",
        "-0",
        "0x1p4",
        "0x",
        "+",
        "-",
        ".",
        "..",
        "e",
        "1e",
        "1e+",
        "--5",
        "+-5",
        "5-",
        "1,5",
        "0,75",
        "1 000",
        "-30 dB",
        "700ms",
        "On",
        "off",
        "yes",
        "TRUE",
        "false",
        "2",
        "-1",
        "0.5",
        "1e-7",
        "999999999999999999999999",
        "-999999999999999999999999",
        "%s%n%x",
        "'; DROP TABLE",
        "<PARAM id=\"mix\"/>",
        juce::String::fromUTF8 ("\xc2\xbd"),
        juce::String::fromUTF8 ("\xd9\xa3"),
        juce::String::fromUTF8 ("\xef\xbc\x91\xef\xbc\x92"),
        juce::String::fromUTF8 ("\xf0\x9f\x8e\x9b"),
        loneSurrogate(),
        juce::String::repeatedString ("9", 5000),
        "0." + juce::String::repeatedString ("0", 5000) + "1",
        juce::String::repeatedString ("-", 1000),
        juce::String::repeatedString ("1e", 500),
    };
    return texts;
}

// A random text built from the characters number parsers react to, and a few others.
inline juce::String randomParameterText (std::mt19937& random)
{
    static const juce::String alphabet = juce::String::fromUTF8 ("0123456789+-.,eExXpPnNaAiIfFtT \t%dBms\xc2\xbd\xd9\xa3");
    const auto length = std::uniform_int_distribution<int> (0, 40) (random);
    juce::String text;
    for (int i = 0; i < length; ++i)
        text += alphabet[std::uniform_int_distribution<int> (0, alphabet.length() - 1) (random)];
    return text;
}

// What hosts do with parameter texts: show a value (getText, at several display widths, for
// any value they hold, sensible or not) and turn what the user typed back into a value
// (getValueForText), then apply it.
//
// Drives every parameter's text conversions with hostile and random texts and values, and
// applies each parsed value as a host would. Every parsed value must be a normalised value
// (finite, 0 to 1), every text must fit the width asked for (from 8 characters, the narrowest
// field hosts offer; narrower requests must merely not crash), and a displayed value typed
// back in must display the same.
inline void tortureParameterText (juce::AudioProcessor& processor, unsigned seed, int randomTexts)
{
    constexpr int narrowestField = 8;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const int widths[] = { 1, 2, 4, 8, 16, 128, 1024 };

    auto texts = hostileParameterTexts();
    for (int i = 0; i < randomTexts; ++i)
        texts.push_back (randomParameterText (random));

    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName (100);

        for (const auto& text : texts)
        {
            const float value = parameter->getValueForText (text);
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << name << ": the text \"" << text.substring (0, 40) << "\" gave the value " << value;
            parameter->setValueNotifyingHost (value);
        }

        for (const float value : hostileParameterValues())
        {
            for (const int width : widths)
            {
                const auto length = parameter->getText (value, width).length();
                if (width >= narrowestField)
                {
                    EXPECT_LE (length, width) << name;
                }
            }
        }

        for (int i = 0; i < 200; ++i)
        {
            const auto shown = parameter->getText (unit (random), 1024);
            const auto typedBack = parameter->getValueForText (shown);
            EXPECT_EQ (parameter->getText (typedBack, 1024), shown) << name << ": typing back \"" << shown << "\"";
        }
    }
}
} // namespace testsupport
