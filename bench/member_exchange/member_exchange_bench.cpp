// The member-program exchange on clubs of its own. Goals: an entry text of 1,000 pigeon records in
// 30 races booked under 0.5 s; the web loft-data text of each of the 200 lofts of a big club under
// 2 s in all; 200 lofts of 50 entries each fetched from a local web server and booked under 5 s.
// Each run is rolled back, so every iteration starts from the same club.
#include "bench/bench_main.h"
#include "member_exchange/entry_import.h"
#include "member_exchange/slag_data.h"
#include "member_exchange/web_transfer.h"
#include "platform/net/http_client.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/scripted_long_work.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace pv;

constexpr int kRaces = 30;
constexpr int kPigeons = 1000;
// The big club's lofts; a smoke run makes a few.
const int kLofts = pv::bench::scaled(200, 10);

QString ring(int i) { return QStringLiteral("012-24-%1").arg(i + 1, 4, 10, QLatin1Char('0')); }

// Answers every question with its first button (OK, Yes).
class FirstButton : public Interaction {
public:
    Answer message(const Message& m) override
    {
        last = m.text;
        return buttonsOf(m.buttons).first();
    }
    QString last; // the last message, for a look when a run books less than it should
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }
};

// A new club database of club 007 in `dir`, filled by `fill` in one transaction.
template <typename Fill>
dao::Database newClub(const QTemporaryDir& dir, Fill fill)
{
    const QString path = dir.filePath("data.mdb");
    schema::createCurrentDatabase(path);
    dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(path);
    dao::Transaction tx(d);
    if (d.openRecordset("Generelt", dao::RecordsetType::Snapshot).eof())
        d.execute("INSERT INTO Generelt (ID) VALUES (1)", dao::dbFailOnError);
    d.execute("UPDATE Generelt SET Version = 117, Forening = '007'", dao::dbFailOnError);
    fill(d);
    tx.commit();
    return d;
}

dao::Database& club()
{
    static QTemporaryDir dir;
    static dao::Database db = newClub(dir, [](dao::Database& d) {
        d.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Hansen')", dao::dbFailOnError);
        for (int i = 0; i < kPigeons; ++i)
            d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES (?, 'Hansen', 'X', 'U')",
                      dao::dbFailOnError, {Variant(ring(i))});
        // Private races (colour codes 01 to 30 of week 20), so no other-races question is asked.
        for (int r = 1; r <= kRaces; ++r)
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, MaxAntSport) VALUES (20, ?, 'Privat', 100)",
                      dao::dbFailOnError, {Variant(QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')))});
    });
    return db;
}

void BM_EntryText(benchmark::State& state)
{
    QStringList lines{QStringLiteral("0  1007")};
    for (int i = 0; i < kPigeons; ++i)
        lines << (QStringLiteral("120%1").arg(i * kRaces / kPigeons + 1, 2, 10, QLatin1Char('0')) + ring(i) + QStringLiteral("X"))
                     .leftJustified(36);
    const QString text = lines.join(QStringLiteral("\r\n"));
    FirstButton ui;
    for (auto _ : state) {
        dao::Transaction tx(club()); // rolled back at the end of the iteration
        benchmark::DoNotOptimize(members::ImportAnmeldelser(club(), ui, text, false));
    }
}
BENCHMARK(BM_EntryText)->Unit(benchmark::kMillisecond);

// Answers the other-races question as set and refuses every pigeon whose record shows a problem;
// everything else with its first button.
class RefusingUi : public FirstButton {
public:
    bool deleteOtherEntries = true;
    int refused = 0;
    Answer message(const Message& m) override
    {
        if (m.text.contains(QStringLiteral("Ønskes disse tilmeldinger slettet?"))) {
            if (!deleteOtherEntries)
                ++refused;
            return deleteOtherEntries ? Answer::Yes : Answer::No;
        }
        if (m.text.contains(QStringLiteral("Ønskes duen anmeldt?"))) {
            ++refused;
            return Answer::No;
        }
        return FirstButton::message(m);
    }
};

