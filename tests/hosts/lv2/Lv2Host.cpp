// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lv2Host.h"

#include "lv2/Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace lv2test
{
// The map hands out URIDs as one-based positions in uris, so 0 is never issued and a URI mapped
// twice gets the same number back; for example, the first URI gets 1, a second gets 2, and the
// first again gets 1.
UridMap::UridMap() :
    mapFeatureData { this,
                     [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                     {
                         auto& known = static_cast<UridMap*> (handle)->uris;
                         // The search is linear in the number of URIs mapped so far, which is
                         // acceptable for the few a test maps.
                         for (std::size_t i = 0; i < known.size(); ++i)
                             if (known[i] == uri)
                                 return static_cast<LV2_URID> (i + 1);
                         // A new URI goes at the end, so its URID is the new size.
                         known.emplace_back (uri);
                         return static_cast<LV2_URID> (known.size());
                     } },
    unmapData { this,
                [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) -> const char*
                {
                    const auto& known = static_cast<UridMap*> (handle)->uris;
                    // Unmapping turns the URID back into a position and returns nullptr for 0 or
                    // for a number never issued; with two URIs known, 3 gives nullptr.
                    return urid >= 1 && urid <= known.size() ? known[urid - 1].c_str() : nullptr;
                } },
    mapFeature { LV2_URID__map, &mapFeatureData }
{
}

namespace
{
// The path is taken by value so the trailing slash, which a bundle's directory URI needs, is added
// to a copy rather than to the caller's string.
void loadBundle (LilvWorld* world, std::string path)
{
    if (path.back() != '/')
        path += '/';
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);
}
} // namespace

// The plug-in lookup needs the LV2 vocabularies and plug-in classes to be loaded before the bundle
// itself.
World::World (const std::string& path) : world (lilv_world_new())
{
    // The vocabularies the description refers to, as lv2-dev installs them (their bundles, then
    // the data their namespaces point to); no other plug-in.
    const std::pair<const char*, const char*> vocabularies[] {
        { "core", LV2_CORE_URI },
        { "port-groups", LV2_PORT_GROUPS_URI },
        { "port-props", LV2_PORT_PROPS_URI },
        { "units", LV2_UNITS_URI },
        { "ui", LV2_UI_URI },
        { "state", LV2_STATE_URI },
        { "urid", LV2_URID_URI },
        { "options", LV2_OPTIONS_URI },
        { "buf-size", LV2_BUF_SIZE_URI },
        { "atom", LV2_ATOM_URI },
    };
    for (const auto& [folder, name] : vocabularies)
    {
        // The vocabularies are read from the fixed /usr/lib/lv2 location only.
        loadBundle (world, std::string ("/usr/lib/lv2/") + folder + ".lv2");
        lilv_world_load_resource (world, uri (name));
    }
    // Plug-in classes are built from the data already loaded, so this call must follow the
    // vocabularies; otherwise a class such as ReverbPlugin would not resolve.
    lilv_world_load_plugin_classes (world);
    loadBundle (world, path);
    // If the bundle does not describe the URI, this leaves kestrand null, which the test fixture's
    // SetUp rejects.
    kestrand = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (KESTRAND_LV2_URI));
}

World::~World()
{
    // Every node that uri() made is freed here, before the world it belongs to.
    for (auto* node : nodes)
        lilv_node_free (node);
    lilv_world_free (world);
}

// Each call makes a new node, even for the same text, and keeps it until the World goes, so
// callers must not free what it returns.
LilvNode* World::uri (const char* text) const
{
    nodes.push_back (lilv_new_uri (world, text));
    return nodes.back();
}

std::string bundlePath()
{
    // A non-empty KESTRAND_LV2_BUNDLE overrides the path the build gave.
    const char* given = std::getenv ("KESTRAND_LV2_BUNDLE");
    return given != nullptr && *given != '\0' ? given : KESTRAND_LV2_BUNDLE_PATH;
}

using kestrand::parameterTable;
namespace ports = kestrand::lv2;

