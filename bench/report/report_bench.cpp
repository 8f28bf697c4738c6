// Renders a member list of about 200 pages to PDF with the program's own template.
// Target: under 2 s for the whole list (layout and PDF).
#include "bench/bench_main.h"
#include "platform/report/report_document.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_template.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pv;
using namespace pv::report;

namespace {

// The values of a row are matched to the columns by position, so both lists must keep the same
// order. Rows run from the highest Kodenr down to 1: three lofts give 3, 2, 1.
ReportTable bigClub(int lofts)
{
    ReportTable t;
    t.columns = QStringList{"Kodenr", "Navn", "Adreese", "Postnummer", "By", "Telefon", "Forening", "Foreningsnavn"};
    for (int i = lofts; i >= 1; --i)
        t.rows << QList<Variant>{Variant(i), Variant(QStringLiteral("Søren Østergård %1").arg(i)),
                                 Variant(QStringLiteral("Ærøvej %1").arg(i)), Variant("5970"),
                                 Variant(QStringLiteral("Ærøskøbing")), Variant("12 34 56 78"), Variant("123"),
                                 Variant(QStringLiteral("Brevdueforeningen Ørnen"))};
    return t;
}

void MemberListToPdf(benchmark::State& state)
{
    // The template is read from the source tree and, like the rows, made ready before the loop, so
    // neither counts in the time.
    const Template tpl = loadTemplate(QStringLiteral(PEL_SOURCE_DIR "/reports/Medllist.rpt"));
    const ReportTable rows = bigClub(int(state.range(0)));
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        // The date is fixed, so the layout gets the same input on any day. At 9,800 rows, 200
        // pages means about 49 members to a page.
        const Document d = layoutReport(tpl, rows, nullptr, QStringLiteral("Medlemsliste"), QDate(2026, 5, 14));
        writePdf(d, dir.filePath("liste.pdf"));
        pages = d.pages.size();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(MemberListToPdf)->Arg(pv::bench::scaled(9800, 100))->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

// The same layout without writing the file; the difference from MemberListToPdf is the cost of the
// PDF. No iteration count is set, so the library chooses it.
void MemberListLayoutOnly(benchmark::State& state)
{
    const Template tpl = loadTemplate(QStringLiteral(PEL_SOURCE_DIR "/reports/Medllist.rpt"));
    const ReportTable rows = bigClub(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutReport(tpl, rows, nullptr, QStringLiteral("Medlemsliste"), QDate(2026, 5, 14)));
}
BENCHMARK(MemberListLayoutOnly)->Arg(pv::bench::scaled(9800, 100))->Unit(benchmark::kMillisecond);

} // namespace
