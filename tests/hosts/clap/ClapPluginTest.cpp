// SPDX-License-Identifier: GPL-3.0-or-later
#include "KestrandClap.h"

#include "parameters/ParameterTable.h"
#include "persistence/StateBlock.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// What a CLAP host learns from the plug-in before any audio: the factory's description, the
// ports, the nine parameters in plain units with the editor's texts, and the state.
namespace
{
using testsupport::clap::Plugin;

// Builds a state block by hand. It writes the magic and then the UTF-8 byte count of the text,
// each as a 32-bit little-endian int, then the text bytes, then one zero byte that the count
// leaves out. For the text "<Kestrand/>" that is 4 + 4 + 11 + 1 = 20 bytes.
std::vector<std::uint8_t> stateBlock (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (kestrand::stateBlock::magic));
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    const auto* bytes = static_cast<const std::uint8_t*> (out.getData());
    return { bytes, bytes + out.getDataSize() };
}

juce::String fixture (const char* name)
{
    // Fixtures are read from the KESTRAND_FIXTURES directory. A missing file gives an empty
    // string, which is why the state test asserts the text is not empty.
    return juce::File (KESTRAND_FIXTURES).getChildFile (name).loadFileAsString();
}

// The CLAP id of a parameter of the table.
clap_id idOf (const Plugin& plugin, const char* parameterId)
{
    // The id must name a row of the table, since findParameter's result is used directly. The CLAP
    // id is then looked up by the row's display name.
    return plugin.parameterId (kestrand::findParameter (parameterId)->name);
}
} // namespace

TEST (ClapFactory, DescribesOneKestrandEffect)
{
    const auto& library = claptest::library();
    ASSERT_TRUE (library.ok()) << claptest::pluginPath() << ": " << library.error;
    ASSERT_EQ (library.factory->get_plugin_count (library.factory), 1u);

    const auto* descriptor = library.factory->get_plugin_descriptor (library.factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (descriptor->clap_version));
    EXPECT_STREQ (descriptor->id, "audio.brindlewick.kestrand");
    EXPECT_STREQ (descriptor->name, "Kestrand");
    EXPECT_STREQ (descriptor->vendor, "Brindlewick Audio");
    EXPECT_STREQ (descriptor->version, KESTRAND_VERSION);

    std::set<std::string> features;
    // Features form a null-terminated array of C strings, and the loop also stops on a null array.
    // Collecting them in a set ignores their order.
    for (const char* const* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features,
               (std::set<std::string> { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_REVERB, CLAP_PLUGIN_FEATURE_STEREO }));

    // The host pointer is null here, so the only thing checked is that an unknown id yields no
    // instance.
    EXPECT_EQ (library.factory->create_plugin (library.factory, nullptr, "audio.brindlewick.other"), nullptr)
        << "an id the factory does not describe must give no plug-in";
    EXPECT_EQ (library.entry->get_factory ("no.such.factory"), nullptr);
}

TEST (ClapPlugin, HasOneStereoInputAndOutputAndTheUsualExtensions)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());

    // Inputs and outputs are held to the same expectations: one main stereo port of two channels.
    for (const bool input : { true, false })
    {
        ASSERT_EQ (plugin.ports->count (plugin.plugin, input), 1u) << (input ? "inputs" : "outputs");
        clap_audio_port_info info {};
        ASSERT_TRUE (plugin.ports->get (plugin.plugin, 0, input, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_TRUE (info.flags & CLAP_AUDIO_PORT_IS_MAIN);
    }

    for (const char* extension : { CLAP_EXT_GUI, CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_RENDER })
        EXPECT_NE (plugin.plugin->get_extension (plugin.plugin, extension), nullptr) << extension;
    const auto* latency = static_cast<const clap_plugin_latency*> (plugin.plugin->get_extension (plugin.plugin, CLAP_EXT_LATENCY));
    // Latency is read only after activating at 48 kHz with 512-frame blocks, and it must be zero.
    ASSERT_TRUE (plugin.activate (48000.0, 512));
    EXPECT_EQ (latency->get (plugin.plugin), 0u);
}

TEST (ClapPlugin, PresentsTheNineParametersInPlainUnitsWithBypassAsTheHostsBypass)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    // The infos come in index order and are matched row by row with the table, so the table's
    // order is the order the host sees.
    const auto infos = plugin.parameterInfos();
    ASSERT_EQ (infos.size(), kestrand::parameterTable.size());

    std::set<clap_id> ids;
    for (std::size_t i = 0; i < infos.size(); ++i)
    {
        const auto& row = kestrand::parameterTable[i];
        const auto& info = infos[i];
        EXPECT_STREQ (info.name, row.name) << "parameter " << i;
        EXPECT_EQ (info.min_value, row.minimum) << row.name;
        EXPECT_EQ (info.max_value, row.maximum) << row.name;
        // Values are those the parameter holds: on its steps, which in floating point may lie
        // an ulp from the decimal value (0.3 is held as 0.29999998).
        EXPECT_FLOAT_EQ (static_cast<float> (info.default_value), row.defaultValue) << row.name;
        EXPECT_FLOAT_EQ (static_cast<float> (plugin.value (info.id)), row.defaultValue) << row.name << ": a new instance holds the default";
        EXPECT_TRUE (info.flags & CLAP_PARAM_IS_AUTOMATABLE) << row.name;
        // The stepped flag is set exactly on the switch rows.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, row.isSwitch) << row.name;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, row.id == std::string (kestrand::parameterIds::bypass)) << row.name;
        ids.insert (info.id);
    }
    // The set drops repeated ids, so a size smaller than the number of infos means two parameters
    // share one.
    EXPECT_EQ (ids.size(), infos.size()) << "two parameters share an id";
}

