// SPDX-License-Identifier: GPL-3.0-or-later
#include "KestrandClap.h"

#include "engine/ExactlyEqual.h"
#include "parameters/ParameterTable.h"
#include "render/Render.h"
#include "testsupport/AllocationCounter.h"
#include "testsupport/HostFloatingPoint.h"
#include "testsupport/SampleCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

// The CLAP's audio, as a CLAP host plays it: blocks of every length with parameter events,
// in the host's floating-point environment, against kestrand-render's rendering of the same
// take with the same settings; the host's bypass; an offline render; and no allocation.
namespace
{
using testsupport::clap::ParameterEvents;
using testsupport::clap::Plugin;

constexpr double rate = 48000.0;
constexpr std::uint32_t maxBlock = 1024;

// A stereo take with what hosts send: silence, a chord in both channels, an impulse in the left
// channel alone, a tone in the right alone, subnormals among exact zeros, hard-panned noise, and
// a second of silence for the tail.
struct Take
{
    std::array<std::vector<float>, 2> channels;

    int frames() const { return static_cast<int> (channels[0].size()); }
};

Take makeTake()
{
    const auto at = [] (double seconds) { return static_cast<int> (seconds * rate); };
    Take take;
    for (auto& channel : take.channels)
        channel.assign (static_cast<std::size_t> (at (2.5)), 0.0f);
    auto& left = take.channels[0];
    auto& right = take.channels[1];

    for (int i = at (0.1); i < at (0.6); ++i)
    {
        const double t = (i - at (0.1)) / rate;
        const auto chord = 0.2
                           * (std::sin (2.0 * std::numbers::pi * 220.0 * t) + std::sin (2.0 * std::numbers::pi * 277.2 * t)
                              + std::sin (2.0 * std::numbers::pi * 329.6 * t));
        left[static_cast<std::size_t> (i)] = static_cast<float> (chord * std::exp (-3.0 * t));
        right[static_cast<std::size_t> (i)] = static_cast<float> (0.8 * chord * std::exp (-2.0 * t));
    }
    left[static_cast<std::size_t> (at (0.7))] = 1.0f;
    for (int i = at (0.8); i < at (1.0); ++i)
        right[static_cast<std::size_t> (i)] = static_cast<float> (0.3 * std::sin (2.0 * std::numbers::pi * 523.3 * i / rate));
    for (int i = at (1.0); i < at (1.1); i += 7)
        left[static_cast<std::size_t> (i)] = right[static_cast<std::size_t> (i + 3)] = 1.0e-40f;
    std::uint32_t noise = 12345;
    for (int i = at (1.1); i < at (1.5); ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        left[static_cast<std::size_t> (i)] = 0.25f * (static_cast<float> (noise >> 8) / 16777216.0f - 0.5f);
    }
    return take;
}

struct Setting
{
    const char* id;
    float value;
};

// kestrand-render's output for the take and settings, from its own renderer.
Take renderReference (const Take& take, const std::vector<Setting>& settings)
{
    kestrand::tools::SoundInput input;
    input.name = "take";
    input.sampleRate = rate;
    input.channels = 2;
    input.frames = take.frames();
    input.read = [&take] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, take.channels[static_cast<std::size_t> (c)].data() + start, count);
        return true;
    };

    kestrand::render::RenderOptions options;
    options.tailSeconds = 0.0;
    for (const auto& setting : settings)
        options.settings.push_back ({ kestrand::findParameter (setting.id), setting.value });

    Take rendered;
    const auto sink = [&rendered] (const juce::AudioBuffer<float>& block, int count)
    {
        for (int c = 0; c < 2; ++c)
            rendered.channels[static_cast<std::size_t> (c)].insert (rendered.channels[static_cast<std::size_t> (c)].end(),
                                                                    block.getReadPointer (c), block.getReadPointer (c) + count);
        return juce::Result::ok();
    };
    const auto result = kestrand::render::render (input, options, sink);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return rendered;
}

clap_id idOf (const Plugin& plugin, const char* parameterId)
{
    return plugin.parameterId (kestrand::findParameter (parameterId)->name);
}

// Events giving each setting its value, at `frame`.
ParameterEvents eventsFor (const Plugin& plugin, const std::vector<Setting>& settings, std::uint32_t frame = 0)
{
    ParameterEvents events;
    for (const auto& setting : settings)
        events.add (idOf (plugin, setting.id), setting.value, frame);
    return events;
}

// The events of one block, given its index and length.
using BlockEvents = std::function<ParameterEvents (std::size_t block, std::uint32_t frames)>;

