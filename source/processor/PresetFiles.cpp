// User preset files: one sound (the selected bank's live values and the output trim) as a
// small XML document with the extension ".kestrand".

#include "processor/LoadingScope.h"
#include "persistence/NumberText.h"
#include "processor/PluginProcessor.h"
#include "persistence/BoundedFileReader.h"
#include "persistence/SafeXml.h"

namespace
{
const juce::Identifier presetType { "KestrandPreset" };
const juce::Identifier formatAttribute { "format" };
const char* const outputId = kestrand::parameterIds::output;
constexpr int presetFormat = 1;

// The outcomes the editor shows to the user, word for word.
namespace message
{
    constexpr const char* couldNotSave = "Could not save. Choose a writable folder.";
    constexpr const char* notAPreset = "Not a valid Kestrand preset.";
    constexpr const char* unsupported = "Unsupported preset file.";
    constexpr const char* badControlValue = "Invalid preset control value.";
    constexpr const char* badOutputValue = "Invalid output value.";
}

// Writes the bytes juce::File::replaceWithText writes (UTF-8 without byte-order mark, "\r\n"
// line ends, through a hidden temporary file beside the target), but replaces the target only
// once every byte has reached the temporary file; replaceWithText renames the temporary file
// over the target even after a short write, leaving a cut-off file behind.
bool replaceWithTextCompletely (const juce::File& target, const juce::String& text)
{
    // A folder of that name is never replaced (JUCE would remove an empty one).
    if (target.isDirectory())
        return false;

    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, "\r\n");

    const juce::TemporaryFile temporary { target, juce::TemporaryFile::useHiddenFile };
    {
        juce::FileOutputStream out { temporary.getFile() };
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.getFile().getSize() == static_cast<juce::int64> (bytes.getDataSize())
        && temporary.overwriteTargetFileWithTemporary();
}

// A value attribute of a preset, checked as the plug-in state checks its values.
std::optional<double> readValue (const KestrandProcessor& processor, const juce::XmlElement& preset, const char* id)
{
    if (! preset.hasAttribute (id))
        return std::nullopt;

    const auto value = kestrand::numberFromText (preset.getStringAttribute (id));
    if (value && processor.validValue (id, *value))
        return value;
    return std::nullopt;
}
} // namespace

juce::Result KestrandProcessor::savePresetFile (const juce::File& file) const
{
    juce::XmlElement preset { presetType };
    preset.setAttribute (formatAttribute, presetFormat);

    const auto patch = currentPatch();
    for (std::size_t i = 0; i < ids.size(); ++i)
        preset.setAttribute (ids[i], static_cast<double> (patch[i]));
    preset.setAttribute (outputId, static_cast<double> (outputValue->load()));

    if (replaceWithTextCompletely (file, preset.toString (juce::XmlElement::TextFormat())))
        return juce::Result::ok();
    return juce::Result::fail (message::couldNotSave);
}

juce::Result KestrandProcessor::loadPresetFile (const juce::File& file)
{
    using Status = kestrand::UntrustedFile::Status;

    const auto contents = kestrand::readUntrustedFile (file);
    if (contents.status == Status::notAFile || contents.status == Status::tooLarge)
        return juce::Result::fail (message::notAPreset);

    const auto preset = contents.status == Status::ok ? kestrand::parseUntrustedXml (contents.text) : nullptr;
    if (preset == nullptr || ! preset->hasTagName (presetType.toString()) || preset->getIntAttribute (formatAttribute, 0) != presetFormat)
        return juce::Result::fail (message::unsupported);

    Patch patch {};
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        const auto value = readValue (*this, *preset, ids[i]);
        if (! value)
            return juce::Result::fail (message::badControlValue);
        patch[i] = static_cast<float> (*value);
    }

    const auto output = readValue (*this, *preset, outputId);
    if (! output)
        return juce::Result::fail (message::badOutputValue);

    {
        const LoadingScope scope { loading };
        applyPatch (patch, true);
        setParameter (outputId, static_cast<float> (*output));
    }

    updateHostDisplay();
    return juce::Result::ok();
}
