// The week backup and restore of a week of 2,000 entries in 20 races (goal: under 1 s each), and the
// total backup and restore of a 50 MB club database into a folder on the fixed disk (goal: under 5 s each).
//
// The total backup is timed against its floor in the same iterations: the same steps in plain SQLite
// and plain file calls, from the same file (SQLite's integrity check, which the repair needs; VACUUM
// INTO a compacted copy; that copy written as a piece in 4096-byte blocks, synced, and read back
// block by block). Each iteration checks that the backup's piece is the floor's compacted file, byte
// for byte.
#include "bench/bench_main.h"
#include "bench/side_by_side.h"
#include "backup/total.h"
#include "backup/week_backup.h"
#include "schema/club_file_swap.h"
#include "platform/dao/database.h"
#include "platform/dao/dialect.h"
#include "platform/interaction/interaction.h"
#include "platform/system/long_work.h"
#include "tests/support/club_database.h"
#include "tests/support/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace pv;

// Answers every question with Yes or OK.
class Yes : public Interaction {
public:
    Answer message(const Message& m) override { return m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok; }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }
};

// Long work as a window hosts it: every yield lets the event loop run.
class Painting : public LongWork {
public:
    void setStatus(const QString&) override {}
    bool cancelRequested() const override { return false; }
    void yield() override { QCoreApplication::processEvents(); }
};

void fillWeek(test::ClubDatabase& club)
{
    dao::Database& db = club.db;
    db.beginTrans();
    for (int race = 1; race <= 20; ++race) {
        db.execute(QStringLiteral("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi) VALUES (?, 7, ?, 'Qvn')"),
                   dao::dbFailOnError, {Variant(race), Variant(QString::number(9100 + race))});
        for (int i = 0; i < 100; ++i)
            db.execute(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Placering) VALUES (?, ?, 7, 'Slag', ?)"),
                       dao::dbFailOnError, {Variant(QStringLiteral("012-24-%1").arg(race * 100 + i, 4, 10, QLatin1Char('0'))), Variant(race), Variant(i)});
        db.execute(QStringLiteral("INSERT INTO Kontantpræmier (KapRef, Række, Antal, Værdi) VALUES (?, 1, 5, 20)"), dao::dbFailOnError, {Variant(race)});
    }
    for (int loft = 1; loft <= 100; ++loft)
        db.execute(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES (?, '01', 7)"), dao::dbFailOnError,
                   {Variant(QStringLiteral("Slag %1").arg(loft))});
    db.commitTrans();
}

void BM_WeekBackup(benchmark::State& state)
{
    test::ProgramFolder program;
    test::ClubDatabase club;
    fillWeek(club);
    QTemporaryDir out;
    Yes ui;
    for (auto _ : state)
        backup::weekBackup(club.db, ui, out.path(), QStringLiteral("7"));
}
BENCHMARK(BM_WeekBackup)->Unit(benchmark::kMillisecond);

void BM_WeekRestore(benchmark::State& state)
{
    test::ProgramFolder program;
    test::ClubDatabase source;
    fillWeek(source);
    QTemporaryDir out;
    Yes ui;
    backup::weekBackup(source.db, ui, out.path(), QStringLiteral("7"));
    test::ClubDatabase club;
    fillWeek(club); // every row found and overwritten, as a restore over the same week does
    for (auto _ : state) {
        backup::WeekRestore restore;
        if (!restore.run(club.db, ui, out.path(), QStringLiteral("7")))
            pv::bench::fail(state, "restore failed");
    }
}
BENCHMARK(BM_WeekRestore)->Unit(benchmark::kMillisecond);

// The answers of Yes for the life of the object.
struct ScopedInteraction {
    explicit ScopedInteraction(Interaction* service) : previous(setInteraction(service)) {}
    ~ScopedInteraction() { setInteraction(previous); }
    Interaction* previous;
};

// A program folder whose data.mdb holds about 50 MB of entries, with a session over it.
struct BigClub {
    BigClub()
    {
        data = program.filePath(QStringLiteral("data.mdb"));
        QFile::copy(test::emptyClubDatabaseFile(), data);
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        db = dao::Workspace::defaultWorkspace().openDatabase(data);
        char* error = nullptr;
        const std::string fill =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + std::to_string(pv::bench::scaled(260000, 2600)) + ") "
            "INSERT INTO Deltagere (\"Ring nummer\", KapflyvningREF, Uge, SlagRef, Tid, Design) "
            "SELECT printf('012-24-%04d', i % 10000), i / 10000, 7, printf('Slag nummer %d med et langt navn', i % 500), "
            "'01:02:03', 'Standard' FROM n";
        sqlite3_exec(db.handle(), fill.c_str(), nullptr, nullptr, &error);
        if (error) {
            fprintf(stderr, "%s\n", error);
            sqlite3_free(error);
        }
        c.programFolder = program.path();
        c.closeDatabase = [this] { db.close(); };
        c.reopenDatabase = [this] { db = dao::Workspace::defaultWorkspace().openDatabase(data); };
        c.setDbPassword = [](const QString&) {};
    }
    test::ProgramFolder program;
    QString data;
    dao::Database db;
    schema::MaintenanceContext c;
};

