// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// User preset files: one sound (a patch and the output trim) as a small XML document with the
// extension ".kestrand", written completely or not at all and read as untrusted input.

#include "parameters/ParameterTable.h"

#include <juce_core/juce_core.h>

namespace kestrand
{

// One sound as a preset file holds it.
struct PresetSound
{
    Patch patch {};
    float outputDb = 0.0f;
};

// The outcomes the editor shows to the user, word for word.
namespace presetMessages
{
inline constexpr const char* couldNotSave = "Could not save. Choose a writable folder.";
inline constexpr const char* notAPreset = "Not a valid Kestrand preset.";
inline constexpr const char* unsupported = "Unsupported preset file.";
inline constexpr const char* badControlValue = "Invalid preset control value.";
inline constexpr const char* badOutputValue = "Invalid output value.";
} // namespace presetMessages

// Saves a sound into a preset file; fails with presetMessages::couldNotSave, leaving any
// previous file whole.
juce::Result writePresetFile (const juce::File& file, const PresetSound& sound);

// What opening a preset file gave: its sound, every value checked against the parameter
// table, or a failure with one of presetMessages.
struct PresetFileRead
{
    juce::Result outcome = juce::Result::ok();
    PresetSound sound;
};

PresetFileRead readPresetFile (const juce::File& file);

} // namespace kestrand
