// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-lv2-description BUNDLE: writes the LV2 bundle's manifest.ttl, dsp.ttl and ui.ttl
// into the folder BUNDLE, from the parameter table and the identity the build gives. Run by
// the build after the plug-in's library is linked.

#include "lv2/Description.h"

#include <fstream>
#include <iostream>
#include <string>

namespace
{
bool write (const std::string& path, const std::string& text)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (file)
        return true;
    std::cerr << "kestrand-lv2-description: could not write " << path << '\n';
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kestrand-lv2-description BUNDLE\n";
        return 2;
    }

    const kestrand::lv2::Identity identity { KESTRAND_LV2_URI, KESTRAND_NAME,    KESTRAND_DESCRIPTION, KESTRAND_VERSION,
                                             KESTRAND_COMPANY, KESTRAND_WEBSITE, KESTRAND_LV2_BINARY };
    const std::string bundle = argv[1];
    const bool written = write (bundle + "/manifest.ttl", kestrand::lv2::manifestTtl (identity))
                         && write (bundle + "/dsp.ttl", kestrand::lv2::dspTtl (identity))
                         && write (bundle + "/ui.ttl", kestrand::lv2::uiTtl (identity));
    return written ? 0 : 1;
}
