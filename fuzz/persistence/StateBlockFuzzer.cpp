// SPDX-License-Identifier: GPL-3.0-or-later
// setStateInformation with any bytes at all, as a damaged project file would hand them over.

#include "fuzz/FuzzHarness.h"

#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kestrand::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    kestrand::fuzz::checkStateRestore (data, static_cast<int> (size));
    return 0;
}
