// The Kelvor import: the older transfer program and the race-data reader (fakes that write their
// result file), the result file's lines, remote strike, and one reading through the real reader
// and a simulated club unit.

#include "race_data_reader/reader_program.h"
#include "tests/race_data_reader/reader_fixtures.h"
#include "tests/support/fake_program.h"
#include "tests/support/kelvor_simulator.h"
#include "tests/support/waits.h"
#include "tests/timing_import/booking_fixture.h"
#include "tests/timing_import/held_result_file.h"
#include "timing_import/kelvor_import.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace pv;
using namespace pv::timing;
using pv::timing::test::clockLine;
using pv::timing::test::pigeonLine;

// The import's list of the reader's exit statuses is the reader's own.
static_assert(int(ReaderResultWritten) == reader::ExitResultWritten && int(ReaderNoResult) == reader::ExitNoResult
              && int(ReaderBadCommandLine) == reader::ExitBadCommandLine
              && int(ReaderPortFailure) == reader::ExitPortFailure
              && int(ReaderWriteFailure) == reader::ExitWriteFailure);

namespace {

class KelvorTest : public timing::test::BookingTest {
protected:
    // Version 1 starts PNKLOADR.EXE and version 2 kelvorGetracedata, both from programFolder,
    // which is given with its closing slash. The defaults are valid, so a test changes just what
    // it is about.
    KelvorSource::Options options(int version = 1)
    {
        KelvorSource::Options o;
        o.version = version;
        o.portDigit = 1;
        o.programFolder = program.path() + QStringLiteral("/");
        o.land = QStringLiteral("DK");
        return o;
    }
    RunEnd runKelvor(ImportKind kind, const KelvorSource::Options& o, bool log = false)
    {
        // The source and the run live for this one call, so two calls in a test share the database
        // and the program folder but no reading state.
        KelvorSource s(o);
        RunSetup setup = runSetup(kind, log);
        form.startRun();
        return ImportRun(form, s, setup).run();
    }
    // QDir matches name filters without regard to case unless told otherwise, so a file named in
    // lower case is listed too.
    QStringList resultFiles() const { return QDir(program.path()).entryList({QStringLiteral("W*.D00")}, QDir::Files); }
    // The last line gets its line end as well, so it counts as complete.
    static QByteArray file(const QList<QByteArray>& lines) { return lines.join("\r\n") + "\r\n"; }

    // The base class, which owns the program folder, is constructed before this member, so the
    // path exists when the fake is put there. A test that needs another script makes a second fake
    // of the same name.
    pv::test::FakeProgram transfer{program.path(), QStringLiteral("PNKLOADR.EXE")};
};

TEST_F(KelvorTest, OldFileDeletedHeaderLinesAloneBookNothing)
{
    // An old file that would book a pigeon if it were read.
    program.write(QStringLiteral("W000000.D00"), file({pigeonLine("012", "26", "123", "1", "91", "3101061530")}));
    // The header holds a lone CR and a lone LF. Lines may be split at CR LF alone; splitting at
    // either character would break it into pieces, which the log check below would show.
    const QByteArray header = "1007045002AB\rCD\nEF";
    transfer.recordArguments(QStringLiteral("args.txt"))
        .writeFile(QStringLiteral("W001002.D00"), file({"0020226", header}));
    ui.setNextAnswer(Answer::Ok);
    // The old file's name sorts before the new one, so it would be the one read if it were still
    // there. Completed together with the message that no data was read shows that header lines
    // count as nothing booked.
    EXPECT_EQ(runKelvor(ImportKind::Entries, options(), true), RunEnd::Completed);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Ingen data indlæst.")});
    EXPECT_TRUE(resultFiles().isEmpty()) << "the old file before the start, the new one at the end";
    EXPECT_EQ(program.read(QStringLiteral("kelvor.log")), "0020226\r\n" + header + "\r\n") << "the header is one line";
    EXPECT_EQ(program.read(QStringLiteral("args.txt")), QByteArray("DK\n1\n"));
    EXPECT_TRUE(work.statuses().contains(QStringLiteral("Afventer resultat fra Kelvor-program.")));
}

// The result file may hold both kinds of line. An entries run must ignore the clock line without
// an error and still book the pigeon line after it. Sweden is passed to the program as S, whereas
// DK goes through unchanged.
TEST_F(KelvorTest, EntriesImportSkipsClockLinesAndSwedenSaysS)
{
    KelvorSource::Options o = options();
    o.land = QStringLiteral("SE");
    o.portDigit = 3;
    transfer.recordArguments(QStringLiteral("args.txt"))
        .writeFile(QStringLiteral("W001002.D00"), file({clockLine("012", "3001080000", "0102080000", "080000"),
                                                        pigeonLine("012", "26", "123", "2", "91", "3101061530")}));
    ui.setNextAnswer(Answer::Ok);
    runKelvor(ImportKind::Entries, o);
    EXPECT_EQ(program.read(QStringLiteral("args.txt")), QByteArray("S\n3\n"));
    EXPECT_TRUE(clocks(QStringLiteral("Hansen")).isEmpty());
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("SlagRef"))), QStringLiteral("Hansen"));
}

