// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/Canvas.h"

namespace kestrand::picture
{

// The two views through the ice in the upper corners: a valley glacier under two peaks on the
// left, a snowy massif on the right, both in pale morning light behind a frosted rim.
void paintCornerViews (Canvas& canvas);

} // namespace kestrand::picture
