#pragma once

// The benchmarks, case by case:
// Benchmarks: `bench/<area>/` with `pel_benchmark`, sharing one `main()` (`bench/bench_main.h`:
// `bench::BeforeRun` builds a club before the clocks run, `bench::AfterRun` closes it,
// `bench::fail` marks a benchmark failed and ends the run with status 1). Database work is timed
// against its floor with `bench::SideBySide` (`bench/side_by_side.h`: min, median and their
// ratios): plain SQLite (`bench/plain_sqlite.h`: a connection opened as the program opens its own,
// on the same disk, a statement of the program translated once before the clocks run), reading
// only what the work reads; both sides start from the same data (where the floor works on a copy,
// it is taken once the set-up has run) and each benchmark checks that they end in the same state.
// CTest runs every benchmark once as a smoke run (`PEL_BENCH_SMOKE`: small data, one iteration;
// `bench::scaled`, `bench::iterations`), so one that crashes or disagrees fails the tests; the
// figures come from running it by hand (`build/bench/bench_<area>`).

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
