// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HostFloatingPoint.h"

#include <gtest/gtest.h>

namespace testsupport
{

// A test whose every step runs in the floating-point environment of a host's audio thread.
class HostFloatingPointTest : public testing::Test
{
private:
    const ScopedFloatingPoint environment { FloatingPoint::host };
};

} // namespace testsupport
