// The Jet dialect's costs: translating a statement (fresh and from the text cache the engine
// keeps), and running a translated race-result query on 10,000 entries beside the same query
// written by hand for SQLite.

#include "bench/bench_main.h"
#include "bench/plain_sqlite.h"
#include "platform/dao/dialect.h"

#include <sqlite3.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using pv::bench::SqliteCatalog;

// sqlite3_exec runs all the statements in a text separated by semicolons, which lets the schema
// below go in with one call. The first failing one ends the call and throws.
void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        throw std::runtime_error(err ? err : "sqlite");
}

// 100 lofts, 10 stations, 20 races of 500 entries each: 10,000 entries.
struct Club {
    Club()
    {
        // The database lives in memory and exists as long as this connection, so all the
        // benchmarks have to use this one handle.
        sqlite3_open(":memory:", &db);
        // Must come before the tables: their text columns name the JETTEXT collation, which SQLite
        // does not know by itself, and an index on such a column cannot be created without it.
        pv::dao::prepareConnection(db);
        // SlagRef means two things here: in Afstandsliste it is the loft's number, matching
        // Slag.Kodenr, and in Deltagere it is the loft's name, matching Slag.Navn. The joins below
        // depend on that difference.
        exec(db, "CREATE TABLE Slag (Kodenr LONG, Navn TEXT COLLATE JETTEXT);"
                 "CREATE UNIQUE INDEX SlagNavn ON Slag (Navn);"
                 "CREATE TABLE Stationer (Stationsnr LONG PRIMARY KEY, Navn TEXT COLLATE JETTEXT);"
                 "CREATE TABLE Afstandsliste (SlagRef LONG, Stationsnr LONG, Afstand DOUBLE);"
                 "CREATE INDEX SlagStat ON Afstandsliste (SlagRef, Stationsnr);"
                 "CREATE TABLE Kapflyvninger (RecordCounter LONG PRIMARY KEY, Uge INTEGER, "
                 "Farvekode TEXT COLLATE JETTEXT, Station LONG, SlipDato DATETIME);"
                 "CREATE TABLE Deltagere (\"Ring nummer\" TEXT COLLATE JETTEXT, KapflyvningREF LONG, "
                 "SlagRef TEXT COLLATE JETTEXT, Køn TEXT COLLATE JETTEXT, HjemKomst DATETIME, "
                 "\"Meter / min\" DOUBLE, Placering LONG, ForeningIalt LONG);"
                 "CREATE INDEX DeltKap ON Deltagere (KapflyvningREF);");
        exec(db, "BEGIN");
        // One arg call fills both places marked %1, so loft 7 becomes (7, 'Slag nr 7').
        for (int s = 1; s <= 100; ++s)
            exec(db, QStringLiteral("INSERT INTO Slag VALUES (%1, 'Slag nr %1')").arg(s).toUtf8().constData());
        // Each station has one distance per loft, so joining on both station and loft does not
        // multiply the entries. Station 1 and loft 4 give 100 + 30 + 1 = 131.
        for (int st = 1; st <= 10; ++st) {
            exec(db, QStringLiteral("INSERT INTO Stationer VALUES (%1, 'Station %1')").arg(st).toUtf8().constData());
            for (int s = 1; s <= 100; ++s)
                exec(db, QStringLiteral("INSERT INTO Afstandsliste VALUES (%1, %2, %3)")
                             .arg(s).arg(st).arg(100 + st * 30 + s * 0.25).toUtf8().constData());
        }
        // Race 1 is in week 16 with colour '92 - Sprint', station 2 and the day number 45707. The
        // races are seven days apart, and each station gets two of them.
        for (int r = 1; r <= 20; ++r) {
            exec(db, QStringLiteral("INSERT INTO Kapflyvninger VALUES (%1, %2, '%3 - Sprint', %4, %5)")
                         .arg(r).arg(15 + r).arg(91 + r % 6).arg(1 + r % 10).arg(45700 + 7 * r).toUtf8().constData());
            // The loft name is written in lower case while Slag has 'Slag nr', so the joins on
            // SlagRef and Navn find rows only if JETTEXT ignores case. Entry 1 of race 1 is ring
            // DK-001-25-0001 of 'slag nr 2', placed 1 of 500 at speed 1499.1. Speed falls by 0.9
            // per placing, so speed and placing agree on the order within a race.
            for (int e = 1; e <= 500; ++e)
                exec(db, QStringLiteral("INSERT INTO Deltagere VALUES ('DK-%1-25-%2', %3, 'slag nr %4', '%5', %6, %7, %8, 500)")
                             .arg(r, 3, 10, QChar('0')).arg(e, 4, 10, QChar('0')).arg(r).arg(1 + e % 100)
                             .arg(e % 2 ? "A" : "U").arg(0.4 + e / 100000.0).arg(1500 - e * 0.9).arg(e)
                             .toUtf8().constData());
        }
        exec(db, "COMMIT");
    }
    ~Club() { sqlite3_close(db); }

