// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/Canvas.h"

namespace kestrand::picture
{

// The frosted ice panel under everything: pale blue-grey, lighter and quieter in the knob
// field, with clouded frost, faint veins and scattered glints.
void paintIcePanel (Canvas& canvas);

} // namespace kestrand::picture
