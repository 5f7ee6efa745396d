// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/Canvas.h"

namespace kestrand::picture
{

// The two framed fields at the bottom, behind the sensitivity and output-trim controls: frosted
// cards with thin dark borders, the left one with a cluster of ice crystals, the right one with
// a snowflake over a small glacier view.
void paintFramedFields (Canvas& canvas);

} // namespace kestrand::picture
