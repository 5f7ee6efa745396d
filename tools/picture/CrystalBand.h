// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "picture/Canvas.h"

namespace kestrand::picture
{

// A band of ice crystals growing up from the lower edge: low and pale under the footer's line
// of text, taller in the gaps between its three texts and at the corners.
void paintCrystalBand (Canvas& canvas);

} // namespace kestrand::picture
