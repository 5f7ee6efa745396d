// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// kestrand-snapshot's work: bring a processor to the asked-for state, draw its editor off
// screen, and write the picture as PNG. No display is involved at any step.

#include "snapshot/SnapshotOptions.h"

#include <juce_graphics/juce_graphics.h>

class KestrandProcessor;

namespace kestrand::snapshot
{

// Selects the bank, loads the factory sound or preset file, then sets the --set values. Fails,
// with the preset file's own message, only when the file cannot be opened as a preset.
juce::Result applyOptions (KestrandProcessor& processor, const SnapshotOptions& options);

// Opens the processor's editor, lets its refresh run for a few ticks through the message loop,
// and draws it with all its children into an image of the editor's size. The message loop is
// stopped afterwards, so this runs once per process.
juce::Image renderEditor (KestrandProcessor& processor);

// Writes the image as PNG through a temporary file, so a failed write leaves no partial file
// and an existing file stays as it was.
juce::Result writePng (const juce::Image& image, const juce::File& file);

} // namespace kestrand::snapshot
