// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testsupport/BundleHosting.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

// The bundles under test and how a JUCE host finds and opens them.
namespace testsupport
{
struct Bundle
{
    const char* format;
    const char* path;
};

// A bundle's path: the build's own, unless the environment variable of the same name gives
// another one, such as the copy a package installed into a scratch root.
inline const char* bundlePath (const char* variable, const char* built)
{
    const char* given = std::getenv (variable);
    return given != nullptr && *given != '\0' ? given : built;
}

inline const Bundle bundles[] = {
    { "VST3", bundlePath ("KESTRAND_VST3_BUNDLE", KESTRAND_VST3_BUNDLE) },
    { "LV2", bundlePath ("KESTRAND_LV2_BUNDLE", KESTRAND_LV2_BUNDLE) },
};

// Adds JUCE's VST3 and LV2 formats, with a home folder of the tests' own (see useHomeFolder).
inline void addFormatsForBuiltBundles (juce::AudioPluginFormatManager& manager)
{
    static const bool homeIsOurs = useHomeFolder (KESTRAND_HOST_TEST_HOME);
    ASSERT_TRUE (homeIsOurs) << "could not use " << KESTRAND_HOST_TEST_HOME << " as the home folder";
    manager.addDefaultFormats();
}

// Names a parameterised test after the bundle's format.
inline std::string bundleName (const testing::TestParamInfo<Bundle>& info)
{
    return info.param.format;
}

// How a host describes Kestrand from a bundle, or nothing (with a test failure saying why).
inline std::optional<juce::PluginDescription> describeBundle (juce::AudioPluginFormatManager& manager, const Bundle& bundle)
{
    auto description = findInBundle (manager, bundle.format, bundle.path, "Kestrand");
    if (! description)
        ADD_FAILURE() << "no " << bundle.format << " plug-in named Kestrand in " << bundle.path;
    return description;
}

// An instance of Kestrand from a bundle, or nullptr (with a test failure saying why).
inline std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::AudioPluginFormatManager& manager, const Bundle& bundle)
{
    const auto description = describeBundle (manager, bundle);
    if (! description)
        return nullptr;

    juce::String error;
    auto instance = manager.createPluginInstance (*description, 48000.0, 512, error);
    if (instance == nullptr)
        ADD_FAILURE() << bundle.format << ": " << error;
    return instance;
}
} // namespace testsupport
