// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/Canvas.h"

namespace kestrand::picture
{

// The dark window behind the activity display: a lake at dusk under a deepening sky, a last
// glow behind far hills, a line of spruce on the far shore, and all of it mirrored in the
// water. The shore lies on the display's baseline, so the display's mirrored traces fall
// onto the water.
void paintLakeWindow (Canvas& canvas);

} // namespace kestrand::picture