// The floor of the total backup, on the file `source`: what the total backup must do, in plain
// SQLite and plain file calls.
class BackupFloor {
public:
    explicit BackupFloor(const QString& folder)
        : compacted_(QDir(folder).filePath(QStringLiteral("compacted.db"))), piece_(QDir(folder).filePath(QStringLiteral("BKUP.001")))
    {
    }

    void run(const QString& source)
    {
        QFile::remove(compacted_);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's file");
        dao::prepareConnection(db); // the text order the club file's indexes are sorted by
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
        const bool sound = sqlite3_step(check) == SQLITE_ROW
            && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
        const std::string vacuum = "VACUUM INTO '" + compacted_.toStdString() + "'";
        const bool compacted = sound && sqlite3_exec(db, vacuum.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!compacted)
            throw std::runtime_error("the floor's check or compaction failed");

        const std::vector<char> bytes = readWhole(compacted_);
        const int out = ::open(piece_.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t at = 0; at < bytes.size(); at += backup::kBlockSize)
            if (::write(out, bytes.data() + at, std::min<std::size_t>(backup::kBlockSize, bytes.size() - at)) < 0)
                throw std::runtime_error("the floor's piece cannot be written");
        ::fsync(out);
        ::close(out);
        const int in = ::open(piece_.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        char block[backup::kBlockSize];
        std::size_t at = 0;
        for (ssize_t n; (n = ::read(in, block, sizeof block)) > 0; at += std::size_t(n))
            if (at + std::size_t(n) > bytes.size() || std::memcmp(block, bytes.data() + at, std::size_t(n)) != 0)
                throw std::runtime_error("the floor's piece reads back wrong");
        ::close(in);
        if (at != bytes.size())
            throw std::runtime_error("the floor's piece reads back short");
    }

    QString compacted() const { return compacted_; }

    static std::vector<char> readWhole(const QString& path)
    {
        const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        std::vector<char> bytes(std::size_t(QFileInfo(path).size()));
        std::size_t at = 0;
        for (ssize_t n; at < bytes.size() && (n = ::read(fd, bytes.data() + at, bytes.size() - at)) > 0;)
            at += std::size_t(n);
        ::close(fd);
        bytes.resize(at);
        return bytes;
    }

private:
    QString compacted_, piece_;
};

void BM_TotalBackup(benchmark::State& state)
{
    BigClub club;
    QTemporaryDir out, floorFolder;
    const QString floorSource = floorFolder.filePath(QStringLiteral("data.mdb"));
    BackupFloor floor(floorFolder.path());
    Yes yes;
    const ScopedInteraction scoped(&yes);
    Painting work;
    pv::bench::SideBySide times("backup", "floor");
    for (auto _ : state) {
        // Both start from data.mdb as the iteration finds it.
        QFile::remove(floorSource);
        QFile::copy(club.data, floorSource);
        const double backupMs = times.timeMs(
            [&] { backup::totalBackup(club.c, backup::diskMedium(), work, out.path() + QStringLiteral("\\")); });
        const double floorMs = times.timeMs([&] { floor.run(floorSource); });
        times.add(backupMs, floorMs);
        const QStringList pieces = QDir(out.path()).entryList({QStringLiteral("BKUP*.001")}, QDir::Files);
        if (pieces.size() != 1
            || BackupFloor::readWhole(QDir(out.path()).filePath(pieces.first())) != BackupFloor::readWhole(floor.compacted()))
            pv::bench::fail(state, "the backup's piece is not the floor's compacted file");
    }
    times.report(state);
    state.counters["MB"] = double(QFileInfo(club.data).size()) / 1e6;
}
BENCHMARK(BM_TotalBackup)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void BM_TotalRestore(benchmark::State& state)
{
    BigClub club;
    QTemporaryDir out;
    Yes yes;
    const ScopedInteraction scoped(&yes);
    Painting work;
    backup::totalBackup(club.c, backup::diskMedium(), work, out.path() + QStringLiteral("\\"));
    for (auto _ : state)
        if (!backup::totalRestore(club.c, backup::diskMedium(), work, out.path()))
            pv::bench::fail(state, "restore failed");
}
BENCHMARK(BM_TotalRestore)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));


} // namespace