// Plays the take through the plug-in in the host's floating-point environment, in blocks whose
// lengths cycle through `lengths`, each with its events.
Take play (Plugin& plugin, const Take& take, const std::vector<std::uint32_t>& lengths, const BlockEvents& events = {})
{
    const testsupport::ScopedFloatingPoint hostEnvironment (testsupport::FloatingPoint::host);
    Take in = take;
    Take out;
    for (auto& channel : out.channels)
        channel.assign (take.channels[0].size(), 0.0f);

    std::size_t block = 0;
    for (int done = 0; done < take.frames(); ++block)
    {
        const auto frames = std::min<std::uint32_t> (lengths[block % lengths.size()], static_cast<std::uint32_t> (take.frames() - done));
        float* inputs[] { in.channels[0].data() + done, in.channels[1].data() + done };
        float* outputs[] { out.channels[0].data() + done, out.channels[1].data() + done };
        EXPECT_EQ (plugin.process (inputs, outputs, frames, events ? events (block, frames) : ParameterEvents {}), CLAP_PROCESS_CONTINUE);
        done += static_cast<int> (frames);
    }
    return out;
}

// The part of a take from `from` on, `frames` long.
Take span (const Take& take, int from, int frames)
{
    Take part;
    for (std::size_t c = 0; c < 2; ++c)
        part.channels[c].assign (take.channels[c].begin() + from, take.channels[c].begin() + from + frames);
    return part;
}

// The largest difference between two takes in frames `from` to `to`.
float largestDifference (const Take& a, const Take& b, int from, int to)
{
    float largest = 0.0f;
    for (std::size_t c = 0; c < 2; ++c)
        for (auto i = static_cast<std::size_t> (from); i < static_cast<std::size_t> (to); ++i)
            largest = std::max (largest, std::abs (a.channels[c][i] - b.channels[c][i]));
    return largest;
}

// The first frame where two takes differ in any bit, or -1.
int firstDifference (const Take& a, const Take& b)
{
    for (int i = 0; i < std::min (a.frames(), b.frames()); ++i)
        for (int c = 0; c < 2; ++c)
            if (! kestrand::exactlyEqual (a.channels[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)],
                                          b.channels[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)]))
                return i;
    return a.frames() == b.frames() ? -1 : std::min (a.frames(), b.frames());
}

void expectSameAudio (const Take& clap, const Take& reference, const std::string& what)
{
    const auto frame = firstDifference (clap, reference);
    ASSERT_EQ (frame, -1) << what << ": the CLAP's output differs from kestrand-render's first at frame " << frame << " ("
                          << clap.channels[0][static_cast<std::size_t> (frame)] << ", "
                          << clap.channels[1][static_cast<std::size_t> (frame)] << " against "
                          << reference.channels[0][static_cast<std::size_t> (frame)] << ", "
                          << reference.channels[1][static_cast<std::size_t> (frame)] << ")";
    testsupport::SampleFaults faults;
    for (const auto& channel : clap.channels)
        testsupport::checkSamples (channel.data(), clap.frames(), faults);
    EXPECT_FALSE (faults.any()) << what << ": " << faults.nonFinite << " non-finite and " << faults.subnormal << " subnormal samples";
}

const std::vector<Setting> settings { { kestrand::parameterIds::breathing, 0.7f }, { kestrand::parameterIds::space, 0.8f },
                                      { kestrand::parameterIds::bloom, 1200.0f },  { kestrand::parameterIds::warmth, 0.4f },
                                      { kestrand::parameterIds::mix, 0.5f },       { kestrand::parameterIds::sensitivity, -40.0f },
                                      { kestrand::parameterIds::output, -3.0f } };

const std::vector<std::uint32_t> blockLengths { 512, 1, 7, 64, 1024, 333, 128, 2, 1000, 31 };
} // namespace

// A host hands the plug-in its automation's values before playback starts (params.flush while
// inactive), then plays with blocks of any length, its automation restating the values at some
// frame inside each block.
TEST (ClapAudio, EqualsKestrandRenderSampleForSampleWithBlocksOfEveryLength)
{
    const auto take = makeTake();
    const auto reference = renderReference (take, settings);

    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    plugin.flush (eventsFor (plugin, settings));
    for (const auto& setting : settings)
        EXPECT_FLOAT_EQ (static_cast<float> (plugin.value (idOf (plugin, setting.id))), setting.value) << setting.id;
    ASSERT_TRUE (plugin.activate (rate, maxBlock));

    const auto played = play (plugin, take, blockLengths,
                              [&plugin] (std::size_t block, std::uint32_t frames)
                              { return eventsFor (plugin, settings, static_cast<std::uint32_t> (block * 37 % frames)); });
    expectSameAudio (played, reference, "flushed settings");
    EXPECT_NE (firstDifference (played, take), -1) << "the output is the dry take";
}

