// The timing imports on a big club's week (200 lofts, 5,000 pigeons): the Kelvor lines booked
// through the run, no question asked. Goals: an entries import (5,000 pigeon lines) and a results
// import (200 clock lines and 5,000 pigeon lines) each under 1.5 s; the final pass under 250 ms.
// The Kelvor results import of the same week as one result file, left by a stand-in transfer
// program, stays within 20% of the results import's booking. The Tipes entries import of the
// week's 5,000 lines as one DUEDATA.TXT under 1.5 s. The Unikon records of the week (200 headers,
// 5,000 pigeon records) booked under 1.5 s; the serial dialogue of 5,200 frames with a simulated
// unit on a pseudo-terminal under 3 s.
// Each run is rolled back afterwards, so every iteration starts from the same club.
#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "schema/club_files.h"
#include "tests/support/timing_week.h"
#include "timing_import/bookings.h"
#include "timing_import/import_run.h"
#include "timing_import/kelvor_import.h"
#include "timing_import/tipes_import.h"
#include "timing_import/unikon_import.h"
#include "platform/serial/serial_transport.h"
#include "platform/system/long_work.h"
#include "tests/support/unikon_simulator.h"
#include "platform/system/program.h"

#include <QFile>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace pv;
using namespace pv::timing;

// Answers every message with OK (the closing message); any other question fails the benchmark.
class Quiet : public Interaction {
public:
    Answer message(const Message& m) override
    {
        if (m.buttons != Buttons::OkOnly)
            throw std::runtime_error("unexpected question: " + m.text.toStdString());
        return Answer::Ok;
    }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }
};

