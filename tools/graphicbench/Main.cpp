// Builds every case, checks that each baseline does the library's work, and registers the
// pair: "<case>/library" and "<case>/memcpy" or "<case>/reference". The library benchmark
// carries the goal and the outcome of the check as counters.

#include "tools/graphicbench/GraphicBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace GraphicBench {

namespace {

// 1: the baseline leaves the destination as the library does; 0: it does not; -1: not
// compared (flipped rows against memcpy, rotate by its own steps).
double Compare(const Case& c)
{
    if (!c.same)
        return -1;
    ContextDescriptor byLibrary(*c.dst), byReference(*c.dst);
    c.library(byLibrary);
    c.reference(byReference);
    const size_t row = static_cast<size_t>(byLibrary.GetRowBytes());
    for (int32_t y = 0; y < byLibrary.GetHeight(); ++y)
        if (std::memcmp(byLibrary.RowAt(y), byReference.RowAt(y), row) != 0) {
            std::fprintf(stderr, "graphicbench: %s: the baseline differs from the library in row %d\n", c.name.c_str(),
                         static_cast<int>(y));
            return 0;
        }
    return 1;
}

void Register(const Case& c, bool library, double same)
{
    const std::string name = c.name + "/" + (library ? "library" : c.baseline);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&c, library, same](benchmark::State& state) {
                                     const auto& work = library ? c.library : c.reference;
                                     for (auto _ : state) {
                                         work(*c.dst);
                                         benchmark::ClobberMemory();
                                     }
                                     state.SetItemsProcessed(state.iterations() * c.pixels);
                                     if (library) {
                                         state.counters["goal"] = c.goal;
                                         state.counters["same"] = same;
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

} // namespace GraphicBench

int main(int argc, char** argv)
{
    using namespace GraphicBench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    static std::vector<Case> cases; // registered benchmarks refer to them until the end
    for (AddCasesFn add : CaseFiles())
        add(cases);
    for (const Case& c : cases) {
        const double same = Compare(c);
        Register(c, true, same);
        Register(c, false, same);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
