/*
 * Times Format and CDbl one call at a time. The pictures and starting values are built before the
 * timed loop, so the conversion dominates the figure, and DoNotOptimize keeps a result that nobody
 * reads from being dropped.
 */
#include "bench/bench_main.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

#include <benchmark/benchmark.h>

namespace {

void FormatLoftNumber(benchmark::State& state)
{
    const QString picture = QStringLiteral("000");
    double v = 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pv::Format(v, picture));
        // Steps 7, 8, up to 900 and then back to 7, so one-, two- and three-digit numbers all meet
        // the three-zero picture.
        v = v < 900 ? v + 1 : 7;
    }
}
BENCHMARK(FormatLoftNumber);

void FormatSpeed(benchmark::State& state)
{
    const QString picture = QStringLiteral("#,##0.00");
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pv::Format(v, picture));
        v += 0.37;
    }
}
BENCHMARK(FormatSpeed);

void FormatVariantTime(benchmark::State& state)
{
    const QString picture = QStringLiteral("hh\\:nn\\:ss");
    const pv::Variant v = pv::Variant::date(45721.123456);
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::Format(v, picture));
}
BENCHMARK(FormatVariantTime);

void CDblText(benchmark::State& state)
{
    const pv::Variant v(QStringLiteral("1.234,56"));
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::CDbl(v));
}
BENCHMARK(CDblText);

void CDblNumber(benchmark::State& state)
{
    const pv::Variant v(1234.56);
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::CDbl(v));
}
BENCHMARK(CDblNumber);

} // namespace