// Club 007 with 1,000 pigeons, each entered in the official race 92 of week 20; race 91 of the
// same week offers no P game.
dao::Database& refusingClub()
{
    static QTemporaryDir dir;
    static dao::Database db = newClub(dir, [](dao::Database& d) {
        d.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Hansen')", dao::dbFailOnError);
        for (const char* kk : {"91", "92"})
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, MaxAntSport) VALUES (20, ?, 'Qvn', 2000)",
                      dao::dbFailOnError, {Variant(QString::fromLatin1(kk))});
        const Variant other = d.openRecordset("SELECT RecordCounter FROM Kapflyvninger WHERE Farvekode = '92'").value(0);
        for (int i = 0; i < kPigeons; ++i) {
            d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES (?, 'Hansen', 'X', 'U')",
                      dao::dbFailOnError, {Variant(ring(i))});
            d.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) VALUES (?, ?, 20, 'Hansen')",
                      dao::dbFailOnError, {Variant(ring(i)), other});
        }
    });
    return db;
}

// 1,000 pigeon lines for race 91 that each ask for the P game, all refused: once after the
// pigeon's own transaction has deleted its other entries (rolled back), once at the question
// before it (no transaction). Both run in turn each iteration; the counters give each time and
// their ratio.
void BM_RefusedLines(benchmark::State& state)
{
    QStringList lines{QStringLiteral("0  1007")};
    for (int i = 0; i < kPigeons; ++i)
        lines << (QStringLiteral("12091") + ring(i) + QStringLiteral("     P")).leftJustified(36);
    const QString text = lines.join(QStringLiteral("\r\n"));
    dao::Database& db = refusingClub();
    const auto run = [&](bool afterTransaction) {
        RefusingUi ui;
        ui.deleteOtherEntries = afterTransaction;
        dao::Transaction tx(db); // rolled back at the end of the run
        const auto start = std::chrono::steady_clock::now();
        members::ImportAnmeldelser(db, ui, text, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ui.refused != kPigeons)
            pv::bench::fail(state, "not every line was refused");
        return ms;
    };
    double after = 0, before = 0;
    for (auto _ : state) {
        after += run(true);
        before += run(false);
    }
    const double n = double(state.iterations());
    state.counters["refused_in_transaction_ms"] = after / n;
    state.counters["refused_before_ms"] = before / n;
    state.counters["ratio"] = after / before;
}
BENCHMARK(BM_RefusedLines)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3))->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly();

// 200 lofts of 100 pigeons, 60 stations at a distance from every loft, 30 races of 2025, 30
// entries with results and 30 statistics rows per loft.
dao::Database& bigClub()
{
    static QTemporaryDir dir;
    static dao::Database db = newClub(dir, [](dao::Database& d) {
        for (int s = 1; s <= 60; ++s)
            d.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                      {Variant(QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("Station %1").arg(s))});
        for (int r = 1; r <= kRaces; ++r)
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato) VALUES (?, '91', 'Qvn', ?, #2025-06-01#)",
                      dao::dbFailOnError,
                      {Variant(14 + r), Variant(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')))});
        for (int k = 1; k <= kLofts; ++k) {
            const QString loft = QStringLiteral("Slag %1").arg(k);
            d.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", dao::dbFailOnError, {Variant(k), Variant(loft)});
            for (int s = 1; s <= 60; ++s)
                d.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)", dao::dbFailOnError,
                          {Variant(k), Variant(QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'))), Variant(100.0 + k + s / 1000.0)});
            for (int p = 0; p < 100; ++p) {
                const QString ring = QStringLiteral("%1-24-%2").arg(100 + k).arg(p + 1, 4, 10, QLatin1Char('0'));
                d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES (?, ?, 'X', 'U')", dao::dbFailOnError,
                          {Variant(ring), Variant(loft)});
                if (p >= kRaces)
                    continue;
                d.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Meter / min], Placering) "
                          "VALUES (?, ?, ?, ?, 1234.5, 3)",
                          dao::dbFailOnError, {Variant(ring), Variant(p + 1), Variant(15 + p), Variant(loft)});
                d.execute("INSERT INTO Statistik (Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, Station, År) "
                          "VALUES ('1', ?, '91', 1000, ?, ?, '001', 2025)",
                          dao::dbFailOnError, {Variant(QString::number(15 + (p + 1) % kRaces)), Variant(ring), Variant(k)});
            }
        }
    });
    return db;
}

