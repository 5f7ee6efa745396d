// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lv2/Ports.h"
#include "processor/PluginProcessor.h"

#include <lv2/atom/forge.h>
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
//
// The host owns the parameters' ports. run() applies a port to its parameter when the host
// changes it, before the block it plays, and only there: the state functions never touch the
// ports. A value that changes inside the plug-in (the editor, a factory sound, a bank switch, a
// restored state) reaches the host through the UI's port writes while a UI is open (Ui.cpp);
// with no UI open, run() reports it on the notify port in the self-automation messages Ardour
// understands. The host then moves its port to the value the parameter already holds, so
// nothing bounces back.
class Plugin
{
public:
    // Plays with whatever features the host offers; without urid:map (a host that offers none,
    // such as lv2apply) it has no state and no notify messages, as such a host can use neither.
    // Null for a sample rate it cannot play at.
    static std::unique_ptr<Plugin> create (double sampleRate, const LV2_Feature* const* features);

    Plugin (double sampleRate, int blockLength, const LV2_URID_Map* map);

    // LV2's instantiation and audio functions, in their threading classes.
    void connect (std::uint32_t port, void* data) noexcept;
    void activate() noexcept;
    void run (std::uint32_t frames) noexcept;

    // The state interface: save may run while audio runs, restore never does. Without urid:map
    // there is no key to store under: both say the feature is missing.
    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    KestrandProcessor& processor() noexcept { return *kestrand; }

    // How many states have been restored; the UI tells the host the values after each.
    int restoreCount() const noexcept { return restores.load(); }

    // From the UI (message thread): whether a UI is telling the host about changes, and which
    // parameters it holds in a gesture, whose ports wait until the gesture ends.
    void uiOpened (bool open) noexcept;
    void holdInGesture (std::size_t row, bool held) noexcept;

    // The value a parameter holds when its port says `portValue` (on the parameter's grid).
    float heldFor (std::size_t row, float portValue) const noexcept;

    // Whether the port of a table row, as run() last saw it, already says `value`: a change
    // that came from the port is not told back to the host.
    bool portHolds (std::size_t row, float value) const noexcept;

private:
    void applyPorts() noexcept;
    void reportChanges() noexcept;
    void publishReadings() noexcept;
    float heldValue (std::size_t row) const noexcept;

    juce::ScopedJuceInitialiser_GUI juceLibrary;
    std::unique_ptr<KestrandProcessor> kestrand;
    const int blockLength;

    struct Urids
    {
        LV2_URID stateKey, atomString, finalize, parameter, value;
    };
    const Urids urids;
    LV2_Atom_Forge forge {};

    std::array<const float*, parameterCount> parameterPorts {};
    std::array<juce::RangedAudioParameter*, parameterCount> parameters {};
    std::array<std::atomic<float>*, parameterCount> heldValues {};

    // Each port as run() last saw it (written by run(), read by the UI), and, for run() alone,
    // each parameter's value as the host last had it (what a port set, or what run() reported).
    std::array<std::atomic<float>, parameterCount> portSeen {};
    std::array<float, parameterCount> hostHas {};

    std::array<std::atomic<bool>, parameterCount> inGesture {};
    std::atomic<int> openUis { 0 };
    std::atomic<int> restores { 0 };

    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    const float* enabledPort = nullptr;
    const float* freeWheelingPort = nullptr;
    float* latencyPort = nullptr;
    float* inputLevelPort = nullptr;
    float* opennessPort = nullptr;
    float* reverbLevelPort = nullptr;
    LV2_Atom_Sequence* notifyPort = nullptr;

    juce::AudioBuffer<float> block; // refers to the host's output buffers, a piece at a time
    juce::MidiBuffer midi;
};
} // namespace kestrand::lv2
