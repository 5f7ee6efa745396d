// SPDX-License-Identifier: GPL-3.0-or-later
#include "persistence/PresetFile.h"

#include "persistence/BoundedFileReader.h"
#include "persistence/SafeXml.h"
#include "persistence/StoredValue.h"
#include "persistence/TextFileWriter.h"

#include <optional>

namespace kestrand
{
namespace
{
// The root tag and this format number mark a file as a preset; readPresetDocument rejects any
// document with another tag or another format.
constexpr const char* presetTag = "KestrandPreset";
constexpr const char* formatAttribute = "format";
constexpr int presetFormat = 1;

// Writes every patch value under its patch id, then the output trim, all as doubles, which are the
// same attributes readPresetDocument requires back.
juce::XmlElement presetDocument (const PresetSound& sound)
{
    juce::XmlElement preset { presetTag };
    preset.setAttribute (formatAttribute, presetFormat);

    for (std::size_t i = 0; i < patchIds.size(); ++i)
        preset.setAttribute (patchIds[i], static_cast<double> (sound.patch[i]));
    preset.setAttribute (parameterIds::output, static_cast<double> (sound.outputDb));
    return preset;
}

// A value attribute of a preset, checked as the plug-in state checks its values.
std::optional<double> readValue (const juce::XmlElement& preset, const char* id)
{
    // A missing attribute fails here rather than reading as empty text, so a preset must carry
    // every value.
    if (! preset.hasAttribute (id))
        return std::nullopt;
    return storableValueFromText (id, preset.getStringAttribute (id));
}

PresetFileRead failure (const char* message)
{
    return { juce::Result::fail (message), {} };
}

PresetFileRead readPresetDocument (const juce::XmlElement& preset)
{
    // getIntAttribute gives 0 when the format attribute is missing, so such a document fails like
    // one of another format.
    if (! preset.hasTagName (presetTag) || preset.getIntAttribute (formatAttribute, 0) != presetFormat)
        return failure (presetMessages::unsupported);

    PresetFileRead read;
    for (std::size_t i = 0; i < patchIds.size(); ++i)
    {
        // One missing or out-of-range control value fails the whole read, so a partly filled sound
        // is never returned.
        const auto value = readValue (preset, patchIds[i]);
        if (! value)
            return failure (presetMessages::badControlValue);
        read.sound.patch[i] = static_cast<float> (*value);
    }

    const auto output = readValue (preset, parameterIds::output);
    if (! output)
        return failure (presetMessages::badOutputValue);
    read.sound.outputDb = static_cast<float> (*output);

    return read;
}
} // namespace

juce::Result writePresetFile (const juce::File& file, const PresetSound& sound)
{
    // Only a true result from replaceWithTextCompletely counts as saved; any other outcome is
    // reported with the editor's save message.
    if (replaceWithTextCompletely (file, presetDocument (sound).toString (juce::XmlElement::TextFormat())))
        return juce::Result::ok();
    return juce::Result::fail (presetMessages::couldNotSave);
}

PresetFileRead readPresetFile (const juce::File& file)
{
    using Status = UntrustedFile::Status;

    const auto contents = readUntrustedFile (file);
    // Missing files, folders, devices and files over the byte limit all read as not a preset.
    if (contents.status == Status::notAFile || contents.status == Status::tooLarge)
        return failure (presetMessages::notAPreset);

    // An unreadable file skips parsing and yields nullptr, so it is reported as unsupported, just
    // like unsafe or malformed text.
    const auto preset = contents.status == Status::ok ? parseUntrustedXml (contents.text) : nullptr;
    if (preset == nullptr)
        return failure (presetMessages::unsupported);

    return readPresetDocument (*preset);
}

} // namespace kestrand
