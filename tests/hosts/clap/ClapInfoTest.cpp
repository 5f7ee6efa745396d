// SPDX-License-Identifier: GPL-3.0-or-later
#include "KestrandClap.h"

#include "parameters/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// free-audio's clap-info, a CLAP host of another hand, describes the plug-in as hosts will see
// it: the id and features, nine parameters in plain units with the table's ranges and defaults
// (Bypass as the host's bypass), one stereo port each way, and the state and GUI extensions.
namespace
{
// Runs clap-info (its path given by KESTRAND_CLAP_INFO) on the built plug-in and parses what it
// prints as JSON. If the process cannot even start, it returns a void var, and the assertion on
// the plug-in object reports that nothing was described.
juce::var clapInfo()
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { KESTRAND_CLAP_INFO, juce::String (claptest::pluginPath()) }))
        return {};
    const auto output = process.readAllProcessOutput();
    // All output is read before waiting, with a limit of 60 seconds. A timeout or a nonzero exit
    // code only records a failure, so the output is still parsed and the later checks show what is
    // missing.
    if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0)
        ADD_FAILURE() << "clap-info failed:\n" << output;
    return juce::JSON::parse (output);
}

// Gives the strings of a JSON array, or an empty list when the var holds no array, as happens when
// a key such as "features" or "flags" is absent.
juce::StringArray strings (const juce::var& array)
{
    juce::StringArray result;
    if (const auto* items = array.getArray())
        for (const auto& item : *items)
            result.add (item.toString());
    return result;
}
} // namespace

TEST (ClapInfo, ReportsKestrandWithPlainValuedParametersStereoPortsStateAndGui)
{
    const auto info = clapInfo();
    const auto& plugin = info["plugins"][0];
    ASSERT_TRUE (plugin.isObject()) << "clap-info described no plug-in";

    const auto& descriptor = plugin["descriptor"];
    EXPECT_EQ (descriptor["id"].toString(), "audio.brindlewick.kestrand");
    EXPECT_EQ (descriptor["name"].toString(), "Kestrand");
    auto features = strings (descriptor["features"]);
    // The sort is case-sensitive, so the order in which the plug-in lists its features does not
    // matter, only the set of words.
    features.sort (false);
    EXPECT_EQ (features.joinIntoString (" "), "audio-effect reverb stereo");

    const auto& extensions = plugin["extensions"];
    const auto& params = extensions[CLAP_EXT_PARAMS];
    // This is an ASSERT so that the loop below never indexes past the end of "param-info". The
    // loop takes clap-info's list to be in the table's order.
    ASSERT_EQ (static_cast<int> (params["param-count"]), static_cast<int> (kestrand::parameterTable.size()));
    for (std::size_t i = 0; i < kestrand::parameterTable.size(); ++i)
    {
        const auto& row = kestrand::parameterTable[i];
        const auto& param = params["param-info"][static_cast<int> (i)];
        EXPECT_EQ (param["name"].toString(), row.name);
        // Range limits are compared as doubles. Default and current values are compared as floats,
        // because the parameter holds float steps that can lie an ulp from the table's decimal
        // value.
        EXPECT_DOUBLE_EQ (static_cast<double> (param["values"]["min"]), row.minimum) << row.name;
        EXPECT_DOUBLE_EQ (static_cast<double> (param["values"]["max"]), row.maximum) << row.name;
        EXPECT_FLOAT_EQ (static_cast<float> (param["values"]["default"]), row.defaultValue) << row.name;
        // clap-info reads a fresh instance, so each current value must equal its default.
        EXPECT_FLOAT_EQ (static_cast<float> (param["values"]["current"]), row.defaultValue) << row.name;
        const auto flags = strings (param["flags"]);
        EXPECT_TRUE (flags.contains ("auto")) << row.name;
        // The bypass flag must be on the Bypass row and on no other row.
        EXPECT_EQ (flags.contains ("bypass"), std::string (row.id) == kestrand::parameterIds::bypass) << row.name;
    }

    const auto& ports = extensions[CLAP_EXT_AUDIO_PORTS];
    for (const auto* side : { "input", "output" })
    {
        // The keys are built as "input-port-count" and "input-ports", or "output-port-count" and
        // "output-ports".
        EXPECT_EQ (static_cast<int> (ports[juce::Identifier (juce::String (side) + "-port-count")]), 1) << side;
        EXPECT_EQ (static_cast<int> (ports[juce::Identifier (juce::String (side) + "-ports")][0]["channel-count"]), 2) << side;
    }
    // Each of these extensions must be reported as implemented.
    for (const auto* extension : { CLAP_EXT_STATE, CLAP_EXT_GUI, CLAP_EXT_LATENCY, CLAP_EXT_TAIL })
        EXPECT_TRUE (static_cast<bool> (extensions[extension]["implemented"])) << extension;
}
