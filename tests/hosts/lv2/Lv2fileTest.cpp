// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's offline LV2 hosts, which drive plug-ins through their control ports alone, render
// the dry demo phrase through the bundle with two parameters set on their command lines; the
// result must be kestrand-render's, sample for sample: lv2file at the same block size, lilv's
// lv2apply, which offers the plug-in no host feature at all and plays one frame a block, and
// ecasound, which offers none either.

#include "Lv2Host.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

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

// An offline host: its name, and its command that renders `in` into `out` through the bundle
// with mix 0.5 and space 0.8.
struct OfflineHost
{
    const char* name;
    juce::String (*command) (const juce::String& in, const juce::String& out);
};

class Lv2file : public testing::TestWithParam<OfflineHost>
{
};

const OfflineHost offlineHosts[] {
    { "lv2file",
      [] (const juce::String& in, const juce::String& out) {
          return juce::String (KESTRAND_LV2FILE).quoted() + " -i " + in + " -o " + out + " -b 512 -p mix:0.5 -p space:0.8 "
                 + KESTRAND_LV2_URI;
      } },
    { "lv2apply", [] (const juce::String& in, const juce::String& out)
      { return juce::String (KESTRAND_LV2APPLY).quoted() + " -i " + in + " -o " + out + " -c mix 0.5 -c space 0.8 " + KESTRAND_LV2_URI; } },
    // ecasound takes the values of every input control port, in port order: the parameters,
    // then the host's bypass (on) and freewheeling (off).
    { "ecasound",
      [] (const juce::String& in, const juce::String& out)
      {
          juce::String values;
          for (const auto& row : kestrand::parameterTable)
          {
              const std::string_view id = row.id;
              values << "," << (id == kestrand::parameterIds::mix ? 0.5f : id == kestrand::parameterIds::space ? 0.8f : row.defaultValue);
          }
          return juce::String (KESTRAND_ECASOUND).quoted() + " -q -f:f32_le,2,48000 -i " + in + " -o " + out + " -elv2:" + KESTRAND_LV2_URI
                 + values + ",1,0";
      } },
};
} // namespace

TEST_P (Lv2file, RendersTheDemoPhraseAsTheRenderToolDoes)
{
    const juce::File work (KESTRAND_LV2_TEST_WORK);
    ASSERT_TRUE (work.createDirectory().wasOk());
    const juce::String host = GetParam().name;
    const auto dry = work.getChildFile ("demo-dry.wav");
    const auto expected = work.getChildFile ("demo-render.wav");
    const auto rendered = work.getChildFile ("demo-" + host + ".wav");
    const auto log = work.getChildFile (host + ".log");
    rendered.deleteFile();

    const juce::String render = juce::String (KESTRAND_RENDER).quoted();
    ASSERT_EQ (run (render + " --demo " + dry.getFullPathName().quoted() + " --set mix=0 --format float >/dev/null"), 0);
    ASSERT_EQ (run (render + " --demo " + expected.getFullPathName().quoted() + " --set mix=0.5 --set space=0.8 --format float >/dev/null"),
               0);

    // The host finds plug-ins where LV2_PATH says: here, the bundle under test and nothing else.
    const auto bundleFolder = juce::File (lv2test::bundlePath()).getParentDirectory().getFullPathName();
    ASSERT_EQ (run ("LV2_PATH=" + bundleFolder.quoted() + " "
                    + GetParam().command (dry.getFullPathName().quoted(), rendered.getFullPathName().quoted()) + " >"
                    + log.getFullPathName().quoted() + " 2>&1"),
               0)
        << host << " could not render through the bundle: " << log.loadFileAsString();

    const auto fromHost = readWav (rendered);
    const auto fromRender = readWav (expected);
    ASSERT_EQ (fromHost.getNumChannels(), 2);
    ASSERT_EQ (fromHost.getNumSamples(), fromRender.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < fromRender.getNumSamples(); ++i)
            ASSERT_EQ (fromHost.getSample (channel, i), fromRender.getSample (channel, i))
                << host << "'s render differs from kestrand-render's at sample " << i << " of the " << (channel == 0 ? "left" : "right")
                << " channel";
}

INSTANTIATE_TEST_SUITE_P (OfflineHosts, Lv2file, testing::ValuesIn (offlineHosts),
                          [] (const testing::TestParamInfo<OfflineHost>& info) { return std::string (info.param.name); });
