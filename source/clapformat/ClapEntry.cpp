// SPDX-License-Identifier: GPL-3.0-or-later
#include "clapformat/ParameterExtension.h"

#include <clap/clap.h>

#include <cstring>
#include <new>

// The CLAP's entry point. The wrapper (clap-juce-extensions) makes the plug-in; its own entry
// point is renamed by the build (cmake/Clap.cmake) and this one stands in front of it, so that the
// plug-in a host receives answers for its parameters through kestrand::clapformat's extension.

extern "C" const clap_plugin_entry kestrand_juce_clap_entry;

namespace
{
// What a host holds: a copy of the wrapper's plug-in, the same in every call and in its data (the
// wrapper finds itself through plugin_data), with its own get_extension and destroy.
struct Shell
{
    clap_plugin plugin;
    const clap_plugin* wrapper;
};

const Shell& shellOf (const clap_plugin* plugin)
{
    return *reinterpret_cast<const Shell*> (plugin);
}

const void* getExtension (const clap_plugin* plugin, const char* id)
{
    const void* extension = shellOf (plugin).wrapper->get_extension (plugin, id);
    if (id != nullptr && std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return kestrand::clapformat::parameterExtension (static_cast<const clap_plugin_params*> (extension));
    return extension;
}

void destroy (const clap_plugin* plugin)
{
    const auto* shell = &shellOf (plugin);
    shell->wrapper->destroy (plugin);
    delete shell;
}

const clap_plugin_factory* wrappersFactory()
{
    return static_cast<const clap_plugin_factory*> (kestrand_juce_clap_entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
}

std::uint32_t pluginCount (const clap_plugin_factory*)
{
    return wrappersFactory()->get_plugin_count (wrappersFactory());
}

const clap_plugin_descriptor* pluginDescriptor (const clap_plugin_factory*, std::uint32_t index)
{
    return wrappersFactory()->get_plugin_descriptor (wrappersFactory(), index);
}

const clap_plugin* createPlugin (const clap_plugin_factory*, const clap_host* host, const char* pluginId)
{
    const auto* made = wrappersFactory()->create_plugin (wrappersFactory(), host, pluginId);
    if (made == nullptr)
        return nullptr;

    auto* shell = new (std::nothrow) Shell { *made, made };
    if (shell == nullptr)
    {
        made->destroy (made);
        return nullptr;
    }
    shell->plugin.get_extension = getExtension;
    shell->plugin.destroy = destroy;
    return &shell->plugin;
}

const clap_plugin_factory factory { pluginCount, pluginDescriptor, createPlugin };

bool init (const char* path)
{
    return kestrand_juce_clap_entry.init (path);
}

void deinit()
{
    kestrand_juce_clap_entry.deinit();
}

const void* getFactory (const char* id)
{
    if (id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &factory;
    return kestrand_juce_clap_entry.get_factory (id);
}
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry { CLAP_VERSION, init, deinit, getFactory };
