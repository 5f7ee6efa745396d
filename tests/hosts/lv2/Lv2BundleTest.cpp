// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 bundle as a plain C host on lilv sees it: the description read back and compared
// with the parameter table, audio through the control ports in blocks of any length, and the
// state of a session saved with the earlier LV2 (JUCE's client) restored.

#include "Lv2Host.h"
#include "lv2/Ports.h"
#include "parameters/ParameterTable.h"
#include "testsupport/AllocationCounter.h"
#include "testsupport/HostFloatingPoint.h"

#include <lv2/units/units.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace
{
using namespace kestrand;
using lv2test::Instance;
using lv2test::World;

constexpr double rate = Instance::rate;

// A take as hosts play it: an impulse in the left channel alone, silence, a burst in the right
// channel alone with subnormals among exact zeros before it, and the tail ringing out.
std::pair<std::vector<float>, std::vector<float>> hostLikeTake()
{
    const std::size_t length = 3 * static_cast<std::size_t> (rate);
    std::vector<float> left (length, 0.0f), right (length, 0.0f);
    left[100] = 0.9f;
    for (std::size_t i = 20000; i < 20100; i += 7)
        right[i] = 1.0e-40f;
    for (std::size_t i = 30000; i < 45000; ++i)
        right[i] = 0.5f * std::sin (0.05f * static_cast<float> (i));
    return { left, right };
}

class Lv2Bundle : public testing::Test
{
protected:
    lv2test::UridMap urids;
    World world { lv2test::bundlePath() };

    void SetUp() override { ASSERT_NE (world.plugin(), nullptr) << "no plug-in " << KESTRAND_LV2_URI << " in " << lv2test::bundlePath(); }

    // The state a host saves of the instance, as Turtle text (no port values).
    std::string save (const Instance& plugin)
    {
        auto* map = const_cast<LV2_URID_Map*> (&urids.map());
        LilvState* state = lilv_state_new_from_instance (world.plugin(), plugin.instance, map, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, 0, nullptr);
        if (state == nullptr)
            return {};
        char* text =
            lilv_state_to_string (world.get(), map, const_cast<LV2_URID_Unmap*> (&urids.unmap()), state, "urn:kestrand:saved", nullptr);
        lilv_state_free (state);
        std::string result = text != nullptr ? text : "";
        lilv_free (text);
        return result;
    }

    // Whether port `port` says anything with `predicate`.
    bool hasValue (const LilvPort* port, const char* predicate)
    {
        LilvNodes* values = lilv_port_get_value (world.plugin(), port, world.uri (predicate));
        const bool has = values != nullptr && lilv_nodes_size (values) > 0;
        lilv_nodes_free (values);
        return has;
    }
};
} // namespace