    // Steps through every row and touches every column; gives the row count.
    int run(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        // The statement is prepared in each call, so a measured run includes SQLite's own parsing
        // and planning as well as the reading.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Asking for text makes SQLite compute and convert each column, numbers included. Both
            // versions of a query pay the same for it.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }

    sqlite3* db = nullptr;
};

Club& club()
{
    // The first call builds and fills the database; later calls, from whichever benchmark, get the
    // same one.
    static Club c;
    return c;
}

// The championship read of every entry with its points, and the printed race result.
const QString kPointsJet = QStringLiteral(
    "Select Slag.Kodenr, Deltagere.[Ring nummer], Deltagere.Køn, Deltagere.KapflyvningREF, Deltagere.SlagRef, "
    "Deltagere.[Meter / min], IIF((100 - 300 * (Deltagere.Placering - 1) / Deltagere.ForeningIalt) < 0, 0, "
    "(100 - 300 * (Deltagere.Placering - 1) / Deltagere.ForeningIalt)) As Point, "
    "Deltagere.Placering / Deltagere.ForeningIalt As PlacKoefficient, Kapflyvninger.Uge, Kapflyvninger.Farvekode "
    "From (Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter) "
    "Inner Join Slag On Deltagere.SlagRef = Slag.Navn Order By Deltagere.[Meter / min] Desc");
// Jet's / gives a fraction where SQLite's cuts off between integers, hence 300.0 and the CAST.
// Placing 2 of 500 gives 100 - 300.0 * 1 / 500 = 99.4 points; with integers it would be 100, and
// its PlacKoefficient 0 instead of 0.004. From placing 168 on the formula falls below zero (100 -
// 100.2), and the CASE makes it 0.
const QString kPointsSqlite = QStringLiteral(
    "SELECT s.Kodenr, d.\"Ring nummer\", d.Køn, d.KapflyvningREF, d.SlagRef, d.\"Meter / min\", "
    "CASE WHEN (100 - 300.0 * (d.Placering - 1) / d.ForeningIalt) < 0 THEN 0 "
    "ELSE (100 - 300.0 * (d.Placering - 1) / d.ForeningIalt) END AS Point, "
    "CAST(d.Placering AS REAL) / d.ForeningIalt AS PlacKoefficient, k.Uge, k.Farvekode "
    "FROM Deltagere d JOIN Kapflyvninger k ON d.KapflyvningREF = k.RecordCounter "
    "JOIN Slag s ON d.SlagRef = s.Navn ORDER BY d.\"Meter / min\" DESC");
// The doubled backslashes reach Jet as single ones, which make the colons literal characters in
// the format; nn stands for minutes. cLng(x * 100) / 100 rounds the speed to two decimals.
const QString kResultJet = QStringLiteral(
    "SELECT Deltagere.Placering, Deltagere.[Ring nummer], Deltagere.Køn, Kapflyvninger.Uge, Kapflyvninger.Farvekode, "
    "Format([HjemKomst],'hh\\:nn\\:ss') AS [Hjem kl], cLng(Deltagere.[Meter / min]*100)/100 AS [Meter / min], "
    "Format(Kodenr, '00') & ' - ' & Deltagere.SlagRef As Slag, Stationer.Navn, Afstandsliste.Afstand "
    "FROM Slag INNER JOIN ((Stationer INNER JOIN (Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
    "Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) INNER JOIN Afstandsliste ON "
    "Stationer.Stationsnr = Afstandsliste.Stationsnr) ON (Deltagere.SlagRef = Slag.Navn) AND "
    "(Slag.Kodenr = Afstandsliste.SlagRef) WHERE Deltagere.Placering > 0 ORDER BY Kapflyvninger.Uge, Deltagere.Placering");
// HjemKomst is a fraction of a day, so it is multiplied by 86400 to get the seconds strftime
// expects: 0.4 becomes 34560, which is 09:36:00. Dividing by 100.0 keeps the decimals that an
// integer division would drop.
const QString kResultSqlite = QStringLiteral(
    "SELECT d.Placering, d.\"Ring nummer\", d.Køn, k.Uge, k.Farvekode, "
    "strftime('%H:%M:%S', d.HjemKomst * 86400, 'unixepoch') AS \"Hjem kl\", "
    "CAST(round(d.\"Meter / min\" * 100) AS INTEGER) / 100.0 AS \"Meter / min\", "
    "printf('%02d', s.Kodenr) || ' - ' || d.SlagRef AS Slag, st.Navn, a.Afstand "
    "FROM Deltagere d JOIN Kapflyvninger k ON k.RecordCounter = d.KapflyvningREF "
    "JOIN Stationer st ON st.Stationsnr = k.Station JOIN Slag s ON d.SlagRef = s.Navn "
    "JOIN Afstandsliste a ON a.Stationsnr = st.Stationsnr AND a.SlagRef = s.Kodenr "
    "WHERE d.Placering > 0 ORDER BY k.Uge, d.Placering");

void BM_TranslateFresh(benchmark::State& state)
{
    SqliteCatalog catalog(club().db);
    // Argument 0 picks the points query and 1 the race result; the other benchmarks below follow
    // the same numbering.
    const QString& sql = state.range(0) ? kResultJet : kPointsJet;
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::dao::translateJet(sql, catalog));
}
BENCHMARK(BM_TranslateFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The engine keeps translations by their text; a statement run again costs this lookup.
void BM_TranslateFromCache(benchmark::State& state)
{
    SqliteCatalog catalog(club().db);
    QHash<QString, pv::dao::TranslatedStatement> cache;
    const QString& sql = state.range(0) ? kResultJet : kPointsJet;
    // Translated once before the loop, so each lookup finds its entry and the iterator can be
    // dereferenced without a test for the end.
    cache.insert(sql, pv::dao::translateJet(sql, catalog));
    for (auto _ : state) {
        const QString text = sql; // a caller's own copy of the text
        benchmark::DoNotOptimize(cache.constFind(text)->sql);
    }
}
BENCHMARK(BM_TranslateFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RunTranslated(benchmark::State& state)
{
    SqliteCatalog catalog(club().db);
    // Translation happens ahead of the loop, so the measured time compares directly with
    // BM_RunHandWritten.
    const QString sql = pv::dao::translateJet(state.range(0) ? kResultJet : kPointsJet, catalog).sql;
    int rows = 0;
    for (auto _ : state)
        rows = club().run(sql);
    // The hand-written query runs once outside the clock as a check on the number of rows, not on
    // their contents. Each entry joins to one race, one loft and, in the race result, one
    // distance, so both should give 10,000. Zero is tested separately because two empty results
    // would agree.
    if (rows == 0 || rows != club().run(state.range(0) ? kResultSqlite : kPointsSqlite))
        pv::bench::fail(state, "the translated and the hand-written query give different rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RunTranslated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunHandWritten(benchmark::State& state)
{
    const QString& sql = state.range(0) ? kResultSqlite : kPointsSqlite;
    int rows = 0;
    for (auto _ : state)
        rows = club().run(sql);
    state.counters["rows"] = rows;
}
// Same arguments and unit as BM_RunTranslated, so the two reports can be read against each other
// line by line.
BENCHMARK(BM_RunHandWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