struct Club {
    QTemporaryDir dir;
    dao::Database db;
    test::TimingWeekLines lines;
    Quiet quiet;
    Club()
    {
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        schema::createCurrentDatabase(path);
        db = dao::Workspace::defaultWorkspace().openDatabase(path);
        // A smoke run makes a small week.
        lines = test::buildTimingWeek(db, {18, pv::bench::scaled(200, 5), pv::bench::scaled(5000, 100)});
        setInteraction(&quiet);
        Program::setAppPath(dir.path());
        // The transfer program: a script that leaves the week's result file.
        QFile result(dir.filePath(QStringLiteral("week.txt")));
        result.open(QIODevice::WriteOnly);
        result.write("0040526\r\n" + (lines.clockLines + lines.resultLines).join("\r\n") + "\r\n");
        result.close();
        QFile script(dir.filePath(QStringLiteral("PNKLOADR.EXE")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\ncp week.txt W001018.D00\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile duedata(dir.filePath(QStringLiteral("tipes.txt")));
        duedata.open(QIODevice::WriteOnly);
        duedata.write(lines.tipesEntryLines.join("\r\n") + "\r\n");
        duedata.close();
        QFile tipes(dir.filePath(QStringLiteral("TIPESDK.EXE")));
        tipes.open(QIODevice::WriteOnly);
        tipes.write("#!/bin/sh\ncp ../tipes.txt DUEDATA.TXT\n");
        tipes.close();
        tipes.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

Club& club()
{
    static Club c;
    return c;
}

class LinesSource : public ImportSource {
public:
    explicit LinesSource(QList<QByteArray> lines) : lines_(std::move(lines)) {}
    QString systemName() const override { return QStringLiteral("Kelvor"); }
    QString logFileName() const override { return QStringLiteral("kelvor.log"); }
    Fetched fetch(ImportRun&) override { return Fetched::Ready; }
    bool nextRecord(QByteArray* record) override
    {
        if (next_ >= lines_.size())
            return false;
        *record = lines_[next_++];
        return true;
    }
    Booking book(ImportRun& run, const QByteArray& line) override { return kelvor_.book(run, line); }

private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
    KelvorLines kelvor_;
};

// A run of the week in the club, as its window sets it up; no window hosts it, so nothing cancels it.
RunSetup weekRun(ImportKind kind)
{
    RunSetup setup;
    setup.db = club().db;
    setup.kind = kind;
    setup.week = QStringLiteral("18");
    setup.appPath = club().dir.path() + QStringLiteral("/");
    setup.work = &unhostedWork();
    return setup;
}

// The import form as the window leaves it at the start of a run.
ImportForm weekForm()
{
    ImportForm form;
    form.ImportTid = QDateTime(QDate(2026, 5, 4), QTime(18, 0));
    return form;
}

void importWeek(ImportKind kind, const QList<QByteArray>& lines)
{
    ImportForm form = weekForm();
    LinesSource source(lines);
    if (ImportRun(form, source, weekRun(kind)).run() != RunEnd::Completed)
        throw std::runtime_error("the import did not complete");
}

// Entries of the week, made once and kept for the results import.
void withEntries(const std::function<void()>& work)
{
    dao::Transaction outer(club().db);
    importWeek(ImportKind::Entries, club().lines.entryLines);
    work();
}

void BM_EntriesImport(benchmark::State& state)
{
    for (auto _ : state) {
        dao::Transaction tx(club().db);
        importWeek(ImportKind::Entries, club().lines.entryLines);
    }
}
BENCHMARK(BM_EntriesImport)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_ResultsImport(benchmark::State& state)
{
    withEntries([&] {
        QList<QByteArray> lines = club().lines.clockLines + club().lines.resultLines;
        for (auto _ : state) {
            dao::Transaction tx(club().db);
            importWeek(ImportKind::Results, lines);
        }
    });
}
BENCHMARK(BM_ResultsImport)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_KelvorResultsImport(benchmark::State& state)
{
    withEntries([&] {
        for (auto _ : state) {
            dao::Transaction tx(club().db);
            ImportForm form = weekForm();
            KelvorSource::Options o;
            o.programFolder = club().dir.path() + QStringLiteral("/");
            KelvorSource source(o);
            if (ImportRun(form, source, weekRun(ImportKind::Results)).run() != RunEnd::Completed)
                throw std::runtime_error("the Kelvor import did not complete");
        }
    });
}
BENCHMARK(BM_KelvorResultsImport)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_TipesEntriesImport(benchmark::State& state)
{
    for (auto _ : state) {
        dao::Transaction tx(club().db);
        ImportForm form = weekForm();
        TipesSource::Options o;
        o.exchangeFolder = club().dir.filePath(QStringLiteral("TIPES"));
        o.program = QStringLiteral("TIPESDK.EXE");
        TipesSource source(o);
        if (ImportRun(form, source, weekRun(ImportKind::Entries)).run() != RunEnd::Completed)
            throw std::runtime_error("the Tipes import did not complete");
    }
}
BENCHMARK(BM_TipesEntriesImport)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_UnikonRecords(benchmark::State& state)
{
    withEntries([&] {
        for (auto _ : state) {
            dao::Transaction tx(club().db);
            struct Records : ImportSource {
                QList<QByteArray> lines;
                qsizetype next = 0;
                UnikonRecords records{QStringLiteral("007"), QStringLiteral("DK")};
                QString systemName() const override { return QStringLiteral("Unikon"); }
                QString logFileName() const override { return QStringLiteral("unicom.log"); }
                Fetched fetch(ImportRun&) override { return Fetched::Ready; }
                bool nextRecord(QByteArray* r) override
                {
                    if (next >= lines.size())
                        return false;
                    *r = lines[next++];
                    return true;
                }
                Booking book(ImportRun& run, const QByteArray& r) override { return records.book(run, r); }
            } source;
            source.lines = club().lines.unikonRecords;
            ImportForm form = weekForm();
            if (ImportRun(form, source, weekRun(ImportKind::Results)).run() != RunEnd::Completed)
                throw std::runtime_error("the Unikon records were not booked");
        }
    });
}
BENCHMARK(BM_UnikonRecords)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_UnikonDialogue(benchmark::State& state)
{
    pv::test::UnikonSimulator unit;
    for (const QByteArray& record : club().lines.unikonRecords)
        unit.addFrame(unikonFrame(record));
    for (auto _ : state) {
        unit.start();
        QtSerialTransport port;
        const UnikonTransfer t = readUnikon(port, QStringLiteral("COM1"), unit.devicePath(), unhostedWork());
        unit.stop();
        if (t.poster.count("\r\n") + 1 != club().lines.unikonRecords.size())
            throw std::runtime_error("not every frame was read");
    }
}
BENCHMARK(BM_UnikonDialogue)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void BM_FinalPass(benchmark::State& state)
{
    withEntries([&] {
        dao::Transaction booked(club().db);
        importWeek(ImportKind::Results, club().lines.clockLines + club().lines.resultLines);
        for (auto _ : state) {
            dao::Transaction tx(club().db);
            ImportForm form;
            LinesSource source({});
            ImportRun run(form, source, weekRun(ImportKind::Results));
            for (int k = 1; k <= 200; ++k)
                run.state().UrSlagFilter << QString::fromUtf8("Søren Østergård %1").arg(k);
            run.OpdaterHastigheder();
        }
    });
}
BENCHMARK(BM_FinalPass)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

} // namespace
