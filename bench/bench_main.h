#pragma once

// What every benchmark shares: its main() (bench_main.cpp), the smoke run CI makes of it, and a
// failure that ends the run with a non-zero status.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace pv::bench {

// A smoke run (PEL_BENCH_SMOKE set, as CTest sets it): every benchmark once, on small data, so a
// benchmark that crashes or whose two sides disagree fails CI; its figures mean nothing.
bool smoke();

// `full` in a real run, `small` in a smoke run: the size of a benchmark's data.
int scaled(int full, int small);

// `n` in a real run, 1 in a smoke run: a benchmark's fixed number of iterations.
int iterations(int n);
// `n` (even) in a real run, 2 in a smoke run: for iterations that undo each other in pairs.
int pairedIterations(int n);

// Marks the benchmark failed with `why` and makes the program end with status 1.
void fail(benchmark::State& state, const std::string& why);

// Work main() does once before the clocks run (building a club) or after every benchmark (closing
// what the program's own objects must not outlive); register it at namespace scope.
struct BeforeRun {
    explicit BeforeRun(std::function<void()> work);
};
struct AfterRun {
    explicit AfterRun(std::function<void()> work);
};

} // namespace pv::bench
