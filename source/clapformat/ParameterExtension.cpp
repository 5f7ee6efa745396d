// SPDX-License-Identifier: GPL-3.0-or-later
#include "clapformat/ParameterExtension.h"

#include "parameters/ParameterTable.h"
#include "processor/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap-juce-extensions/clap-juce-extensions.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kestrand::clapformat
{
namespace
{
// The wrapper's extension: one table for every instance, stored again by each get_extension.
std::atomic<const clap_plugin_params*> wrapped { nullptr };

// Every entry point below reads the table through here, so parameterExtension must already have
// stored a non-null table before a host reaches any of them.
const clap_plugin_params& wrapper()
{
    return *wrapped.load();
}

// The processor's parameter behind a CLAP parameter: the wrapper's cookie for it names it.
const juce::RangedAudioParameter* parameterOf (const clap_param_info& info)
{
    // The wrapper's cookie is read as its JUCEParameterVariant, and a null cookie gives nullptr
    // rather than a parameter.
    const auto* variant = static_cast<const JUCEParameterVariant*> (info.cookie);
    return variant != nullptr ? variant->rangedParameter : nullptr;
}

// The parameter with a CLAP id, or nullptr. Hosts ask for texts on the main thread, where the
// wrapper's list of nine is read.
const juce::RangedAudioParameter* findParameter (const clap_plugin* plugin, clap_id id)
{
    // The search walks the wrapper's list by index and compares CLAP ids, asking for the count
    // again on each call. An unknown id falls through to nullptr.
    const auto count = wrapper().count (plugin);
    for (std::uint32_t index = 0; index < count; ++index)
        if (clap_param_info info {}; wrapper().get_info (plugin, index, &info) && info.id == id)
            return parameterOf (info);
    return nullptr;
}

bool getInfo (const clap_plugin* plugin, std::uint32_t index, clap_param_info* info)
{
    if (! wrapper().get_info (plugin, index, info))
        return false;
    // The bypass flag is only added. Every other field stays as the wrapper filled it, and an
    // entry without a cookie is passed on unchanged.
    if (const auto* parameter = parameterOf (*info); parameter != nullptr && parameter->paramID == parameterIds::bypass)
        info->flags |= CLAP_PARAM_IS_BYPASS;
    return true;
}

bool valueToText (const clap_plugin* plugin, clap_id id, double value, char* text, std::uint32_t capacity)
{
    const auto* parameter = findParameter (plugin, id);
    // A capacity of zero must be refused here, because capacity - 1 below would otherwise wrap
    // around to a huge length.
    if (parameter == nullptr || text == nullptr || capacity == 0)
        return false;

    const auto shown = parameterText::fromValue (*parameter, value).toStdString();
    // Text longer than the buffer is cut short and still ends in a terminator. For example, a
    // six-character text with capacity 5 copies four characters and then writes the '\0'.
    const auto length = std::min<std::size_t> (shown.size(), capacity - 1);
    std::memcpy (text, shown.data(), length);
    text[length] = '\0';
    return true;
}

bool textToValue (const clap_plugin* plugin, clap_id id, const char* text, double* value)
{
    // An unknown id or a null pointer returns false without writing to *value.
    const auto* parameter = findParameter (plugin, id);
    if (parameter == nullptr || text == nullptr || value == nullptr)
        return false;

    *value = parameterText::toValue (*parameter, juce::String::fromUTF8 (text));
    return true;
}

// Values, the count and flushing go straight to the wrapper. Only the info and the two text
// conversions differ from its table.
bool getValue (const clap_plugin* plugin, clap_id id, double* value)
{
    return wrapper().get_value (plugin, id, value);
}

std::uint32_t count (const clap_plugin* plugin)
{
    return wrapper().count (plugin);
}

void flush (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out)
{
    wrapper().flush (plugin, in, out);
}

// The members follow the field order of clap_plugin_params: count, get_info, get_value,
// value_to_text, text_to_value and flush.
const clap_plugin_params extension { count, getInfo, getValue, valueToText, textToValue, flush };
} // namespace

const clap_plugin_params* parameterExtension (const clap_plugin_params* wrappersExtension)
{
    if (wrappersExtension == nullptr)
        return nullptr;
    // Each call overwrites the one shared slot, and every instance receives the same static table.
    // The plugin pointer passed into each function is what tells instances apart.
    wrapped.store (wrappersExtension);
    return &extension;
}

} // namespace kestrand::clapformat
