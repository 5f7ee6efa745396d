// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

// Runs every benchmark, then prints each per-frame figure as a ratio to the floor network and
// each editor figure as a ratio to the opaque fill of the window, both measured in the same
// run, since absolute times say little on a shared machine.
namespace
{
constexpr const char* floorName = "floorNetwork/512";
constexpr const char* perFrame = "per_frame";
constexpr const char* editorFloorName = "editorFill";
constexpr const char* editorPrefix = "editor";

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter (isatty (STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;
            if (const auto counter = run.counters.find (perFrame); counter != run.counters.end())
                keepFastest (figures, run.benchmark_name(), counter->second.value);
            if (run.benchmark_name().rfind (editorPrefix, 0) == 0)
                keepFastest (editorFigures, run.benchmark_name(),
                             run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit));
        }
    }

    void printRatios() const
    {
        printTable (figures, floorName, "CPU time per stereo frame", 1.0e9, "ns");
        printTable (editorFigures, editorFloorName, "CPU time per iteration", 1.0e3, "ms");
    }

private:
    using Figures = std::map<std::string, double>; // seconds by benchmark name

    // With repetitions, the fastest: what the code costs when the machine lets it run.
    static void keepFastest (Figures& table, const std::string& name, double seconds)
    {
        const auto [figure, isNew] = table.try_emplace (name, seconds);
        if (! isNew)
            figure->second = std::min (figure->second, seconds);
    }

    static void printTable (const Figures& table, const char* floorBenchmark, const char* what, double unitsPerSecond, const char* unit)
    {
        const auto floor = table.find (floorBenchmark);
        if (floor == table.end() || floor->second <= 0.0)
            return;

        std::printf ("\n%s as a ratio to %s (%.3f %s):\n", what, floorBenchmark, floor->second * unitsPerSecond, unit);
        for (const auto& [name, seconds] : table)
            std::printf ("  %-32s %8.2f x\n", name.c_str(), seconds / floor->second);
    }

    Figures figures;
    Figures editorFigures;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
