#pragma once

// Work timed against its floor (the least any implementation must do), the two in turn within
// each iteration so both see the same machine. Reported as counters: each side's min and median
// over the iterations, in milliseconds, and the ratios of the mins and of the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace pv::bench {

class SideBySide {
public:
    // `work` and `floor` name the two sides in the counters.
    SideBySide(std::string work, std::string floor) : workName_(std::move(work)), floorName_(std::move(floor)) {}

    template <typename F>
    static double timeMs(F&& f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    void add(double workMs, double floorMs)
    {
        work_.push_back(workMs);
        floor_.push_back(floorMs);
    }

    void report(benchmark::State& state) const
    {
        if (work_.empty())
            return;
        const double wMin = min(work_), fMin = min(floor_), wMed = median(work_), fMed = median(floor_);
        state.counters[workName_ + "_min_ms"] = wMin;
        state.counters[workName_ + "_median_ms"] = wMed;
        state.counters[floorName_ + "_min_ms"] = fMin;
        state.counters[floorName_ + "_median_ms"] = fMed;
        state.counters["ratio_min"] = wMin / fMin;
        state.counters["ratio_median"] = wMed / fMed;
    }

    double workMin() const { return min(work_); }

private:
    static double min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    static double median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::string workName_, floorName_;
    std::vector<double> work_, floor_;
};

} // namespace pv::bench