// The names differ in case on purpose. In plain byte order W comes before w and W001003.D00 would
// be first; compared without case, w001002.d00 is. Just the file that was read is deleted, and the
// other stays.
TEST_F(KelvorTest, OfTwoResultFilesTheFirstByNameIsRead)
{
    // The file to be read is written first: an import that looks between the two writes finds
    // only it, never the other alone.
    transfer.writeFile(QStringLiteral("w001002.d00"), file({pigeonLine("012", "26", "123", "2", "91")}))
        .writeFile(QStringLiteral("W001003.D00"), file({pigeonLine("012", "26", "123", "3", "91")}));
    ui.setNextAnswer(Answer::Ok);
    runKelvor(ImportKind::Entries, options());
    EXPECT_FALSE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("SlagRef")).isEmpty());
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0003"), QStringLiteral("SlagRef")).isEmpty());
    EXPECT_EQ(resultFiles(), QStringList{QStringLiteral("W001003.D00")});
}

TEST_F(KelvorTest, CancelWhileWaitingAndSlowWriter)
{
    // The program writes only when the test lets it, after the cancel.
    const QByteArray late = file({pigeonLine("012", "26", "123", "2", "91")});
    transfer.awaitSignal(QStringLiteral("write")).writeFile(QStringLiteral("W001002.D00"), late);
    // The fake is still waiting for its signal at the third yield, so the cancel falls in the wait
    // for the result file, before there is anything to book.
    work.cancelAtYield(3);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Entries, options()), RunEnd::Cancelled);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning annulleret.")});
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere")), 0);
    transfer.signal(QStringLiteral("write"));
    // Cancelling ends the import, not the program, which must still be able to write its file. The
    // whole content is compared, since the file may exist before all of it has been written.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.read(QStringLiteral("W001002.D00")) == late; },
                                pv::test::kEventWaitMs))
        << "the program was ended";

    // A slow writer: every line is booked, none half.
    ui.clear();
    // A new script removes the cancel at the third yield, which would otherwise end the next run
    // too.
    work = pv::test::ScriptedLongWork();
    QList<QByteArray> lines;
    for (const char* serial : {"1", "2", "3"})
        lines << pigeonLine("012", "26", "123", serial, "91", "3101061530");
    // The three lines are equally long, so half of the file ends inside the second one. An import
    // that read too early would find one whole line and a broken one.
    const QByteArray whole = file(lines);
    pv::test::FakeProgram slow(program.path(), QStringLiteral("PNKLOADR.EXE"));
    // Gone, as the run would delete it first: the file the signal waits for is the slow writer's.
    QFile::remove(program.filePath(QStringLiteral("W001002.D00")));
    slow.openFile(QStringLiteral("W001002.D00"))
        .append(whole.left(whole.size() / 2))
        .awaitSignal(QStringLiteral("rest"))
        .append(whole.mid(whole.size() / 2))
        .closeFile();
    work.onYield(
        pv::test::SignalAfterALook(slow, QStringLiteral("rest"), program.filePath(QStringLiteral("W001002.D00"))));
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Entries, options()), RunEnd::Completed);
    // Three entries show that the import waited for the rest of the file, and that the line cut in
    // two was booked as one.
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where KapflyvningREF = 2")), 3);
}

// The message is built from the program's name, a sentence for the reader's exit status where
// there is one, and the error output without its closing line end. The older program's status 1
// adds no sentence; the reader's status 3 adds the one about the port.
TEST_F(KelvorTest, AProgramWithoutAFileIsNamedWithItsError)
{
    transfer.writeError("Ingen forbindelse til uret\n").exit(1);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Results, options()), RunEnd::Failed);
    EXPECT_EQ(ui.last().text, QStringLiteral("Programmet PNKLOADR.EXE sluttede uden at give en resultatfil.\r\n"
                                             "Ingen forbindelse til uret"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));

    pv::test::FakeProgram reader(program.path(), QStringLiteral("kelvorGetracedata"));
    reader.writeError("Porten /dev/ttyUSB0 kunne ikke åbnes\n").exit(3);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Results, options(2)), RunEnd::Failed);
    EXPECT_EQ(ui.last().text, QStringLiteral("Programmet kelvorGetracedata sluttede uden at give en resultatfil.\r\n"
                                             "Porten kunne ikke åbnes, eller forespørgslen kunne ikke sendes.\r\n"
                                             "Porten /dev/ttyUSB0 kunne ikke åbnes"));
}

