// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in's entry point for LV2 hosts: one descriptor whose functions hand each call to
// the instance (Plugin.h).

#include "lv2/Plugin.h"

#include <cstring>

namespace
{
using kestrand::lv2::Plugin;

Plugin& instance (LV2_Handle handle)
{
    return *static_cast<Plugin*> (handle);
}

const LV2_State_Interface stateInterface { [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                                               const LV2_Feature* const*) { return instance (handle).save (store, state); },
                                           [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                                               const LV2_Feature* const*) { return instance (handle).restore (retrieve, state); } };

const LV2_Descriptor descriptor {
    KESTRAND_LV2_URI,
    [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle
    {
        // Nothing may be thrown back into the host's C code: a failure is a null instance.
        try
        {
            return Plugin::create (sampleRate, features).release();
        }
        catch (...)
        {
            return nullptr;
        }
    },
    [] (LV2_Handle handle, uint32_t port, void* data) { instance (handle).connect (port, data); },
    [] (LV2_Handle handle) { instance (handle).activate(); },
    [] (LV2_Handle handle, uint32_t frames) { instance (handle).run (frames); },
    [] (LV2_Handle) {},
    [] (LV2_Handle handle) { delete static_cast<Plugin*> (handle); },
    [] (const char* uri) -> const void* { return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; }
};
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