// Texts both ways are the editor's: percentages for fractions, units after the others, switches
// in the parameter's own words; typed texts are read as the editor reads them and limited to
// the range, and every text gives a value.
TEST (ClapPlugin, WritesAndReadsValuesAsTheEditorDoes)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());

    // Each text shows the value the parameter would hold, snapped to its step and limited to its
    // range. So warmth 0.123 shows as 12.0 %, bloom 5000 as 2400 ms, output -100 as -24.0 dB, and
    // a NaN mix still gets a text (0.0 %).
    const struct
    {
        const char* id;
        double value;
        const char* text;
    } shown[] = {
        { kestrand::parameterIds::breathing, 0.65, "65.0 %" },
        { kestrand::parameterIds::mix, 0.0, "0.0 %" },
        { kestrand::parameterIds::space, 1.0, "100.0 %" },
        { kestrand::parameterIds::warmth, 0.123, "12.0 %" },
        { kestrand::parameterIds::bloom, 700.0, "700 ms" },
        { kestrand::parameterIds::bloom, 5000.0, "2400 ms" },
        { kestrand::parameterIds::sensitivity, -30.0, "-30.0 dB" },
        { kestrand::parameterIds::output, 0.0, "0.0 dB" },
        { kestrand::parameterIds::output, -100.0, "-24.0 dB" },
        { kestrand::parameterIds::bypass, 1.0, "On" },
        { kestrand::parameterIds::mixLock, 0.0, "Off" },
        { kestrand::parameterIds::mix, std::nan (""), "0.0 %" },
    };
    for (const auto& c : shown)
    {
        // The buffer is zeroed and has the size the CLAP names use.
        char text[CLAP_NAME_SIZE] {};
        ASSERT_TRUE (plugin.params->value_to_text (plugin.plugin, idOf (plugin, c.id), c.value, text, sizeof text)) << c.id;
        EXPECT_STREQ (text, c.text) << c.id << " at " << c.value;
    }

    // Typed texts may carry the unit or leave it out ("40" for mix reads as 40 %). They are
    // limited to the range ("150" gives 1.0) and held to the step ("12.5 %" gives 0.13). Text with
    // no number still gives a value: 0 for breathing, 80 ms for bloom, 0 dB for output.
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } typed[] = {
        { kestrand::parameterIds::mix, "40 %", 0.4f },
        { kestrand::parameterIds::mix, "40", 0.4f },
        { kestrand::parameterIds::mix, "150", 1.0f },
        { kestrand::parameterIds::space, "12.5 %", 0.13f },
        { kestrand::parameterIds::bloom, "1800 ms", 1800.0f },
        { kestrand::parameterIds::bloom, "99999", 2400.0f },
        { kestrand::parameterIds::sensitivity, "-42.5 dB", -42.5f },
        { kestrand::parameterIds::output, " -6.5", -6.5f },
        { kestrand::parameterIds::bypass, "On", 1.0f },
        { kestrand::parameterIds::mixLock, "0", 0.0f },
        { kestrand::parameterIds::breathing, "nan", 0.0f },
        { kestrand::parameterIds::bloom, "", 80.0f },
        { kestrand::parameterIds::output, "loud", 0.0f },
    };
    for (const auto& c : typed)
    {
        // The value starts far outside every range, so an out-value that is never written fails
        // the comparison below.
        double value = -1.0e30;
        ASSERT_TRUE (plugin.params->text_to_value (plugin.plugin, idOf (plugin, c.id), c.text, &value)) << c.id;
        EXPECT_NEAR (value, c.value, 1.0e-6) << c.id << " typed \"" << c.text << "\"";
    }

    // A short buffer gets the beginning of the text, still terminated; nothing is written for
    // an unknown parameter or into no buffer at all.
    const auto breathing = idOf (plugin, kestrand::parameterIds::breathing);
    // The buffer has no terminator of its own, so STREQ passes only if the plug-in writes one.
    // "65.0 %" is cut to "65." plus the terminating NUL.
    char shortText[4] { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE (plugin.params->value_to_text (plugin.plugin, breathing, 0.65, shortText, sizeof shortText));
    EXPECT_STREQ (shortText, "65.");
    // A buffer size of zero must give false.
    EXPECT_FALSE (plugin.params->value_to_text (plugin.plugin, breathing, 0.65, shortText, 0));
    EXPECT_FALSE (plugin.params->value_to_text (plugin.plugin, CLAP_INVALID_ID, 0.65, shortText, sizeof shortText));
    double value = 0.0;
    EXPECT_FALSE (plugin.params->text_to_value (plugin.plugin, CLAP_INVALID_ID, "1", &value));
    // A null text must give false rather than a value.
    EXPECT_FALSE (plugin.params->text_to_value (plugin.plugin, breathing, nullptr, &value));
}

