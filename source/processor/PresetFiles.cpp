// SPDX-License-Identifier: GPL-3.0-or-later
// User preset files (persistence/PresetFile.h): the selected bank's live sound and the output
// trim, saved and opened.

#include "persistence/PresetFile.h"
#include "processor/LoadingScope.h"
#include "processor/PluginProcessor.h"

juce::Result KestrandProcessor::savePresetFile (const juce::File& file) const
{
    return kestrand::writePresetFile (file, { currentPatch(), outputValue->load() });
}

juce::Result KestrandProcessor::loadPresetFile (const juce::File& file)
{
    const auto read = kestrand::readPresetFile (file);
    if (read.outcome.failed())
        return read.outcome;

    {
        const LoadingScope scope { loadingFlag };
        applyPatch (read.sound.patch, true);
        setParameter (kestrand::parameterIds::output, read.sound.outputDb);
    }

    updateHostDisplay();
    return juce::Result::ok();
}
