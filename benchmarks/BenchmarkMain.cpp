// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

// Runs every benchmark, then prints each per-frame figure as a ratio to the floor network and to
// the limit of the sound's own recurrences, and each editor figure as a ratio to the opaque fill
// of the window at the same zoom, all measured in the same run, since absolute times say little
// on a shared machine.
namespace
{
constexpr const char* floorName = "floorNetwork/512";
constexpr const char* limitName = "recurrenceLimit/512";
constexpr const char* perFrame = "per_frame";
constexpr const char* editorFloorName = "editorFill";
constexpr const char* editorPrefix = "editor";
constexpr const char* zoomArgument = "/zoom:";

// An editor figure's floor: the fill at the zoom its name carries, else at 100 %.
std::string editorFloorOf (const std::string& name)
{
    const auto zoom = name.find (zoomArgument);
    return std::string (editorFloorName) + (zoom == std::string::npos ? std::string (zoomArgument) + "100" : name.substr (zoom));
}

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
        printTable (editorFigures, editorFloorOf, "CPU time per iteration", 1.0e3, "ms");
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

    // Each figure of a table as a ratio to its floor (floorOf names it), with the floors' own
    // times first; figures whose floor did not run are left out.
    static void printTable (const Figures& table, std::string (*floorOf) (const std::string&), const char* what, double unitsPerSecond,
                            const char* unit)
    {
        std::map<std::string, double> floors;
        for (const auto& [name, seconds] : table)
            if (const auto floor = table.find (floorOf (name)); floor != table.end() && floor->second > 0.0)
                floors.emplace (floor->first, floor->second);
        if (floors.empty())
            return;

        std::printf ("\n%s as a ratio to", what);
        for (const auto& [floor, seconds] : floors)
            std::printf (" %s (%.3f %s)", floor.c_str(), seconds * unitsPerSecond, unit);
        std::printf (":\n");
        for (const auto& [name, seconds] : table)
            if (const auto floor = floors.find (floorOf (name)); floor != floors.end())
                std::printf ("  %-36s %8.2f x\n", name.c_str(), seconds / floor->second);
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
