// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small LV2 host on lilv, as the plain C hosts (lv2file, jalv) are built: it reads the
// bundle's description and drives an instance through its ports, with nothing of JUCE between.

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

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
} // namespace lv2test
