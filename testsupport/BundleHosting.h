// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <optional>

// What a JUCE host does to find the build's bundles, for the host tests and the host benchmark.
namespace testsupport
{
// Makes `folder` the home folder (creating it). JUCE's LV2 hosting always searches ~/.lv2
// before any other folder, and the first bundle with a plug-in's URI wins, so a copy installed
// there would be loaded instead of the build's own. False if the folder cannot be used.
inline bool useHomeFolder (const char* folder)
{
    const juce::File home { folder };
    // Processes run side by side: another may create the folder between the check and ours.
    return (home.createDirectory().wasOk() || home.isDirectory()) && ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
}

// How a JUCE host describes a plug-in of a bundle, or nothing if the bundle has none of that
// name in that format. A VST3 is found by its path; an LV2 by searching the bundle's folder, as
// a host scans it.
inline std::optional<juce::PluginDescription> findInBundle (juce::AudioPluginFormatManager& manager, const juce::String& formatName,
                                                            const juce::String& path, const juce::String& pluginName)
{
    for (auto* format : manager.getFormats())
    {
        if (format->getName() != formatName)
            continue;

        juce::StringArray identifiers { path };
        if (format->getName() == "LV2")
            identifiers =
                format->searchPathsForPlugins (juce::FileSearchPath (juce::File (path).getParentDirectory().getFullPathName()), false);

        for (const auto& identifier : identifiers)
        {
            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, identifier);
            for (auto* type : types)
                if (type->name == pluginName)
                    return *type;
        }
    }
    return std::nullopt;
}
} // namespace testsupport
