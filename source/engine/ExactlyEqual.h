// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Exact comparison of floating-point values where exactness is the point (a smoothed value that
// no longer moves, a setting that did not change, a table checked at compile time): the same
// as ==, said on purpose, so that compilers warning about == on floats stay quiet only here.

#include <functional>

namespace kestrand
{

template <typename Value>
constexpr bool exactlyEqual (Value a, Value b) noexcept
{
    return std::equal_to<Value> {}(a, b);
}

} // namespace kestrand
