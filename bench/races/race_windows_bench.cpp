// How long the race list takes to load with its counters over 30 races of 2,000 entries each, and
// how long the race dialog takes to open on a club of 200 lofts. Goal: each under 300 ms.
#include "core/session.h"
#include "platform/system/program.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"
#include "schema/club_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRaces = 30;
constexpr int kEntries = 2000;
constexpr int kLofts = 200;

pv::dao::Database makeClub(const QString& folder)
{
    using namespace pv;
    const QString path = folder + QStringLiteral("/data.mdb");
    schema::createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    dao::Transaction tx(db);
    for (int s = 0; s < 20; ++s)
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                   {Variant(QString::number(100 + s)), Variant(QStringLiteral("Station %1").arg(s))});
    for (int l = 1; l <= kLofts; ++l)
        db.execute("INSERT INTO Slag (Kodenr, Navn, CHR, Temp) VALUES (?, ?, '1', False)", dao::dbFailOnError,
                   {Variant(l), Variant(QStringLiteral("Slag %1").arg(l))});
    for (int r = 0; r < kRaces; ++r) {
        db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (?, ?, 'Privat', ?)",
                   dao::dbFailOnError,
                   {Variant(14 + r / 2), Variant(r % 2 ? QStringLiteral("95 - Blå skema") : QStringLiteral("81 - Privat")),
                    Variant(QString::number(100 + r % 20))});
        const int key = r + 1;
        for (int e = 0; e < kEntries; ++e)
            db.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, SlagRef, [Køn]) VALUES (?, ?, ?, ?)",
                       dao::dbFailOnError,
                       {Variant(QStringLiteral("123-24-%1").arg(e, 4, 10, QLatin1Char('0'))), Variant(key),
                        Variant(QStringLiteral("Slag %1").arg(e % kLofts + 1)),
                        Variant(e % 3 == 0 ? "A" : (e % 3 == 1 ? "U" : "X"))});
    }
    tx.commit();
    return db;
}

struct Club {
    QTemporaryDir dir;
    pv::dao::Database db;
    Club()
    {
        db = makeClub(dir.path());
        pv::Session& s = pv::session();
        s.AppPath = dir.path() + QLatin1Char('/');
        pv::Program::setAppPath(s.AppPath);
        s.Db = db;
        s.AktuelUge = pv::Variant(20);
        QFile ini(dir.filePath("QVN.INI"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Kapflyvninger]\r\nVis t\xE6llere=True\r\n");
    }
};

Club& club()
{
    static Club c;
    return c;
}

void RaceListWithCounters(benchmark::State& state)
{
    club();
    for (auto _ : state) {
        pv::races::KapflyvningerList list;
        if (list.currentKey() != 13)
            state.SkipWithError("the list does not stand on week 20");
    }
}
BENCHMARK(RaceListWithCounters)->Unit(benchmark::kMillisecond);

void RaceDialogOpens(benchmark::State& state)
{
    club();
    pv::Session& s = pv::session();
    s.ValgtPost = pv::Variant(15);
    s.ValgtUge = pv::Variant(21);
    s.ValgtFarvekode = pv::Variant("95 - Blå skema");
    for (auto _ : state) {
        pv::races::KapflyvningerDialog dialog;
        dialog.show();
        QApplication::processEvents();
    }
}
BENCHMARK(RaceDialogOpens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
