#include "dsp/VectorMath.h"
#include "userfiles/UserSettings.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>

namespace
{
// Prints the console report as usual, then each block benchmark per sample frame
// and as a real-time factor at 48 kHz, each paint benchmark as a share of a core
// at the editor's 15 repaints a second, and, for every block benchmark that has a
// "BM_Floor", "BM_VectorFloor" or "BM_LibmvecFloor" counterpart of the same block size, how far
// above that floor it runs, and each character benchmark against BM_ProcessBlock.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // With --benchmark_repetitions the fastest repetition counts: the one least
        // disturbed by whatever else the machine was doing.
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Iteration)
                continue;

            const auto seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            const auto [entry, isNew] = timesPerName.emplace (run.benchmark_name(), seconds);
            if (! isNew)
                entry->second = std::min (entry->second, seconds);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        for (const auto& [name, time] : timesPerName)
        {
            if (name.find ("Paint") != std::string::npos)
            {
                const auto ms = time * 1.0e3;
                std::cout << name << ": " << ms << " ms per paint, " << ms * 15.0 / 10.0
                          << " % of one core at 15 paints a second\n";
                continue;
            }

            const auto slash = name.find ('/');
            if (slash == std::string::npos)
                continue;

            const auto frames = std::stod (name.substr (slash + 1));
            std::cout << name << ": " << time * 1.0e9 / frames << " ns per frame, " << frames / 48000.0 / time
                      << "x real time at 48 kHz\n";
        }

        // Each block benchmark against the floors of its block size: the scalar
        // calls, and the same calls in vector form on the widest path.
        for (const auto& [name, time] : timesPerName)
        {
            const auto slash = name.find ('/');
            if (slash == std::string::npos || name.find ("Floor") != std::string::npos ||
                name.find ("Paint") != std::string::npos)
                continue;

            for (const auto* floorName : { "BM_Floor", "BM_VectorFloor", "BM_LibmvecFloor" })
                if (const auto floor = timesPerName.find (floorName + name.substr (slash)); floor != timesPerName.end())
                    std::cout << "ratio " << name << " / " << floor->first << " = " << time / floor->second << "\n";

            // The output stage's character against the default block of the same size.
            if (name.rfind ("BM_Character", 0) == 0)
                if (const auto plain = timesPerName.find ("BM_ProcessBlock" + name.substr (slash));
                    plain != timesPerName.end())
                    std::cout << "ratio " << name << " / " << plain->first << " = " << time / plain->second << "\n";
        }
    }

private:
    std::map<std::string, double> timesPerName; // seconds per iteration
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // The window scales the benchmarks choose stay out of the user's settings.
    const juce::TemporaryFile settings;
    setenv (UserSettings::fileVariable, settings.getFile().getFullPathName().toRawUTF8(), 1);

    benchmark::Initialize (&argc, argv);
    std::cout << "vector math: " << VectorMath::name (VectorMath::widestAvailable()) << " path\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
