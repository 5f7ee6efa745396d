// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ZoomSetting.h"

#include "editor/Zoom.h"
#include "engine/ExactlyEqual.h"
#include "persistence/BoundedFileReader.h"
#include "persistence/NumberText.h"
#include "persistence/SafeXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>

namespace kestrand::zoom
{
namespace
{
// What JUCE's properties file writes: <PROPERTIES><VALUE name="zoom" val="150"/></PROPERTIES>.
constexpr const char* propertiesTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
constexpr const char* zoomKey = "zoom";

constexpr const char* folderName = JucePlugin_Name;
constexpr const char* fileName = "editor.settings";

juce::File configurationFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework goes straight to ~/.config; the freedesktop rule puts $XDG_CONFIG_HOME first.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        return juce::File (juce::String::fromUTF8 (configHome));
#endif
#if JUCE_MAC
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

// The settings document of a file, read as untrusted text, or nullptr.
std::unique_ptr<juce::XmlElement> readSettings (const juce::File& file)
{
    const auto contents = readUntrustedFile (file);
    if (contents.status != UntrustedFile::Status::ok)
        return nullptr;
    auto document = parseUntrustedXml (contents.text);
    if (document == nullptr || ! document->hasTagName (propertiesTag))
        return nullptr;
    return document;
}

// The zoom step that a value's text names, if it names one.
std::optional<int> stepFromText (const juce::String& text)
{
    if (const auto number = numberFromText (text))
        for (const auto step : steps)
            if (exactlyEqual (*number, static_cast<double> (step)))
                return step;
    return std::nullopt;
}
} // namespace

juce::File settingsFile()
{
    return configurationFolder().getChildFile (folderName).getChildFile (fileName);
}

int rememberedIn (const juce::File& file)
{
    if (const auto document = readSettings (file))
        for (const auto* value : document->getChildWithTagNameIterator (valueTag))
            if (value->getStringAttribute (nameAttribute) == zoomKey)
                return stepFromText (value->getStringAttribute (valueAttribute)).value_or (standard);
    return standard;
}

bool rememberIn (const juce::File& file, int percent)
{
    if (! isStep (percent))
        return false;

    // The framework's properties file reads what it finds when it opens, with a parser that
    // must not see untrusted text: a file that does not read as plain settings goes first.
    if (readSettings (file) == nullptr && ! file.deleteFile())
        return false;

    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved below, at once
    juce::PropertiesFile settings (file, options);
    settings.setValue (zoomKey, percent);
    return settings.save();
}

} // namespace kestrand::zoom
