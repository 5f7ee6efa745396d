// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Plugin.h"

#include "engine/ExactlyEqual.h"
#include "lv2/Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrand::lv2
{
namespace
{
// The block length prepared for when the host offers none; longer blocks are played in pieces.
constexpr int defaultBlockLength = 1024;

// The URID of `uri`, or 0 (no URID) when the host maps none.
LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
{
    return map != nullptr ? map->map (map->handle, uri) : 0;
}

// The nominal block length from the host's options, else the maximum, else the default.
int blockLengthFrom (const LV2_Options_Option* options, const LV2_URID_Map* map)
{
    if (options == nullptr || map == nullptr)
        return defaultBlockLength;
    const LV2_URID atomInt = mapped (map, LV2_ATOM__Int);
    const LV2_URID nominal = mapped (map, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID maximum = mapped (map, LV2_BUF_SIZE__maxBlockLength);
    int found = 0;
    for (auto* option = options; option->key != 0; ++option)
        if (option->type == atomInt && option->size == sizeof (int32_t) && option->value != nullptr
            && (option->key == nominal || (option->key == maximum && found == 0)))
            found = *static_cast<const int32_t*> (option->value);
    return found > 0 && found <= (1 << 20) ? found : defaultBlockLength;
}

// Whether a port's value differs from the one seen before (NaN counts as itself).
bool changed (float now, float before) noexcept
{
    return ! kestrand::exactlyEqual (now, before) && ! (std::isnan (now) && std::isnan (before));
}

float decibels (float level) noexcept
{
    if (! (level > 0.0f))
        return levelFloorDb;
    return std::clamp (20.0f * std::log10 (level), levelFloorDb, levelCeilingDb);
}
} // namespace

std::unique_ptr<Plugin> Plugin::create (double sampleRate, const LV2_Feature* const* features)
{
    if (! (sampleRate > 0.0))
        return nullptr;
    const auto* map = featureData<const LV2_URID_Map> (features, LV2_URID__map);
    const auto* options = featureData<const LV2_Options_Option> (features, LV2_OPTIONS__options);
    return std::make_unique<Plugin> (sampleRate, blockLengthFrom (options, map), map);
}

Plugin::Plugin (double sampleRate, int blockLengthToUse, const LV2_URID_Map* map) :
    kestrand (
        []
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_LV2;
            return std::make_unique<KestrandProcessor>();
        }()),
    blockLength (blockLengthToUse),
    urids { mapped (map, (juce::String (KESTRAND_LV2_URI) + stateSuffix).toRawUTF8()), mapped (map, LV2_ATOM__String),
            mapped (map, automateFinalize), mapped (map, automateParameter), mapped (map, automateValue) }
{
    if (map != nullptr)
    {
        auto forgeMap = *map;
        lv2_atom_forge_init (&forge, &forgeMap);
    }

    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        parameters[row] = kestrand->parameters.getParameter (parameterTable[row].id);
        heldValues[row] = kestrand->parameters.getRawParameterValue (parameterTable[row].id);
        portSeen[row].store (parameterTable[row].defaultValue);
        hostHas[row] = parameterTable[row].defaultValue;
    }
    // The rate never changes for an instance: the processor is prepared once, here.
    kestrand->setRateAndBufferSizeDetails (sampleRate, blockLength);
    kestrand->prepareToPlay (sampleRate, blockLength);
    midi.ensureSize (256);
}

void Plugin::connect (std::uint32_t port, void* data) noexcept
{
    if (isParameterPort (port))
        parameterPorts[parameterRow (port)] = static_cast<const float*> (data);
    else if (port == audioInLeft || port == audioInRight)
        inputs[port - audioInLeft] = static_cast<const float*> (data);
    else if (port == audioOutLeft || port == audioOutRight)
        outputs[port - audioOutLeft] = static_cast<float*> (data);
    else if (port == enabled)
        enabledPort = static_cast<const float*> (data);
    else if (port == freeWheeling)
        freeWheelingPort = static_cast<const float*> (data);
    else if (port == latency)
        latencyPort = static_cast<float*> (data);
    else if (port == inputLevel)
        inputLevelPort = static_cast<float*> (data);
    else if (port == openness)
        opennessPort = static_cast<float*> (data);
    else if (port == reverbLevel)
        reverbLevelPort = static_cast<float*> (data);
    else if (port == notify)
        notifyPort = static_cast<LV2_Atom_Sequence*> (data);
}

void Plugin::activate() noexcept
{
    // A freshly activated plug-in starts from silence, at the values the ports hold when the
    // first block runs (hosts may set them after activating).
    kestrand->startFromSilence();
}

void Plugin::run (std::uint32_t frames) noexcept
{
    if (freeWheelingPort != nullptr)
        if (const bool offline = *freeWheelingPort > 0.0f; offline != kestrand->isNonRealtime())
            kestrand->setNonRealtime (offline);

    applyPorts();

    if (std::find (inputs.begin(), inputs.end(), nullptr) == inputs.end()
        && std::find (outputs.begin(), outputs.end(), nullptr) == outputs.end())
    {
        for (std::size_t channel = 0; channel < 2; ++channel)
            if (inputs[channel] != outputs[channel])
                std::memmove (outputs[channel], inputs[channel], frames * sizeof (float));

        const bool hostBypassed = enabledPort != nullptr && ! (*enabledPort > 0.0f);
        for (std::uint32_t done = 0; done < frames;)
        {
            const auto count = static_cast<int> (std::min<std::uint32_t> (frames - done, static_cast<std::uint32_t> (blockLength)));
            float* channels[] = { outputs[0] + done, outputs[1] + done };
            block.setDataToReferTo (channels, 2, count);
            if (hostBypassed)
                kestrand->processBlockBypassed (block, midi);
            else
                kestrand->processBlock (block, midi);
            done += static_cast<std::uint32_t> (count);
        }
    }

    reportChanges();
    publishReadings();
}

