// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the preset dialogs of the editor decide once the user has chosen: the preset folder they
// open in, and the feedback line after a save or an open. Kept apart from the dialog itself so
// that every outcome can be reached without showing one.

#include <juce_core/juce_core.h>

class KestrandProcessor;

namespace kestrand::presetdialog
{

// "Kestrand Presets" in the user's documents folder, whether it exists or not.
juce::File presetFolder();

// Saves to or opens `chosen` through the processor and returns the new feedback line: a
// success text, the processor's own error text, or "use a .kestrand filename" for a save
// under another extension (nothing is written then). A cancelled dialog, which chose the
// empty file, keeps `currentMessage`.
juce::String outcome (KestrandProcessor& processor, const juce::File& chosen, bool save, const juce::String& currentMessage);

} // namespace kestrand::presetdialog
