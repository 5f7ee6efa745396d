// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/ProcessorHarness.h"

#include <gtest/gtest.h>

using testsupport::plain;

// Checks what a host sees: exactly nine parameters, each a RangedAudioParameter, with the ID and
// name of the matching row below, version hint 1, automatable and with an empty label; the bypass
// parameter handed to the host must be the tree's "bypass".
TEST (Parameters, HostSeesNineParametersInOrderWithTheirNames)
{
    KestrandProcessor processor;
    const auto& list = processor.getParameters();
    // Rows are in host order, ID then display name; getName (100) allows up to 100 characters, so
    // no name here is shortened.
    const char* expected[][2] = {
        { "breathing", "Breathing Room" }, { "space", "Space" },   { "bloom", "Bloom" },        { "warmth", "Warmth" },    { "mix", "Mix" },
        { "sensitivity", "Sensitivity" },  { "bypass", "Bypass" }, { "output", "Output trim" }, { "mixlock", "Mix lock" },
    };
    ASSERT_EQ (list.size(), 9);
    for (int i = 0; i < 9; ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i][0]);
        EXPECT_EQ (parameter->getName (100), expected[i][1]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_TRUE (parameter->getLabel().isEmpty());
    }
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
}

TEST (Parameters, DefaultsAndTheLivePatch)
{
    KestrandProcessor processor;
    const std::pair<const char*, float> defaults[] = {
        { "breathing", 0.65f },    { "space", 0.55f }, { "bloom", 700.0f }, { "warmth", 0.55f }, { "mix", 0.3f },
        { "sensitivity", -30.0f }, { "bypass", 0.0f }, { "output", 0.0f },  { "mixlock", 0.0f },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (plain (processor, id), value) << id;

    // The live patch holds seven values: the first seven rows of the defaults above (breathing to
    // bypass), in the order of KestrandProcessor::ids. Output trim and mix lock are not part of
    // it.
    const KestrandProcessor::Patch expected { 0.65f, 0.55f, 700.0f, 0.55f, 0.3f, -30.0f, 0.0f };
    const auto patch = processor.currentPatch();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (patch[i], expected[i]) << KestrandProcessor::ids[i];

    // settings() gives typed values read from the parameters: bloom and output as plain numbers,
    // bypass as a bool.
    const auto settings = processor.settings();
    EXPECT_FLOAT_EQ (settings.bloom, 700.0f);
    EXPECT_FALSE (settings.bypass);
    EXPECT_EQ (settings.output, 0.0f);
}

TEST (Parameters, SetParameterSnapsAndClampsPlainValues)
{
    struct Case
    {
        const char* id;
        float requested;
        float stored;
    };
    // Each case shows snapping or clamping. Bloom rounds to whole steps (1234.6 gives 1235),
    // output clamps at 6 and rounds to tenths (-3.14 gives -3.1), sensitivity's floor is -54 (so
    // -60 clamps there), mix rounds to hundredths (0.456 gives 0.46), space clamps at 0, and mix
    // lock 0.7 goes to 1.
    const Case cases[] = {
        { "bloom", 700.4f, 700.0f },       { "bloom", 1234.6f, 1235.0f },      { "output", 10.0f, 6.0f }, { "output", -3.14f, -3.1f },
        { "sensitivity", -60.0f, -54.0f }, { "sensitivity", -12.34f, -12.3f }, { "mix", 0.456f, 0.46f },  { "space", -1.0f, 0.0f },
        { "bypass", 1.0f, 1.0f },          { "mixlock", 0.7f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh processor for each case, so every case starts from the defaults.
        KestrandProcessor processor;
        processor.setParameter (c.id, c.requested);
        EXPECT_NEAR (plain (processor, c.id), c.stored, 1.0e-4f) << c.id << " = " << c.requested;
    }

    KestrandProcessor processor;
    const auto before = processor.currentPatch();
    // An unknown ID is ignored; no patch value may change.
    processor.setParameter ("no-such-parameter", 1.0f);
    EXPECT_EQ (processor.currentPatch(), before);
}

TEST (Parameters, BloomIsSkewedSoTheMiddleOfTheKnobIs660Ms)
{
    KestrandProcessor processor;
    auto* bloom = processor.parameters.getParameter ("bloom");
    // With p the knob's 0-to-1 position, bloom is round (80 + 2320 p²). So p = 0.5 gives 80 + 580
    // = 660, and the default of 700 sits at p = sqrt (620 / 2320) ≈ 0.517.
    EXPECT_NEAR (bloom->convertFrom0to1 (0.5f), 660.0f, 1.0e-3f);
    EXPECT_NEAR (bloom->getDefaultValue(), 0.517f, 1.0e-3f);
    for (const float p : { 0.0f, 0.1f, 0.25f, 0.9f, 1.0f })
        EXPECT_NEAR (bloom->convertFrom0to1 (p), std::round (80.0f + 2320.0f * p * p), 1.0e-3f);
}

TEST (Parameters, SettingsReportBypassOnlyAboveHalf)
{
    KestrandProcessor processor;
    auto* raw = processor.parameters.getRawParameterValue ("bypass");
    // Storing the raw value directly skips the parameter's snapping, so the threshold itself is
    // tested: 0.5 still reads as off and 0.5001 as on.
    raw->store (0.5f);
    EXPECT_FALSE (processor.settings().bypass);
    raw->store (0.5001f);
    EXPECT_TRUE (processor.settings().bypass);
}

TEST (Parameters, HostTextUsesTheFrameworkDefaults)
{
    KestrandProcessor processor;
    auto* bloom = processor.parameters.getParameter ("bloom");
    auto* output = processor.parameters.getParameter ("output");
    // Text comes from the framework's defaults: bloom at 700 reads "700", output at -3.5 reads
    // "-3.5", and "-12.3" parses back to -12.3.
    EXPECT_EQ (bloom->getText (bloom->getValue(), 100), "700");
    EXPECT_EQ (output->getText (output->convertTo0to1 (-3.5f), 100), "-3.5");
    EXPECT_NEAR (output->convertFrom0to1 (output->getValueForText ("-12.3")), -12.3f, 1.0e-4f);
}