TEST_F (Lv2Bundle, DescribesAControlPortForEveryParameterFromTheTable)
{
    const auto* plugin = world.plugin();
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin))), LV2_CORE__ReverbPlugin);

    // Nothing is required of a host: urid:map, for the state, is welcome but optional.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    EXPECT_EQ (lilv_nodes_size (required), 0u) << "the plug-in requires a host feature";
    lilv_nodes_free (required);
    LilvNodes* optional = lilv_plugin_get_optional_features (plugin);
    EXPECT_TRUE (lilv_nodes_contains (optional, world.uri (LV2_URID__map)));
    lilv_nodes_free (optional);

    ASSERT_EQ (lilv_plugin_get_num_ports (plugin), lv2::portCount);
    std::vector<std::string> controlSymbols;
    for (std::uint32_t index = 0; index < lv2::portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        if (lilv_port_is_a (plugin, port, world.uri (LV2_CORE__ControlPort))
            && lilv_port_is_a (plugin, port, world.uri (LV2_CORE__InputPort)) && ! hasValue (port, LV2_CORE__designation))
            controlSymbols.emplace_back (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
    }
    ASSERT_EQ (controlSymbols.size(), parameterTable.size()) << "one input control port per parameter, and no other undesignated one";

    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        const auto& parameter = parameterTable[row];
        LilvNode* symbol = lilv_new_string (world.get(), parameter.id);
        const LilvPort* byId = lilv_plugin_get_port_by_symbol (plugin, symbol);
        lilv_node_free (symbol);
        ASSERT_NE (byId, nullptr) << "no port with the symbol " << parameter.id;
        EXPECT_EQ (lilv_port_get_index (plugin, byId), lv2::parameterPort (row)) << parameter.id;
        EXPECT_EQ (controlSymbols[row], parameter.id) << "ports are listed in the table's order";

        LilvNode* name = lilv_port_get_name (plugin, byId);
        EXPECT_STREQ (lilv_node_as_string (name), parameter.name);
        lilv_node_free (name);

        LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, byId, &defaultValue, &minimum, &maximum);
        ASSERT_TRUE (defaultValue != nullptr && minimum != nullptr && maximum != nullptr) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (defaultValue), parameter.defaultValue) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (minimum), parameter.minimum) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (maximum), parameter.maximum) << parameter.id;
        lilv_node_free (defaultValue);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        EXPECT_EQ (lilv_port_has_property (plugin, byId, world.uri (LV2_CORE__toggled)), parameter.isSwitch) << parameter.id;

        LilvNodes* units = lilv_port_get_value (plugin, byId, world.uri (LV2_UNITS__unit));
        const std::string unit = units != nullptr && lilv_nodes_size (units) == 1 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        const std::map<std::string, std::string> expectedUnits { { "ms", LV2_UNITS__ms }, { "dB", LV2_UNITS__db }, { "", "" } };
        EXPECT_EQ (unit, expectedUnits.at (parameter.unit)) << parameter.id;
    }

    const LilvPort* enabled =
        lilv_plugin_get_port_by_designation (plugin, world.uri (LV2_CORE__InputPort), world.uri (LV2_CORE_PREFIX "enabled"));
    ASSERT_NE (enabled, nullptr) << "no port for the host's bypass";
    EXPECT_EQ (lilv_port_get_index (plugin, enabled), lv2::enabled);
    EXPECT_TRUE (lilv_plugin_has_latency (plugin));
    EXPECT_EQ (lilv_plugin_get_latency_port_index (plugin), lv2::latency);
    for (const auto reading : { lv2::inputLevel, lv2::openness, lv2::reverbLevel })
        EXPECT_TRUE (lilv_port_is_a (plugin, lilv_plugin_get_port_by_index (plugin, reading), world.uri (LV2_CORE__OutputPort)));
}

TEST_F (Lv2Bundle, BlocksOfAnyLengthGiveTheSameOutputWithoutAllocating)
{
    const testsupport::ScopedFloatingPoint hostFloatingPoint (testsupport::FloatingPoint::host);

    // Block lengths in turn until the take is done; 4096 is longer than the plug-in prepares for
    // when the host names none.
    const auto render = [&] (std::vector<std::uint32_t> lengths)
    {
        Instance plugin (world, urids);
        EXPECT_NE (plugin.instance, nullptr);
        auto [left, right] = hostLikeTake();
        if (plugin.instance == nullptr)
            return std::pair { left, right };
        plugin.set (parameterIds::mix, 0.5f);
        long allocations = 0;
        for (std::size_t done = 0, turn = 0; done < left.size(); ++turn)
        {
            const auto frames = static_cast<std::uint32_t> (std::min<std::size_t> (lengths[turn % lengths.size()], left.size() - done));
            const testsupport::ScopedAllocationCounter counter (testsupport::loadedLibraryCode (lv2test::bundlePath().c_str()));
            plugin.run (left, right, done, frames);
            allocations += counter.allocations();
            done += frames;
        }
        EXPECT_EQ (allocations, 0) << "run() allocated with blocks of " << lengths.front() << " frames";
        EXPECT_EQ (plugin.readings.latency, 0.0f);
        return std::pair { left, right };
    };

    const auto reference = render ({ 512 });
    for (const auto& lengths : std::vector<std::vector<std::uint32_t>> { { 1 }, { 37 }, { 4096 }, { 1, 4096, 37, 512, 5, 1000 } })
    {
        const auto output = render (lengths);
        EXPECT_TRUE (output == reference) << "blocks of " << lengths.front() << (lengths.size() > 1 ? " and other lengths in turn" : "")
                                          << " frames give other output than blocks of 512";
    }
    const auto& [left, right] = reference;
    EXPECT_GT (std::abs (right[60000]), 1.0e-5f) << "the burst in the right channel rings on";
    EXPECT_GT (std::abs (left[60000]), 1.0e-5f) << "the burst in the right channel rings on in the left one too";
}