// Loft 015 reads two clocks after loft 012 has read one, so a number shared between lofts would
// give pigeon 0001 the wrong 02. Both programs write the same kind of file and must lead to the
// same result.
TEST_F(KelvorTest, ClockNumbersPerLoftInBothVersions)
{
    addPigeon(QStringLiteral("123-26-0015"), QStringLiteral("Jensen"));
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    addEntry(k88, QStringLiteral("123-26-0015"), QStringLiteral("Jensen"));
    const QByteArray lines = file({clockLine("012", "3001080000", "0102080000", "080000"),
                                   clockLine("015", "2901080000", "0102080000", "080000"),
                                   clockLine("015", "3001080000", "0102080000", "080000"),
                                   pigeonLine("012", "26", "123", "1", "88", "3101120000"),
                                   pigeonLine("015", "26", "123", "15", "88", "3101120000")});
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // The second pass reads the same lines. Rows left from the first would make them repeats,
        // and the old clock numbers on the entries would hide a pass that wrote none.
        club.exec(QStringLiteral("Delete From Uroplysninger"));
        club.exec(QStringLiteral("Update Deltagere Set [Ur nr] = Null"));
        pv::test::FakeProgram fake(program.path(), version == 1 ? QStringLiteral("PNKLOADR.EXE") : QStringLiteral("kelvorGetracedata"));
        fake.writeFile(QStringLiteral("W001002.D00"), lines);
        ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(runKelvor(ImportKind::Results, options(version)), RunEnd::Completed);
        EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QStringLiteral("01"));
        EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0015"), QStringLiteral("Ur nr"))), QStringLiteral("02"));
        ui.clear();
    }
}

// An ordinary integer conversion would accept -12 as a number, but the field must hold digits
// alone. The first clock line is rolled back, and the result file stays in the folder, unlike
// after a completed run, so the data is not lost.
TEST_F(KelvorTest, ALoftFieldThatIsNoNumberEndsTheRunAndKeepsTheFile)
{
    transfer.writeFile(QStringLiteral("W001002.D00"),
                       file({clockLine("012", "3001080000", "0102080000", "080000"), clockLine("-12", "3001080000",
                                                                                                "0102080000", "080000")}));
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Results, options()), RunEnd::Failed);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Feltet slagnummer (\"-12\") er ikke et tal."))) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(resultFiles(), QStringList{QStringLiteral("W001002.D00")});
    EXPECT_TRUE(clocks(QStringLiteral("Hansen")).isEmpty());
}

class RemoteStrikeImportTest : public KelvorTest {
protected:
    // The extension names the race: the .d91 file serves race 91, and there is none for 88. An
    // ASSERT cannot be used in a constructor, hence the EXPECT. The file is closed, and so fully
    // written, when its object goes out of scope.
    RemoteStrikeImportTest()
    {
        addEntry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"));
        folder = program.filePath(QStringLiteral("remote"));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("w12345605.d91")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file({clockLine("012", "3001080000", "0102080000", "080000"),
                      pigeonLine("012", "26", "123", "2", "91", "3101120000")}));
    }
    // No program is started for these options; the files are looked up in remoteFolder, one for
    // each race number set in races.
    KelvorSource::Options remote(std::initializer_list<int> races)
    {
        KelvorSource::Options o = options(2);
        o.remoteStrike = true;
        o.remoteFolder = folder + QStringLiteral("/");
        for (int r : races)
            o.races.set(static_cast<std::size_t>(r));
        return o;
    }
    QString folder;
};

TEST_F(RemoteStrikeImportTest, MissingFileAskedFirstThenTheOtherBooked)
{
    ui.setNextAnswer(Answer::Ok);
    // OK to the missing file of race 88 goes on with race 91. The run ends as RemoteStrike, not
    // Completed, and gives no closing message, so the question is the single call recorded.
    EXPECT_EQ(runKelvor(ImportKind::Results, remote({88, 91})), RunEnd::RemoteStrike);
    ASSERT_EQ(ui.calls().size(), 1) << "no closing message";
    EXPECT_EQ(ui.calls()[0].text, QStringLiteral("Remote Strike-fil kunne ikke findes for kapflyvning 88."));
    EXPECT_EQ(ui.calls()[0].buttons, Buttons::OkCancel);
    EXPECT_FALSE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(clocks(QStringLiteral("Hansen")).size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("w12345605.d91")))) << "never deleted";
    EXPECT_EQ(work.statuses().last(), QString());
}