float Plugin::heldValue (std::size_t row) const noexcept
{
    return heldValues[row]->load (std::memory_order_relaxed);
}

float Plugin::heldFor (std::size_t row, float portValue) const noexcept
{
    const auto& parameter = *parameters[row];
    const float plain = parameterTable[row].isSwitch ? switchValue (portValue) : portValue;
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (plain));
}

bool Plugin::portHolds (std::size_t row, float value) const noexcept
{
    return kestrand::exactlyEqual (heldFor (row, portSeen[row].load (std::memory_order_relaxed)), value);
}

void Plugin::applyPorts() noexcept
{
    // While a whole sound is being written the ports wait; what they hold is applied after it.
    if (kestrand->loading.load())
        return;

    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        const float* port = parameterPorts[row];
        if (port == nullptr || ! changed (*port, portSeen[row].load (std::memory_order_relaxed)))
            continue;
        portSeen[row].store (*port, std::memory_order_relaxed);

        // The editor holds this parameter in a gesture: it, not the port, has the value now,
        // and it writes the port at every step.
        if (! inGesture[row].load (std::memory_order_relaxed))
        {
            auto& parameter = *parameters[row];
            const float normalised = parameter.convertTo0to1 (parameterTable[row].isSwitch ? switchValue (*port) : *port);
            // As a host's automation reaches a parameter in JUCE's own wrappers: the value, then
            // its listeners (the value the processor reads, the editor's controls); no gesture,
            // and nothing told back to the host (the UI sees that the port holds it).
            if (! kestrand::exactlyEqual (parameter.getValue(), normalised))
            {
                parameter.setValue (normalised);
                parameter.sendValueChangedMessageToListeners (normalised);
            }
        }
        hostHas[row] = heldValue (row);
    }
}

void Plugin::reportChanges() noexcept
{
    if (notifyPort == nullptr || urids.finalize == 0)
        return;

    // The host gives the space it has in the port's size; what is written replaces it.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (notifyPort), notifyPort->atom.size);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head (&forge, &sequence, 0) == 0)
        return;

    // A UI that is open tells the host itself; while a sound is being written, nothing is told.
    if (openUis.load (std::memory_order_relaxed) == 0 && ! kestrand->loading.load())
    {
        for (std::size_t row = 0; row < parameterTable.size(); ++row)
        {
            const float value = heldValue (row);
            if (! changed (value, hostHas[row]))
                continue;

            // Ardour's self-automation "finalize": the host sets its control of the port.
            LV2_Atom_Forge_Frame message;
            const bool written = lv2_atom_forge_frame_time (&forge, 0) != 0
                                 && lv2_atom_forge_object (&forge, &message, 0, urids.finalize) != 0
                                 && lv2_atom_forge_key (&forge, urids.parameter) != 0
                                 && lv2_atom_forge_int (&forge, static_cast<std::int32_t> (parameterPort (row))) != 0
                                 && lv2_atom_forge_key (&forge, urids.value) != 0 && lv2_atom_forge_float (&forge, value) != 0;
            if (! written)
                break;
            lv2_atom_forge_pop (&forge, &message);
            hostHas[row] = value;
        }
    }
    lv2_atom_forge_pop (&forge, &sequence);
}

void Plugin::publishReadings() noexcept
{
    if (latencyPort != nullptr)
        *latencyPort = 0.0f;
    if (inputLevelPort != nullptr)
        *inputLevelPort = decibels (kestrand->inputLevel.load (std::memory_order_relaxed));
    if (opennessPort != nullptr)
        *opennessPort = kestrand->breathingGain.load (std::memory_order_relaxed);
    if (reverbLevelPort != nullptr)
        *reverbLevelPort = decibels (kestrand->wetLevel.load (std::memory_order_relaxed));
}

void Plugin::uiOpened (bool open) noexcept
{
    openUis.fetch_add (open ? 1 : -1);
}

void Plugin::holdInGesture (std::size_t row, bool held) noexcept
{
    if (row < inGesture.size())
        inGesture[row].store (held);
}

LV2_State_Status Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (urids.stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    // What the processor holds, as the VST3 stores it; the processor copies its state safely
    // while audio runs, and the ports are the host's to save.
    juce::MemoryBlock state;
    kestrand->getStateInformation (state);
    const auto text = state.toBase64Encoding();
    return store (handle, urids.stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, urids.atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (urids.stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, urids.stateKey, &size, &type, &flags));
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != urids.atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock state;
    if (! state.fromBase64Encoding (juce::String::fromUTF8 (data, static_cast<int> (strnlen (data, size)))))
        return LV2_STATE_ERR_UNKNOWN;
    kestrand->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    restores.fetch_add (1);
    return LV2_STATE_SUCCESS;
}
} // namespace kestrand::lv2
