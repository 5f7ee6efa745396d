// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The CLAP under test, loaded once for the whole test program: the build's own, unless
// KESTRAND_CLAP_PLUGIN in the environment names another .clap file (such as the copy a package
// installed into a scratch root).

#include "testsupport/ClapHost.h"

#include <cstdlib>
#include <string>

namespace claptest
{

inline std::string pluginPath()
{
    const char* given = std::getenv ("KESTRAND_CLAP_PLUGIN");
    return given != nullptr && *given != '\0' ? given : KESTRAND_CLAP_PLUGIN;
}

inline const testsupport::clap::Library& library()
{
    static const testsupport::clap::Library loaded { pluginPath() };
    return loaded;
}

// A new instance of Kestrand from the library.
inline testsupport::clap::Plugin kestrand()
{
    return testsupport::clap::Plugin (library(), KESTRAND_CLAP_ID);
}

} // namespace claptest