TEST_F(RemoteStrikeImportTest, CancelBooksNothingButRunsTheFinalPass)
{
    // An entry of a loft whose clock the final pass would recompute: none, since nothing was booked.
    ui.setNextAnswer(Answer::Cancel);
    // Cancel comes at race 88, before the file of race 91 is booked, yet the speeds are still
    // updated and the run end is the same as after OK.
    EXPECT_EQ(runKelvor(ImportKind::Results, remote({88, 91})), RunEnd::RemoteStrike);
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_TRUE(work.statuses().contains(QStringLiteral("Opdaterer hastigheder.")));

    ui.clear();
    work = pv::test::ScriptedLongWork();
    // With no races chosen there is nothing to ask, so no answer is scripted, but the final pass
    // runs all the same.
    EXPECT_EQ(runKelvor(ImportKind::Results, remote({})), RunEnd::RemoteStrike);
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_TRUE(work.statuses().contains(QStringLiteral("Opdaterer hastigheder.")));
}

TEST_F(KelvorTest, ResultsThroughTheReaderAndASimulatedUnit)
{
    pv::test::KelvorSimulator unit;
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    // The import starts programs from its own program folder, so the real reader is copied there
    // and made executable. The ASSERT stops the test early, as nothing after it could work without
    // the reader.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEL_PROGRAM_DIR "/kelvorGetracedata"), program.filePath(QStringLiteral("kelvorGetracedata"))));
    QFile::setPermissions(program.filePath(QStringLiteral("kelvorGetracedata")), QFile::ReadOwner | QFile::ExeOwner);
    // This entry leads port digit 1, handed to the reader, to the simulator's device.
    program.write(QStringLiteral("CONFIG.INI"), "[Porte]\r\nCOM1=" + unit.devicePath().toLocal8Bit() + "\r\n");
    // Loft 45 with a clock set on Friday 30 January 08:00 and checked on Sunday 1 February 20:00,
    // and hen 123-26-2345 home in race 07 on 31 January at 14:02:59.
    addLoft(45, QStringLiteral("Kelvorslaget"));
    club.exec(QStringLiteral("Update Slag Set CHR = '45' Where Kodenr = 45"));
    // Loft, distance and release time must all be there for a speed to come out. The race name
    // begins with 07, the number that the unit's record carries.
    club.exec(QStringLiteral("Insert Into Afstandsliste (SlagRef, Stationsnr, Afstand) Values (45, '101', 300)"));
    addPigeon(QStringLiteral("123-26-2345"), QStringLiteral("Kelvorslaget"));
    addRace(9, QStringLiteral("07 Klubflyvning"), Variant("101"), Variant::date(DateSerial(2026, 1, 31)),
            Variant::date(TimeSerial(8, 0, 0)), Variant::null());
    addEntry(9, QStringLiteral("123-26-2345"), QStringLiteral("Kelvorslaget"));
    reader::RaceDataReply reply;
    reply.header = {7, 12, 3, 45};
    // Fills header bytes 5 to 24, counted from 1, with the letters A to T; hence the minus one for
    // the index.
    for (int n = 5; n <= 24; ++n)
        reply.header[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>('A' + n - 5);
    // The day bytes carry further bits above the day: 0xE0 | 30 is 0xFE, whose low five bits are
    // 30, and 0x20 | 1 gives day 1. The row expected below has 30 January and 1 February, so those
    // bits must not reach the date.
    reply.clock = {0xE0 | 30, 1, 8, 0, 0, 0x20 | 1, 2, 20, 0, 0, 99, 98, 20, 0, 0};
    reply.records.push_back(reader::test::record({2, false, 12, 13, 2026, 93, 12345}, 7, 31, 14, 2, 59));
    // The answer is set before the unit starts, so it is ready when the reader asks.
    unit.answer(reader::test::encode(reply));
    unit.start();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runKelvor(ImportKind::Results, options(2)), RunEnd::Completed) << ui.texts().join(" | ").toStdString();
    unit.stop();
    EXPECT_EQ(ui.last().text, QStringLiteral("Indlæsning afsluttet."));
    EXPECT_EQ(clocks(QStringLiteral("Kelvorslaget")), QStringList{QStringLiteral("01 2026-01-30 2026-02-01 20:00:00 ok 0")});
    // The arrival is stored as a fraction of a day. 14:02:59 is 50579 seconds, and 50579 / 86400
    // has no exact binary form, so the product is rounded; cutting it off could give a second too
    // little.
    EXPECT_EQ(QTime(0, 0).addSecs(qRound(entry(9, QStringLiteral("123-26-2345"), QStringLiteral("Hjemkomst")).numberValue() * 86400)),
              QTime(14, 2, 59));
    EXPECT_EQ(entry(9, QStringLiteral("123-26-2345"), QStringLiteral("Døgn")).numberValue(), 1.0);
    EXPECT_GT(entry(9, QStringLiteral("123-26-2345"), QStringLiteral("Meter / min")).numberValue(), 0.0);
    EXPECT_TRUE(resultFiles().isEmpty());
}

} // namespace
