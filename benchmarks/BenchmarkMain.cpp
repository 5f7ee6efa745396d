#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

// Runs every benchmark, then prints each per-frame figure as a ratio to the floor network
// measured in the same run, since absolute times say little on a shared machine.
namespace
{
constexpr const char* floorName = "floorNetwork/512";
constexpr const char* perFrame = "per_frame";

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter (isatty (STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (const auto counter = run.counters.find (perFrame); counter != run.counters.end())
                figures[run.benchmark_name()] = counter->second.value;
    }

    void printRatios() const
    {
        const auto floor = figures.find (floorName);
        if (floor == figures.end() || floor->second <= 0.0)
            return;

        std::printf ("\nCPU time per stereo frame as a ratio to %s (%.2f ns):\n", floorName, floor->second * 1.0e9);
        for (const auto& [name, seconds] : figures)
            std::printf ("  %-24s %6.2f x\n", name.c_str(), seconds / floor->second);
    }

private:
    std::map<std::string, double> figures;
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
