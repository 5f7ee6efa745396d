// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small CLAP host on the CLAP headers alone, as a host that knows nothing of JUCE loads a
// plug-in: it opens a .clap file, walks its plug-in factory, creates plug-ins, and drives them
// through their parameters, state and audio. It offers no host extension, so the plug-in sees
// the plainest host there is.

#include <clap/clap.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport::clap
{

// A .clap file, loaded and initialised, until it goes.
class Library
{
public:
    explicit Library (const std::string& path)
    {
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            error = dlerror();
            return;
        }
        entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
        if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
        {
            error = "no compatible clap_entry, or its init failed";
            entry = nullptr;
            return;
        }
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        if (factory == nullptr)
            error = "no plug-in factory";
    }

    ~Library()
    {
        if (entry != nullptr)
            entry->deinit();
        if (handle != nullptr)
            dlclose (handle);
    }

    Library (const Library&) = delete;
    Library& operator= (const Library&) = delete;

    bool ok() const { return factory != nullptr; }

    std::string error;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;

private:
    void* handle = nullptr;
};

// Input events for one call: parameter values at their frames, in time order.
class ParameterEvents
{
public:
    void add (clap_id parameter, double value, std::uint32_t frame = 0)
    {
        clap_event_param_value event {};
        event.header = { sizeof (clap_event_param_value), frame, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = parameter;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        events.insert (std::upper_bound (events.begin(), events.end(), event,
                                         [] (const auto& a, const auto& b) { return a.header.time < b.header.time; }),
                       event);
    }

    void clear() { events.clear(); }

    const clap_input_events* list() const { return &inputEvents; }

private:
    static std::uint32_t size (const clap_input_events* list)
    {
        return static_cast<std::uint32_t> (static_cast<const ParameterEvents*> (list->ctx)->events.size());
    }

    static const clap_event_header* get (const clap_input_events* list, std::uint32_t index)
    {
        const auto& events = static_cast<const ParameterEvents*> (list->ctx)->events;
        return index < events.size() ? &events[index].header : nullptr;
    }

    std::vector<clap_event_param_value> events;
    const clap_input_events inputEvents { this, size, get };
};

// The events a plug-in sends back are taken and dropped.
inline const clap_output_events* discardingOutputEvents()
{
    static const clap_output_events events { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };
    return &events;
}

// One plug-in instance of a library, with the extensions a host uses most, destroyed (after
// being deactivated) when it goes.
class Plugin
{
public:
    Plugin (const Library& library, const char* pluginId)
    {
        if (! library.ok())
            return;
        plugin = library.factory->create_plugin (library.factory, &host, pluginId);
        if (plugin == nullptr || ! plugin->init (plugin))
        {
            destroy();
            return;
        }
        params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        ports = static_cast<const clap_plugin_audio_ports*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));
    }

    ~Plugin() { destroy(); }

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    bool ok() const { return plugin != nullptr && params != nullptr && state != nullptr && ports != nullptr; }

    // Activates and starts processing, as a host does before its first audio block.
    bool activate (double sampleRate, std::uint32_t maxFrames)
    {
        active = plugin->activate (plugin, sampleRate, 1, maxFrames);
        processing = active && plugin->start_processing (plugin);
        return processing;
    }

    void deactivate()
    {
        if (processing)
            plugin->stop_processing (plugin);
        if (active)
            plugin->deactivate (plugin);
        processing = active = false;
    }

    // One block of stereo audio: `in` to `out` (which may be the same buffers), with events.
    clap_process_status process (float* const* in, float* const* out, std::uint32_t frames, const ParameterEvents& events)
    {
        clap_audio_buffer input { const_cast<float**> (in), nullptr, 2, 0, 0 };
        clap_audio_buffer output { const_cast<float**> (out), nullptr, 2, 0, 0 };
        clap_process call {};
        call.steady_time = static_cast<std::int64_t> (framesProcessed);
        call.frames_count = frames;
        call.audio_inputs = &input;
        call.audio_outputs = &output;
        call.audio_inputs_count = 1;
        call.audio_outputs_count = 1;
        call.in_events = events.list();
        call.out_events = discardingOutputEvents();
        framesProcessed += frames;
        return plugin->process (plugin, &call);
    }

    // Parameter values handed over outside processing, as a host does while the plug-in is
    // inactive (params.flush).
    void flush (const ParameterEvents& events) { params->flush (plugin, events.list(), discardingOutputEvents()); }

    std::vector<clap_param_info> parameterInfos() const
    {
        std::vector<clap_param_info> infos (params->count (plugin));
        for (std::uint32_t i = 0; i < infos.size(); ++i)
            if (! params->get_info (plugin, i, &infos[i]))
                infos[i] = {};
        return infos;
    }

    // The id of the parameter of that name, or CLAP_INVALID_ID.
    clap_id parameterId (const std::string& name) const
    {
        for (const auto& info : parameterInfos())
            if (name == info.name)
                return info.id;
        return CLAP_INVALID_ID;
    }

    double value (clap_id parameter) const
    {
        double result = 0.0;
        return params->get_value (plugin, parameter, &result) ? result : -1.0e30;
    }

    std::vector<std::uint8_t> saveState() const
    {
        std::vector<std::uint8_t> bytes;
        const clap_ostream stream { &bytes,
                                    [] (const clap_ostream* s, const void* data, std::uint64_t size) -> std::int64_t
                                    {
                                        auto& out = *static_cast<std::vector<std::uint8_t>*> (s->ctx);
                                        const auto* from = static_cast<const std::uint8_t*> (data);
                                        out.insert (out.end(), from, from + size);
                                        return static_cast<std::int64_t> (size);
                                    } };
        return state->save (plugin, &stream) ? bytes : std::vector<std::uint8_t> {};
    }

    // Hands the bytes over in pieces of at most `piece` bytes, as a host reading a file may.
    bool loadState (const std::vector<std::uint8_t>& bytes, std::size_t piece = 1000) const
    {
        struct Reader
        {
            const std::vector<std::uint8_t>& bytes;
            std::size_t piece;
            std::size_t done = 0;
        } reader { bytes, piece };
        const clap_istream stream {
            &reader,
            [] (const clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t
            {
                auto& r = *static_cast<Reader*> (s->ctx);
                const auto count = std::min<std::size_t> ({ static_cast<std::size_t> (size), r.piece, r.bytes.size() - r.done });
                if (count > 0)
                    std::memcpy (buffer, r.bytes.data() + r.done, count);
                r.done += count;
                return static_cast<std::int64_t> (count);
            }
        };
        return state->load (plugin, &stream);
    }

    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    const clap_plugin_audio_ports* ports = nullptr;

private:
    void destroy()
    {
        if (plugin == nullptr)
            return;
        deactivate();
        plugin->destroy (plugin);
        plugin = nullptr;
    }

    const clap_host host { CLAP_VERSION,
                           nullptr,
                           "kestrand-clap-host",
                           "Kestrand tests",
                           "",
                           "1",
                           [] (const clap_host*, const char*) -> const void* { return nullptr; },
                           [] (const clap_host*) {},
                           [] (const clap_host*) {},
                           [] (const clap_host*) {} };
    bool active = false;
    bool processing = false;
    std::uint64_t framesProcessed = 0;
};

} // namespace testsupport::clap