// A state restored before playback sounds as the same values given to kestrand-render.
TEST (ClapAudio, ARestoredStateSoundsAsItsValues)
{
    auto source = claptest::kestrand();
    ASSERT_TRUE (source.ok());
    std::vector<Setting> all = settings;
    all.push_back ({ kestrand::parameterIds::mixLock, 1.0f });
    source.flush (eventsFor (source, all));

    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    ASSERT_TRUE (plugin.loadState (source.saveState()));
    ASSERT_TRUE (plugin.activate (rate, maxBlock));

    const auto take = makeTake();
    expectSameAudio (play (plugin, take, { 256 }), renderReference (take, all), "restored state");
}

// The parameter flagged as the host's bypass glides the output to the untouched input, and back.
TEST (ClapAudio, TheHostsBypassFadesToTheDryInputAndBack)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    clap_id bypass = CLAP_INVALID_ID;
    for (const auto& info : plugin.parameterInfos())
        if (info.flags & CLAP_PARAM_IS_BYPASS)
            bypass = info.id;
    ASSERT_NE (bypass, CLAP_INVALID_ID);
    plugin.flush (eventsFor (plugin, { { kestrand::parameterIds::mix, 0.8f } }));
    ASSERT_TRUE (plugin.activate (rate, maxBlock));

    constexpr int block = 512;
    const auto chord = span (makeTake(), static_cast<int> (0.1 * rate), 40 * block);
    const auto setBypass = [bypass] (double value)
    {
        return [bypass, value] (std::size_t index, std::uint32_t)
        {
            ParameterEvents events;
            if (index == 0)
                events.add (bypass, value, 100);
            return events;
        };
    };
    play (plugin, chord, { block });

    const auto bypassed = play (plugin, chord, { block }, setBypass (1.0));
    EXPECT_GT (largestDifference (bypassed, chord, 0, block), 1.0e-3f) << "bypass cut to the dry input at once";
    EXPECT_LT (largestDifference (bypassed, chord, chord.frames() - block, chord.frames()), 1.0e-6f)
        << "after the glide the output must be the dry input";

    const auto released = play (plugin, chord, { block }, setBypass (0.0));
    EXPECT_GT (largestDifference (released, chord, chord.frames() - block, chord.frames()), 0.01f)
        << "releasing the bypass must bring the reverb back";
}

// An export in a CLAP host switches the plug-in into offline rendering: it starts from silence,
// never with the tail of what played before.
TEST (ClapAudio, AnOfflineRenderStartsFromSilence)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    const auto* render = static_cast<const clap_plugin_render*> (plugin.plugin->get_extension (plugin.plugin, CLAP_EXT_RENDER));
    ASSERT_NE (render, nullptr);
    ASSERT_TRUE (plugin.activate (rate, maxBlock));

    const auto take = makeTake();
    const auto silence = span (take, take.frames() - 512, 512);
    play (plugin, span (take, 0, static_cast<int> (0.6 * rate)), { 512 });
    ASSERT_GT (largestDifference (play (plugin, silence, { 512 }), silence, 0, 512), 1.0e-4f) << "the tail rings on in real time";

    ASSERT_TRUE (render->set (plugin.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_EQ (firstDifference (play (plugin, silence, { 512 }), silence), -1)
        << "an offline render carries the tail of what played before it";
}

// Processing, parameter events among it, allocates nothing in the plug-in's code. The wrapper
// builds a diagnostic text in the first process call of a program, once; the count starts after it.
TEST (ClapAudio, ProcessingWithAutomationAllocatesNothing)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    const auto code = testsupport::loadedLibraryCode (claptest::pluginPath().c_str());
    ASSERT_FALSE (code.isEmpty());
    {
        const testsupport::ScopedAllocationCounter counter (code);
        ASSERT_TRUE (plugin.activate (rate, maxBlock));
        EXPECT_GT (counter.allocations(), 0) << "the allocation counter does not reach the plug-in (activating sizes its delay memory)";
    }
    const auto take = makeTake();
    play (plugin, span (take, 0, 64), { 64 });

    const auto mix = idOf (plugin, kestrand::parameterIds::mix);
    const auto bypass = idOf (plugin, kestrand::parameterIds::bypass);
    const testsupport::ScopedAllocationCounter counter (code);
    play (plugin, take, blockLengths,
          [mix, bypass] (std::size_t block, std::uint32_t frames)
          {
              ParameterEvents events;
              events.add (mix, 0.1 * static_cast<double> (block % 10), frames / 2);
              events.add (bypass, block % 50 == 49 ? 1.0 : 0.0, 0);
              return events;
          });
    EXPECT_EQ (counter.allocations(), 0);
}
