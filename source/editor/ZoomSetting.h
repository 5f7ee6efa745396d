// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The zoom the user chose last, kept for every new Kestrand window of every host in a small
// settings file of the user's own (a JUCE properties file), apart from the plug-in's state.
// The file is read as untrusted text: whatever is found there that is not a zoom step gives
// the standard zoom, and the next choice replaces the file whole.

#include <juce_core/juce_core.h>

namespace kestrand::zoom
{

// "Kestrand/editor.settings" in the user's configuration folder: $XDG_CONFIG_HOME or ~/.config
// on Linux, the application data folder elsewhere.
juce::File settingsFile();

// The zoom step a settings file remembers; the standard zoom when the file is missing,
// unreadable, too large, not plain XML or names no step.
int rememberedIn (const juce::File& file);

// Keeps a zoom step in a settings file, replacing a file that rememberedIn could not read.
// False when the step is not one or the file could not be written.
bool rememberIn (const juce::File& file, int percent);

} // namespace kestrand::zoom