// The bytes a host stores are the plug-in's state as the other formats store it: a state with
// every value set and the two banks apart restores everything, and saves again to the same bytes.
TEST (ClapPlugin, StateRestoresEveryValueAndBothBanks)
{
    // This fixture sets every value and keeps the two banks apart, so a load that mixed up the
    // banks would save differently.
    const auto text = fixture ("state-two-banks.xml");
    ASSERT_TRUE (text.isNotEmpty());
    const auto saved = stateBlock (text);

    auto first = claptest::kestrand();
    ASSERT_TRUE (first.ok());
    ASSERT_TRUE (first.loadState (saved));
    // Loading and then saving must reproduce the block byte for byte.
    EXPECT_EQ (first.saveState(), saved) << "the restored state saves differently";

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    int values = 0;
    // Each PARAM element's value attribute is compared, as a float, with what the plug-in now
    // holds, and its id is mapped to a CLAP id through idOf.
    for (const auto* param : document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        EXPECT_EQ (static_cast<float> (first.value (idOf (first, id.toRawUTF8()))),
                   static_cast<float> (param->getDoubleAttribute ("value")))
            << id << " was not restored";
        ++values;
    }
    // Counting the elements makes sure the fixture covers all nine parameters, so the loop cannot
    // pass by checking nothing.
    EXPECT_EQ (values, 9);

    // Another instance, given the state in pieces of 7 bytes, and while it runs.
    auto second = claptest::kestrand();
    ASSERT_TRUE (second.ok());
    // Activating first means the state is loaded while the instance is running.
    ASSERT_TRUE (second.activate (48000.0, 512));
    // Reading in 7-byte pieces means the plug-in must gather partial stream reads into the whole
    // block before parsing it.
    ASSERT_TRUE (second.loadState (first.saveState(), 7));
    EXPECT_EQ (second.saveState(), saved);
}

TEST (ClapPlugin, ADamagedOrEmptyStateChangesNothing)
{
    auto plugin = claptest::kestrand();
    ASSERT_TRUE (plugin.ok());
    ASSERT_TRUE (plugin.loadState (stateBlock (fixture ("state-two-banks.xml"))));
    // This is the reference every bad load is compared against.
    const auto before = plugin.saveState();

    auto damaged = stateBlock (fixture ("state-two-banks.xml"));
    // Half the block keeps a valid header but cuts the text short.
    damaged.resize (damaged.size() / 2);
    // The four inputs are a truncated block, three loose bytes, a well-formed block with an empty
    // root, and no bytes at all. loadState's result is ignored; what must hold is that the saved
    // state stays the same.
    for (const auto& bytes : { damaged, std::vector<std::uint8_t> { 1, 2, 3 }, stateBlock ("<Kestrand/>"), std::vector<std::uint8_t> {} })
    {
        plugin.loadState (bytes);
        EXPECT_EQ (plugin.saveState(), before) << "a state of " << bytes.size() << " bytes changed the plug-in";
    }
}
