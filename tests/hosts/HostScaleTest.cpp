// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

// The editor of the built VST3 as a host opens it: its size is the host's content scale (JUCE's
// hosting hands the plug-in's view the scale it is given) times the zoom the user chose last.
namespace
{
// Points $XDG_CONFIG_HOME at a folder holding a settings file that remembers `percent`, as the
// editor's zoom menu leaves it, and puts the variable back afterwards.
struct RememberedZoom
{
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrand-host-scale-test-" + juce::Uuid().toString());
    const char* const saved = std::getenv ("XDG_CONFIG_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";

    explicit RememberedZoom (int percent)
    {
        folder.getChildFile ("Kestrand").createDirectory();
        folder.getChildFile ("Kestrand/editor.settings")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"zoom\" val=\""
                              + juce::String (percent) + "\"/>\n</PROPERTIES>\n");
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~RememberedZoom()
    {
        if (saved != nullptr)
            ::setenv ("XDG_CONFIG_HOME", savedValue.c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
        folder.deleteRecursively();
    }
};

// The main screen's area, where there is a screen: a window that would not fit it is made
// smaller.
std::optional<juce::Rectangle<int>> mainScreen()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); display != nullptr)
        return display->userArea;
    return std::nullopt;
}
} // namespace

TEST (HostScale, TheVst3EditorIsTheHostsScaleTimesTheRememberedZoom)
{
    juce::AudioPluginFormatManager manager;
    testsupport::addFormatsForBuiltBundles (manager);
    auto plugin = testsupport::loadBundle (manager, testsupport::bundles[0]);
    ASSERT_NE (plugin, nullptr);

    for (const auto zoom : { 75, 100, 125, 150, 200 })
    {
        const RememberedZoom remembered (zoom);
        const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        for (const auto hostScale : { 1.0f, 2.0f, 1.0f })
        {
            editor->setScaleFactor (hostScale);
            const auto scale = hostScale * static_cast<float> (zoom) / 100.0f;
            const juce::Rectangle<int> expected (juce::roundToInt (1080.0f * scale), juce::roundToInt (720.0f * scale));
            const auto story = "host scale " + juce::String (hostScale) + " at " + juce::String (zoom) + " %";
            if (const auto screen = mainScreen(); screen.has_value() && ! screen->contains (expected))
            {
                EXPECT_TRUE (screen->withZeroOrigin().contains (editor->getLocalBounds())) << story << ": fitted to the screen";
            }
            else
            {
                EXPECT_EQ (editor->getLocalBounds(), expected) << story;
            }
        }
    }
}
