// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's lv2file, an offline LV2 host that drives plug-ins through their control ports
// alone, renders the dry demo phrase through the bundle with two parameters set on its command
// line; the result must be kestrand-render's, sample for sample, at the same block size.

#include "Lv2Host.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The samples of a WAV file, or an empty buffer.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

int run (const juce::String& command)
{
    return std::system (command.toRawUTF8());
}
} // namespace

TEST (Lv2file, RendersTheDemoPhraseAsTheRenderToolDoes)
{
    const juce::File work (KESTRAND_LV2_TEST_WORK);
    ASSERT_TRUE (work.createDirectory().wasOk());
    const auto dry = work.getChildFile ("demo-dry.wav");
    const auto expected = work.getChildFile ("demo-render.wav");
    const auto rendered = work.getChildFile ("demo-lv2file.wav");
    rendered.deleteFile();

    const juce::String render = juce::String (KESTRAND_RENDER).quoted();
    ASSERT_EQ (run (render + " --demo " + dry.getFullPathName().quoted() + " --set mix=0 --format float >/dev/null"), 0);
    ASSERT_EQ (run (render + " --demo " + expected.getFullPathName().quoted() + " --set mix=0.5 --set space=0.8 --format float >/dev/null"),
               0);

    // lv2file finds plug-ins where LV2_PATH says: here, the bundle under test and nothing else.
    const auto bundleFolder = juce::File (lv2test::bundlePath()).getParentDirectory().getFullPathName();
    ASSERT_EQ (run ("LV2_PATH=" + bundleFolder.quoted() + " " + juce::String (KESTRAND_LV2FILE).quoted() + " -i "
                    + dry.getFullPathName().quoted() + " -o " + rendered.getFullPathName().quoted()
                    + " -b 512 -p mix:0.5 -p space:0.8 " KESTRAND_LV2_URI " >"
                    + work.getChildFile ("lv2file.log").getFullPathName().quoted() + " 2>&1"),
               0)
        << "lv2file could not render through the bundle: " << work.getChildFile ("lv2file.log").loadFileAsString();

    const auto fromLv2file = readWav (rendered);
    const auto fromRender = readWav (expected);
    ASSERT_EQ (fromLv2file.getNumChannels(), 2);
    ASSERT_EQ (fromLv2file.getNumSamples(), fromRender.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < fromRender.getNumSamples(); ++i)
            ASSERT_EQ (fromLv2file.getSample (channel, i), fromRender.getSample (channel, i))
                << "lv2file's render differs from kestrand-render's at sample " << i << " of the " << (channel == 0 ? "left" : "right")
                << " channel";
}
