// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2Host.h"

#include <cstdlib>

namespace lv2test
{
UridMap::UridMap() :
    mapFeatureData { this,
                     [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                     {
                         auto& known = static_cast<UridMap*> (handle)->uris;
                         for (std::size_t i = 0; i < known.size(); ++i)
                             if (known[i] == uri)
                                 return static_cast<LV2_URID> (i + 1);
                         known.emplace_back (uri);
                         return static_cast<LV2_URID> (known.size());
                     } },
    unmapData { this,
                [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char*
                {
                    const auto& known = static_cast<UridMap*> (handle)->uris;
                    return urid >= 1 && urid <= known.size() ? known[urid - 1].c_str() : nullptr;
                } },
    mapFeature { LV2_URID__map, &mapFeatureData }
{
}

namespace
{
void loadBundle (LilvWorld* world, std::string path)
{
    if (path.back() != '/')
        path += '/';
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);
}
} // namespace

World::World (const std::string& path) : world (lilv_world_new())
{
    // The vocabularies the description refers to, as lv2-dev installs them; no other plug-in.
    for (const char* vocabulary : { "core", "port-groups", "port-props", "units", "ui", "state", "urid", "options", "buf-size", "atom" })
        loadBundle (world, std::string ("/usr/lib/lv2/") + vocabulary + ".lv2");
    lilv_world_load_specifications (world); // lilv's name for loading the vocabularies' data
    lilv_world_load_plugin_classes (world);
    loadBundle (world, path);
    kestrand = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (KESTRAND_LV2_URI));
}

World::~World()
{
    for (auto* node : nodes)
        lilv_node_free (node);
    lilv_world_free (world);
}

LilvNode* World::uri (const char* text) const
{
    nodes.push_back (lilv_new_uri (world, text));
    return nodes.back();
}

std::string bundlePath()
{
    const char* given = std::getenv ("KESTRAND_LV2_BUNDLE");
    return given != nullptr && *given != '\0' ? given : KESTRAND_LV2_BUNDLE_PATH;
}
} // namespace lv2test
