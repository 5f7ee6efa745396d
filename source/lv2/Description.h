// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl), written from the parameter
// table and the port layout, so that no port, range or default is typed twice.
namespace kestrand::lv2
{
// Who the plug-in is, as the build states it.
struct Identity
{
    std::string uri;
    std::string name;
    std::string description;
    std::string version; // major.minor.micro
    std::string author;
    std::string homepage;
    std::string binary; // the shared library's file name inside the bundle
};

std::string manifestTtl (const Identity& identity);
std::string dspTtl (const Identity& identity);
std::string uiTtl (const Identity& identity);
} // namespace kestrand::lv2
