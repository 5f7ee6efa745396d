// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchmarks/engine/RecurrenceLimit.h"
#include "testsupport/HostFloatingPoint.h"

#include <benchmark/benchmark.h>

// The limit of the sound's own recurrences (see RecurrenceLimit.h) over 512-frame blocks, the
// figure every engine figure is read against.
namespace
{
void recurrenceLimit (benchmark::State& state)
{
    const testsupport::ScopedFloatingPoint hostEnvironment { testsupport::FloatingPoint::host };
    kestrand::benchmarks::RecurrenceLimit limit (48000.0, static_cast<std::size_t> (state.range (0)));
    for (auto _ : state)
    {
        limit.run();
        benchmark::ClobberMemory();
    }
    state.SetLabel (limit.usesWideLanes() ? "8 lanes" : "4 lanes");
    state.counters["per_frame"] = benchmark::Counter (static_cast<double> (limit.frames()),
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (recurrenceLimit)->Arg (512);