TEST_F (Lv2Bundle, AControlPortChangeReachesTheBlockThatFollowsIt)
{
    Instance plugin (world, urids);
    ASSERT_NE (plugin.instance, nullptr);
    std::vector<float> left (256, 0.0f), right (256, 0.0f);

    plugin.set (parameterIds::mix, 0.0f);
    left[0] = right[0] = 1.0f;
    plugin.run (left, right, 0, 256);
    EXPECT_EQ (left[0], 1.0f) << "with the mix port at 0, the impulse comes back dry";

    plugin.set (parameterIds::output, -6.0f);
    plugin.set (parameterIds::bypass, 0.25f); // above zero: on, as LV2 reads a toggled port
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    left[0] = right[0] = 1.0f;
    plugin.run (left, right, 0, 256);
    EXPECT_EQ (left[0], 1.0f) << "the Bypass port, on, gives the dry input at unity gain whatever the output trim";
}

// A session saved with the LV2 that JUCE's client built keeps the plug-in's state as base64
// text under <URI>:StateString. Restored into this LV2, with the host's new ports at their
// defaults (the old session has no values for them), it must come back whole: the nine
// values, both banks and the selected bank, as the next save shows. With no UI open, the
// plug-in reports the restored values the ports do not hold on its notify port, once.
TEST_F (Lv2Bundle, AStateSavedByTheEarlierLv2ComesBackWhole)
{
    const auto fixture = juce::File (KESTRAND_LV2_FIXTURE).getChildFile ("state.ttl");
    const auto saved = lv2test::pluginStateIn (fixture.loadFileAsString().toStdString());
    ASSERT_NE (saved, nullptr) << "the fixture holds no state string";
    ASSERT_TRUE (saved->hasAttribute ("selectedBank"));

    Instance plugin (world, urids);
    ASSERT_NE (plugin.instance, nullptr);
    LilvState* state =
        lilv_state_new_from_file (world.get(), const_cast<LV2_URID_Map*> (&urids.map()), nullptr, fixture.getFullPathName().toRawUTF8());
    ASSERT_NE (state, nullptr);
    lilv_state_restore (state, plugin.instance, nullptr, nullptr, 0, nullptr);
    lilv_state_free (state);

    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    plugin.run (left, right, 0, 512);

    const auto resaved = lv2test::pluginStateIn (save (plugin));
    ASSERT_NE (resaved, nullptr);
    EXPECT_TRUE (resaved->isEquivalentTo (saved.get(), false)) << "restoring the earlier LV2's state and saving it again changed it";

    std::map<std::uint32_t, float> expected;
    for (std::size_t row = 0; row < parameterTable.size(); ++row)
        if (const auto* value = saved->getChildByAttribute ("id", parameterTable[row].id);
            value != nullptr && static_cast<float> (value->getDoubleAttribute ("value")) != plugin.controls[row])
            expected[lv2::parameterPort (row)] = static_cast<float> (value->getDoubleAttribute ("value"));
    ASSERT_FALSE (expected.empty()) << "the fixture holds only defaults";
    std::map<std::uint32_t, float> reported;
    for (const auto& report : plugin.reports())
        reported[report.port] = report.value;
    EXPECT_EQ (reported, expected) << "the notify port does not report the restored values the ports do not hold";

    plugin.run (left, right, 0, 512);
    EXPECT_TRUE (plugin.reports().empty()) << "a value was reported twice";
}

// LV2 lets a host save while run() runs: every state saved meanwhile is a whole one that
// restores, and run() goes on applying its ports.
TEST_F (Lv2Bundle, SavesWhileAudioRunsAndItsPortsChange)
{
    Instance plugin (world, urids);
    ASSERT_NE (plugin.instance, nullptr);
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            std::vector<float> left (256, 0.1f), right (256, -0.1f);
            for (int block = 0; ! stop.load(); ++block)
            {
                plugin.set (parameterIds::mix, block % 2 == 0 ? 0.2f : 0.7f);
                plugin.set (parameterIds::bloom, static_cast<float> (100 + block % 500));
                plugin.run (left, right, 0, 256);
            }
        });

    for (int round = 0; round < 200; ++round)
    {
        const auto state = lv2test::pluginStateIn (save (plugin));
        ASSERT_NE (state, nullptr) << "round " << round;
        EXPECT_EQ (state->getNumChildElements() >= static_cast<int> (parameterTable.size()), true) << "round " << round;
    }
    stop.store (true);
    audio.join();
}
