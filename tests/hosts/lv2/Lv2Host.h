// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small LV2 host on lilv, as the plain C hosts (lv2file, jalv) are built: it reads the
// bundle's description and drives an instance through its ports, with nothing of JUCE between.

#include "parameters/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2test
{
// The URIs the host has mapped; the same map for the world, the instance and its states.
class UridMap
{
public:
    UridMap();
    const LV2_URID_Map& map() const { return mapFeatureData; }
    const LV2_URID_Unmap& unmap() const { return unmapData; }
    const LV2_Feature* feature() const { return &mapFeature; }

private:
    std::vector<std::string> uris;
    LV2_URID_Map mapFeatureData;
    LV2_URID_Unmap unmapData;
    LV2_Feature mapFeature;
};

// The bundle loaded into a lilv world of its own, with the LV2 vocabularies Debian installs.
class World
{
public:
    explicit World (const std::string& bundlePath);
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    LilvWorld* get() const { return world; }
    const LilvPlugin* plugin() const { return kestrand; } // nullptr when the bundle does not describe it
    LilvNode* uri (const char* text) const;               // owned by the world until it is freed

private:
    LilvWorld* world;
    const LilvPlugin* kestrand = nullptr;
    mutable std::vector<LilvNode*> nodes;
};

// The bundle's path: the build's own, or the one KESTRAND_LV2_BUNDLE names.
std::string bundlePath();

// The processor's state in the state string of a saved state (Turtle text), or nullptr.
std::unique_ptr<juce::XmlElement> pluginStateIn (const std::string& turtle);

// The parameters in the fixture's state (the earlier LV2's session), by table row.
std::map<std::size_t, float> oldSessionValues();

// The plug-in's readings: four numbers the instance writes to its output control ports.
struct Readings
{
    float latency = -1.0f, inputLevel = 0.0f, openness = -1.0f, reverbLevel = 0.0f;
};

// A value the plug-in reported on its notify port: Ardour's self-automation "finalize".
struct Report
{
    std::uint32_t port;
    float value;
};

// An instance at 48 kHz with every port connected, as lv2file connects them, and the notify
// port as Ardour connects it; activated.
class Instance
{
public:
    static constexpr double rate = 48000.0;

    Instance (const World& world, const UridMap& urids);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // Runs `frames` frames of the two channels in place, from `start` on.
    void run (std::vector<float>& left, std::vector<float>& right, std::size_t start, std::uint32_t frames);

    // Sets the port of the parameter `id`.
    void set (const char* id, float value);

    // What the last run reported on the notify port.
    std::vector<Report> reports() const;

    LilvInstance* instance = nullptr;
    std::array<float, kestrand::parameterTable.size()> controls {};
    float enabled = 1.0f;
    float freeWheeling = 0.0f;
    Readings readings;

private:
    const UridMap& urids;
    std::array<const LV2_Feature*, 2> features;
    std::array<std::uint64_t, 512> notifyBuffer {}; // 64-bit aligned, as atoms are
};
} // namespace lv2test
