// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

// Runs every benchmark, then prints each per-frame figure as a ratio to the floor network and to
// the limit of the sound's own recurrences, and each editor figure as a ratio to the opaque fill
// of the window, all measured in the same run, since absolute times say little on a shared
// machine.
namespace
{
constexpr const char* floorName = "floorNetwork/512";
constexpr const char* limitName = "recurrenceLimit/512";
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
        printFrameTable();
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

    // Every per-frame figure in ns, and as ratios to the floor and to the limit where the run
    // measured them.
    void printFrameTable() const
    {
        if (figures.empty())
            return;
        const auto reference = [this] (const char* name)
        {
            const auto figure = figures.find (name);
            return figure != figures.end() && figure->second > 0.0 ? figure->second : 0.0;
        };
        const double floor = reference (floorName), limit = reference (limitName);
        const auto ratio = [] (double seconds, double to)
        {
            char text[16] = "-";
            if (to > 0.0)
                std::snprintf (text, sizeof (text), "%.2f x", seconds / to);
            return std::string (text);
        };

        std::printf ("\nCPU time per stereo frame, and as ratios to the floor (%s) and to the limit (%s):\n", floorName, limitName);
        std::printf ("  %-32s %9s %10s %10s\n", "", "ns", "floor", "limit");
        for (const auto& [name, seconds] : figures)
            std::printf ("  %-32s %9.2f %10s %10s\n", name.c_str(), seconds * 1.0e9, ratio (seconds, floor).c_str(),
                         ratio (seconds, limit).c_str());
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
