// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lv2/Ports.h"
#include "processor/PluginProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kestrand::lv2
{
// One instance of the LV2 plug-in: Kestrand's processor behind LV2's ports, run() and state.
// The host owns the parameters' ports; a port that changes is applied to its parameter before
// the block it plays. Values changed inside the plug-in reach the host through the UI's port
// writes (see Ui.cpp), never through the ports, so nothing bounces between the two.
class Plugin
{
public:
    // Null when the host lacks a feature the plug-in needs (urid:map).
    static std::unique_ptr<Plugin> create (double sampleRate, const LV2_Feature* const* features);

    void connect (std::uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void run (std::uint32_t frames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    KestrandProcessor& processor() noexcept { return *kestrand; }

    // How many states have been restored; the UI tells the host the values after each.
    int restoreCount() const noexcept { return restores.load(); }

    Plugin (double sampleRate, int blockLength, const LV2_URID_Map& map);

private:
    void readParameterPorts() noexcept;
    void publishReadings() noexcept;

    juce::ScopedJuceInitialiser_GUI juceLibrary;
    std::unique_ptr<KestrandProcessor> kestrand;
    const int blockLength;
    const LV2_URID stateKey;
    const LV2_URID atomString;

    std::array<const float*, parameterCount> parameterPorts {};
    // The port values last applied; atomics, as a save on another thread applies them too.
    std::array<std::atomic<float>, parameterCount> lastPortValues {};
    std::array<juce::RangedAudioParameter*, parameterCount> parameters {};
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    float* latencyPort = nullptr;
    float* inputLevelPort = nullptr;
    float* opennessPort = nullptr;
    float* reverbLevelPort = nullptr;

    juce::AudioBuffer<float> block; // refers to the host's output buffers, a piece at a time
    juce::MidiBuffer midi;
    std::atomic<int> restores { 0 };
};
} // namespace kestrand::lv2
