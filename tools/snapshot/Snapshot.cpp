// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshot/Snapshot.h"

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrand::snapshot
{
namespace
{
// Long enough for several 30 Hz refreshes, so the editor shows the processor's state.
constexpr int settleMs = 200;
} // namespace

// Applies the options in a fixed order: the bank, the factory sound, the preset file, then each
// --set value. The parser lets through at most one of the two sound sources.
juce::Result applyOptions (KestrandProcessor& processor, const SnapshotOptions& options)
{
    processor.selectBank (options.bank);

    // -1 means no factory sound was asked for.
    if (options.presetIndex >= 0)
        processor.loadPreset (options.presetIndex);

    if (! options.presetFile.empty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.presetFile);
        const auto result = processor.loadPresetFile (file);
        if (result.failed())
            return juce::Result::fail (juce::String (options.presetFile) + ": " + result.getErrorMessage());
    }

    for (const auto& setting : options.settings)
        processor.setParameter (setting.parameter->id, setting.value);

    return juce::Result::ok();
}

juce::Image renderEditor (KestrandProcessor& processor)
{
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    // The queued timer stops the loop after 200 ms; runDispatchLoop below blocks until then, and
    // the editor refreshes meanwhile.
    juce::Timer::callAfterDelay (settleMs, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    // The image is drawn at scale 1.0, with child components included.
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}

juce::Result writePng (const juce::Image& image, const juce::File& file)
{
    // The temporary file sits beside the target and is deleted when it goes out of scope unless it
    // has been moved over the target.
    const juce::TemporaryFile temporary (file);
    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        // The comma expression flushes first, so the status check also covers the last buffered
        // bytes.
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream) || (stream.flush(), stream.getStatus().failed()))
            return juce::Result::fail (file.getFullPathName() + ": could not write the picture");
    }

    // Replaces the target only after the whole picture has been written.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (file.getFullPathName() + ": could not write the picture");
    return juce::Result::ok();
}

} // namespace kestrand::snapshot