// The base64 literal follows the state predicate in the Turtle text; it is decoded and read as
// JUCE's binary XML, and the result is nullptr if the key is absent or the decoding fails.
std::unique_ptr<juce::XmlElement> pluginStateIn (const std::string& turtle)
{
    const auto key = std::string (KESTRAND_LV2_URI) + ports::stateSuffix + "> \"";
    const auto from = turtle.find (key);
    if (from == std::string::npos)
        return nullptr;
    const auto start = from + key.size();
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (turtle.substr (start, turtle.find ('"', start) - start)))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// The result maps table rows to the values the fixture's session saved; rows the fixture does not
// name are left out, and it is empty when the fixture holds no state.
std::map<std::size_t, float> oldSessionValues()
{
    std::map<std::size_t, float> values;
    const auto state = pluginStateIn (juce::File (KESTRAND_LV2_FIXTURE).getChildFile ("state.ttl").loadFileAsString().toStdString());
    for (std::size_t row = 0; state != nullptr && row < parameterTable.size(); ++row)
        if (const auto* value = state->getChildByAttribute ("id", parameterTable[row].id))
            values[row] = static_cast<float> (value->getDoubleAttribute ("value"));
    return values;
}

// The feature list holds only the URID map and ends with nullptr, as lilv expects.
Instance::Instance (const World& world, const UridMap& uridsToUse) : urids (uridsToUse), features { uridsToUse.feature(), nullptr }
{
    instance = lilv_plugin_instantiate (world.plugin(), rate, features.data());
    if (instance == nullptr)
        return;
    for (std::size_t row = 0; row < parameterTable.size(); ++row)
    {
        // Every parameter port starts at its table default before activation, so the first run
        // reads defined values.
        controls[row] = parameterTable[row].defaultValue;
        lilv_instance_connect_port (instance, ports::parameterPort (row), &controls[row]);
    }
    lilv_instance_connect_port (instance, ports::enabled, &enabled);
    lilv_instance_connect_port (instance, ports::freeWheeling, &freeWheeling);
    lilv_instance_connect_port (instance, ports::latency, &readings.latency);
    lilv_instance_connect_port (instance, ports::inputLevel, &readings.inputLevel);
    lilv_instance_connect_port (instance, ports::openness, &readings.openness);
    lilv_instance_connect_port (instance, ports::reverbLevel, &readings.reverbLevel);
    lilv_instance_connect_port (instance, ports::notify, notifyBuffer.data());
    // Activation comes only after every non-audio port is connected.
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        // The instance is deactivated before it is freed.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::run (std::vector<float>& left, std::vector<float>& right, std::size_t start, std::uint32_t frames)
{
    // The notify port's space, as hosts give it before every run.
    auto* notify = reinterpret_cast<LV2_Atom*> (notifyBuffer.data());
    // As for any atom output, the host marks the buffer as empty with room for the whole capacity
    // before each run; the plug-in then writes its sequence over it.
    notify->type = 0;
    notify->size = static_cast<std::uint32_t> (sizeof (notifyBuffer) - sizeof (LV2_Atom));
    // The audio ports are reconnected at start on each call, so a take is processed in place block
    // by block, and the output overwrites the input frames.
    lilv_instance_connect_port (instance, ports::audioInLeft, left.data() + start);
    lilv_instance_connect_port (instance, ports::audioInRight, right.data() + start);
    lilv_instance_connect_port (instance, ports::audioOutLeft, left.data() + start);
    lilv_instance_connect_port (instance, ports::audioOutRight, right.data() + start);
    lilv_instance_run (instance, frames);
}

// Each row whose id matches gets the value, while an unknown id changes nothing; the plug-in reads
// it on the next run.
void Instance::set (const char* id, float value)
{
    for (std::size_t row = 0; row < parameterTable.size(); ++row)
        if (std::string_view (parameterTable[row].id) == id)
            controls[row] = value;
}

std::vector<Report> Instance::reports() const
{
    // Mapping through the shared UridMap adds any URI not seen before.
    const auto urid = [&] (const char* uri) { return urids.map().map (urids.map().handle, uri); };
    std::vector<Report> found;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (notifyBuffer.data());
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom *port = nullptr, *value = nullptr;
        // Only finalize events carrying both a parameter and a value produce a Report; other
        // events in the last run's sequence are skipped.
        if (object->body.otype == urid (ports::automateFinalize))
            lv2_atom_object_get (object, urid (ports::automateParameter), &port, urid (ports::automateValue), &value, 0);
        if (port != nullptr && value != nullptr)
            found.push_back ({ static_cast<std::uint32_t> (reinterpret_cast<const LV2_Atom_Int*> (port)->body),
                               reinterpret_cast<const LV2_Atom_Float*> (value)->body });
    }
    return found;
}
} // namespace lv2test
