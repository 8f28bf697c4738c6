// The member-program exchange on a club of its own. Goal: an entry text of 1,000 pigeon records in
// 30 races booked under 0.5 s. Each run is rolled back, so every iteration starts from the same club.
#include "member_exchange/entry_import.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "schema/club_files.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

constexpr int kRaces = 30;
constexpr int kPigeons = 1000;

QString ring(int i) { return QStringLiteral("012-24-%1").arg(i + 1, 4, 10, QLatin1Char('0')); }

// Answers every question with its first button (OK, Yes).
class FirstButton : public Interaction {
public:
    Answer message(const Message& m) override { return buttonsOf(m.buttons).first(); }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }
};

dao::Database& club()
{
    static QTemporaryDir dir;
    static dao::Database db = [] {
        const QString path = dir.filePath("data.mdb");
        schema::createCurrentDatabase(path);
        dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(path);
        dao::Transaction tx(d);
        if (d.openRecordset("Generelt", dao::RecordsetType::Snapshot).eof())
            d.execute("INSERT INTO Generelt (ID) VALUES (1)", dao::dbFailOnError);
        d.execute("UPDATE Generelt SET Forening = '007'", dao::dbFailOnError);
        d.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Hansen')", dao::dbFailOnError);
        for (int i = 0; i < kPigeons; ++i)
            d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES (?, 'Hansen', 'X', 'U')",
                      dao::dbFailOnError, {Variant(ring(i))});
        // Private races (colour codes 01 to 30 of week 20), so no other-races question is asked.
        for (int r = 1; r <= kRaces; ++r)
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, MaxAntSport) VALUES (20, ?, 'Privat', 100)",
                      dao::dbFailOnError, {Variant(QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0')))});
        tx.commit();
        return d;
    }();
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    club(); // built before the clocks run
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