void BM_WebTextOfEveryLoft(benchmark::State& state)
{
    FirstButton ui;
    for (auto _ : state) {
        for (int k = 1; k <= kLofts; ++k)
            benchmark::DoNotOptimize(members::ExportSlagdata(bigClub(), ui, QStringLiteral("Slag %1").arg(k), false, QStringLiteral("web")));
    }
}
BENCHMARK(BM_WebTextOfEveryLoft)->Unit(benchmark::kMillisecond);

// 200 lofts with a CHR number and 50 pigeons each, five private races of week 20.
dao::Database& webClub()
{
    static QTemporaryDir dir;
    static dao::Database db = newClub(dir, [](dao::Database& d) {
        for (int r = 1; r <= 5; ++r)
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, MaxAntSport) VALUES (20, ?, 'Privat', 100)",
                      dao::dbFailOnError, {Variant(QStringLiteral("0%1").arg(r))});
        for (int k = 1; k <= kLofts; ++k) {
            const QString loft = QStringLiteral("Slag %1").arg(k);
            d.execute("INSERT INTO Slag (Kodenr, Navn, CHR) VALUES (?, ?, ?)", dao::dbFailOnError,
                      {Variant(k), Variant(loft), Variant(QStringLiteral("DK%1").arg(k))});
            for (int p = 0; p < 50; ++p)
                d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES (?, ?, 'X', 'U')", dao::dbFailOnError,
                          {Variant(QStringLiteral("%1-24-%2").arg(100 + k).arg(p + 1, 4, 10, QLatin1Char('0'))), Variant(loft)});
        }
    });
    return db;
}

// Built before the clocks run.
const pv::bench::BeforeRun buildClubs([] {
    club();
    bigClub();
    webClub();
    refusingClub();
});

void BM_FetchEntriesOfEveryLoft(benchmark::State& state)
{
    QList<test::FakeReply> replies;
    for (int k = 1; k <= kLofts; ++k) {
        QStringList lines{QStringLiteral("0%1").arg(k, 3) + QStringLiteral("007")};
        for (int p = 0; p < 50; ++p)
            lines << (QStringLiteral("1200%1").arg(p / 10 + 1) + QStringLiteral("%1-24-%2").arg(100 + k).arg(p + 1, 4, 10, QLatin1Char('0')))
                         .leftJustified(36);
        replies << test::FakeReply::ok(lines.join(QStringLiteral("\r\n")).toLatin1());
    }
    test::FakeWebServer server;
    FirstButton ui;
    for (auto _ : state) {
        for (const auto& r : replies)
            server.enqueue(r);
        test::ScriptedLongWork work;
        dao::Transaction tx(webClub()); // rolled back at the end of the iteration
        members::fetchEntries(webClub(), ui, work, server.baseUrl(), QStringLiteral("20"), QString());
        state.counters["entries"] = double(webClub().openRecordset("SELECT Count(*) FROM Deltagere").value(0).numberValue());
        if (state.counters["entries"] < kLofts * 50)
            pv::bench::fail(state, ui.last.toStdString());
    }
}
BENCHMARK(BM_FetchEntriesOfEveryLoft)->Unit(benchmark::kMillisecond);

} // namespace
