/*
 * Runs the registered benchmarks between two lists of work. BeforeRun and AfterRun objects at
 * namespace scope fill the lists before main() starts. main() then creates the application object,
 * hands the arguments to the benchmark library, and runs the first list, the benchmarks and the
 * second list, all while the application object is alive. fail() only sets a flag and stops the
 * one benchmark; main() turns the flag into the exit status at the end.
 */
#include "bench/bench_main.h"

#include <QtGlobal>
#ifdef PEL_BENCH_WIDGETS
#include <QApplication>
using App = QApplication;
#else
// A QGuiApplication: the print-outs' PDF needs fonts.
#include <QGuiApplication>
using App = QGuiApplication;
#endif

#include <cstdlib>
#include <iostream>
#include <vector>

namespace pv::bench {
namespace {

bool failed = false;

// Built on first use, so a BeforeRun in another source file can register whatever order the files'
// globals are initialized in.
std::vector<std::function<void()>>& before()
{
    static std::vector<std::function<void()>> v;
    return v;
}

std::vector<std::function<void()>>& after()
{
    static std::vector<std::function<void()>> v;
    return v;
}

} // namespace

bool smoke()
{
    static const bool on = !qEnvironmentVariableIsEmpty("PEL_BENCH_SMOKE");
    return on;
}

int scaled(int full, int small) { return smoke() ? small : full; }

int iterations(int n) { return smoke() ? 1 : n; }

int pairedIterations(int n) { return smoke() ? 2 : n; }

void fail(benchmark::State& state, const std::string& why)
{
    failed = true;
    std::cerr << "benchmark failed: " << why << '\n';
    state.SkipWithError(why.c_str());
}

BeforeRun::BeforeRun(std::function<void()> work) { before().push_back(std::move(work)); }
AfterRun::AfterRun(std::function<void()> work) { after().push_back(std::move(work)); }

} // namespace pv::bench

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin when constructed; a
    // platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    static char once[] = "--benchmark_min_time=0.000001";
    if (pv::bench::smoke())
        args.push_back(once); // one iteration of each benchmark that sets no count of its own
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    for (const auto& work : pv::bench::before())
        work();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& work : pv::bench::after())
        work();
    return pv::bench::failed ? EXIT_FAILURE : EXIT_SUCCESS;
}
