// The Tipes import with a fake Tipes reader that insists on being started as the real one is.

#include "core/settings.h"
#include "tests/support/fake_program.h"
#include "tests/timing_import/booking_fixture.h"
#include "timing_import/tipes_import.h"

#include <QDir>
#include <QFile>

using namespace pv;
using namespace pv::timing;

namespace {

// A DUEDATA.TXT line: the fields placed at their positions over 45 blanks.
QByteArray tipesLine(const char* club, const char* year, const char* serial, const char* code, const char* time = "120000",
                     const char* day = "31", bool arrived = true)
{
    // Positions count from 1 as in the record layout, hence the minus one. Each field overwrites
    // as many blanks as it is long, so the line keeps its 45 characters.
    QByteArray line(45, ' ');
    auto place = [&line](int position, const QByteArray& field) { line.replace(position - 1, field.size(), field); };
    place(4, club);
    place(8, year);
    place(12, serial);
    place(25, time);
    place(31, day);
    place(35, code);
    // A line without an arrival is 44 characters long: position 45 is missing altogether, not
    // blank.
    if (!arrived)
        line.chop(1);
    else
        place(45, "!");
    return line;
}

class TipesTest : public timing::test::BookingTest {
protected:
    // Only the path is set here. A test that needs the folder before the run has to create it
    // itself.
    TipesTest() { exchange = program.filePath(QStringLiteral("TIPES")); }

    TipesSource::Options options() const
    {
        TipesSource::Options o;
        o.exchangeFolder = exchange;
        o.program = QStringLiteral("TIPESDK.EXE");
        return o;
    }
    // The fake reader: started without arguments in the exchange folder with COMPORT.TXT in place,
    // it writes DUEDATA.TXT slowly while holding it open.
    void reader(const QList<QByteArray>& lines)
    {
        // The port number and the folder in COMPORT.TXT must match what the run writes, or the
        // fake refuses to work. The log file is there to show that the clean-up leaves other files
        // alone. Every line of DUEDATA.TXT ends with CR LF, the last one too.
        fake.requireNoArguments()
            .require(QStringLiteral("COMPORT.TXT"), TipesSource::comportText(1, exchange))
            .writeFile(QStringLiteral("TIPESDK.LOG"), "log")
            .writeSlowly(QStringLiteral("DUEDATA.TXT"), lines.join("\r\n") + "\r\n", 4, 40);
    }
    // The run goes to its end inside this call, so the fake reader and all answers must be set up
    // before it. Each call builds its own source, and nothing is carried over between two runs in
    // one test.
    RunEnd runTipes(ImportKind kind, bool log = false)
    {
        TipesSource s(options());
        RunSetup setup = runSetup(kind, log);
        form.startRun();
        return ImportRun(form, s, setup).run();
    }
    QStringList exchangeFiles() const { return QDir(exchange).entryList(QDir::Files); }

    QString exchange;
    // The program lies in the program folder, not in the exchange folder, so it does not turn up
    // in exchangeFiles().
    pv::test::FakeProgram fake{program.path(), QStringLiteral("TIPESDK.EXE")};
};

TEST_F(TipesTest, ComportAndTheExchangeFolderSetting)
{
    // An empty port text counts as port 1, and the folder is written with a closing slash though
    // it was given without one.
    EXPECT_EQ(TipesSource::comportText(portDigitOf(QString()), QStringLiteral("/srv/tipes")),
              QByteArray("COM1\r\n/srv/tipes/\r\n"));
    // Without a setting the folder is TIPES under the program folder. The next check shows that a
    // changed CONFIG.INI takes effect at once.
    EXPECT_EQ(settings::tipesFolder(), program.filePath(QStringLiteral("TIPES")));
    program.write(QStringLiteral("CONFIG.INI"), "[Programmer]\r\nTipesMappe=/srv/tipes\r\n");
    EXPECT_EQ(settings::tipesFolder(), QStringLiteral("/srv/tipes"));
}

TEST_F(TipesTest, EntriesBookedFromALineFileAndTheExchangeFilesGo)
{
    QDir().mkpath(exchange);
    // A leftover result file, with its name in lower case, must neither be taken for the new one
    // nor survive the run. Its ring 0003 is in no other line, so a booking of it would give the
    // mistake away.
    QFile old(QDir(exchange).filePath(QStringLiteral("duedata.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(tipesLine("123", "26", "0003", "91") + "\r\n"); // never read
    // Closing writes the buffered line to disk before the run looks at the folder.
    old.close();
    const QByteArray blank = tipesLine("   ", "26", "0009", "91");
    // The first line has no "!" and is booked all the same: an entry needs no arrival sign. The
    // second has blanks for the club and must not stop the run.
    reader({tipesLine("123", "26", "0001", "91", "061530", "31", false), blank});
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runTipes(ImportKind::Entries, true), RunEnd::Completed) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning afsluttet.")});
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("SlagRef"))), QStringLiteral("Hansen"));
    // The type number tells which system an entry came from: 2 here, 3 in the Unikon tests.
    EXPECT_EQ(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Anlægstype")).numberValue(), 2.0);
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("RgnKilde"))), QStringLiteral("I"));
    // Imported on Monday 2 February: day 31 is in January.
    EXPECT_EQ(dateTimeFromSerial(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Indleveret")).numberValue()),
              QDateTime(QDate(2026, 1, 31), QTime(6, 15, 30)));
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0003"), QStringLiteral("SlagRef")).isEmpty());
    EXPECT_EQ(exchangeFiles(), QStringList{QStringLiteral("TIPESDK.LOG")}) << "COMPORT.TXT and DUEDATA.TXT deleted";
    EXPECT_EQ(program.read(QStringLiteral("tipes.log")),
              tipesLine("123", "26", "0001", "91", "061530", "31", false) + "\r\n" + blank + "\r\n")
        << "the blank line is logged";
}

TEST_F(TipesTest, AMissingOrFailingReader)
{
    // With the program gone the run must fail at the start and name the file, not wait for a
    // result.
    QFile::remove(fake.path());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runTipes(ImportKind::Entries), RunEnd::Failed);
    EXPECT_EQ(ui.last().text, QStringLiteral("Programmet TIPESDK.EXE blev ikke fundet."));

    // Started with an argument it refuses and ends without DUEDATA.TXT.
    pv::test::FakeProgram strict(program.path(), QStringLiteral("TIPESDK.EXE"));
    // The run writes the text for port 1 and the folder, so this demand for "COM2" alone cannot be
    // met, and the fake ends without a result.
    strict.require(QStringLiteral("COMPORT.TXT"), "COM2\r\n");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runTipes(ImportKind::Entries), RunEnd::Failed);
    EXPECT_EQ(ui.last().text, QStringLiteral("Programmet TIPESDK.EXE sluttede uden at give en resultatfil."));
    // Only a completed run clears the exchange files. After a failure COMPORT.TXT stays.
    EXPECT_TRUE(exchangeFiles().contains(QStringLiteral("COMPORT.TXT")));
}

TEST_F(TipesTest, CancelWhileWaiting)
{
    // The reader writes only when the test lets it, which it never does: the cancel comes first.
    fake.awaitSignal(QStringLiteral("write"))
        .writeFile(QStringLiteral("DUEDATA.TXT"), tipesLine("123", "26", "0001", "91") + "\r\n");
    // The cancel is tied to the third yield and not to a clock, so the test ends the same way on a
    // slow machine.
    work.cancelAtYield(3);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runTipes(ImportKind::Entries), RunEnd::Cancelled);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning annulleret.")});
}

TEST_F(TipesTest, BookingQuestionsAndLofts)
{
    // The pigeon names a loft that has no row in Slag, which brings up the question about the
    // loft.
    addPigeon(QStringLiteral("123-26-0040"), QStringLiteral("Slag uden række"));
    addLoft(30, QStringLiteral("O'Hara"));
    club.exec(QStringLiteral("Update Slag Set CHR = '1' Where Kodenr = 30"));
    addPigeon(QStringLiteral("123-26-0031"), QStringLiteral("O'Hara"));
    // Two lines for race 93 must give one question only. The quote in O'Hara must come through the
    // queries unharmed.
    reader({tipesLine("123", "26", "0001", "93"), tipesLine("123", "26", "0002", "93"),
            tipesLine("123", "26", "0040", "91"), tipesLine("123", "26", "0031", "91", "061530")});
    // Answers are used in the order they are queued, so this list has to follow the order of the
    // questions: race, loft, deletion, closing.
    ui.setNextAnswer(Answer::Ok); // Q1 once for 93
    ui.setNextAnswer(Answer::Ok); // QT2
    ui.setNextAnswer(Answer::No); // the offer to delete the seen loft's entry that was not read
    // Ring 0099 is in no line of the file, but ring 0040 makes its loft one that was seen, so the
    // run offers to delete this entry.
    addEntry(k91, QStringLiteral("123-26-0099"), QStringLiteral("Slag uden række"));
    ui.setNextAnswer(Answer::Ok); // closing
    runTipes(ImportKind::Entries);
    const QStringList texts = ui.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Kapflyvning 93 er ikke oprettet i uge 05."));
    EXPECT_EQ(texts[1], QStringLiteral("Slag Slag uden række er ikke oprettet."));
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral("123-26-0099"))) << "a loft seen though it has no row";
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0031"), QStringLiteral("SlagRef"))), QStringLiteral("O'Hara"));
}

TEST_F(TipesTest, ResultsLines)
{
    // 0001: an arrival over an entry; 0002: no "!" over an entry with an arrival; 0003: day 32;
    // 0004: no entry. Hansen has no clock row: the calculation refuses, the arrival stays.
    addPigeon(QStringLiteral("123-26-0004"), QStringLiteral("Hansen"));
    for (const char* ring : {"123-26-0001", "123-26-0002", "123-26-0003"})
        addEntry(k88, QString::fromUtf8(ring), QStringLiteral("Hansen"));
    // All entries point to clock 01 while the loft has no clock row, which is what makes the
    // calculation refuse.
    club.exec(QStringLiteral("Update Deltagere Set [Ur nr] = '01'"));
    // Ring 0002 starts with a full, locked arrival on the second day, so that the checks below can
    // tell which fields a line without "!" empties.
    club.exec(QStringLiteral("Update Deltagere Set Hjemkomst = ?, Døgn = 2, Tid = '9:00:00', HjemTidLåst = True "
                             "Where [Ring nummer] = '123-26-0002'"),
              {Variant::date(TimeSerial(9, 0, 0))});
    reader({tipesLine("123", "26", "0001", "88", "120000", "01"), tipesLine("123", "26", "0002", "88", "120000", "01", false),
            tipesLine("123", "26", "0003", "88", "120000", "32"), tipesLine("123", "26", "0004", "88")});
    // The message asks whether more of its kind should be shown. No silences it for the rest of
    // the run, so no further answer is needed for it.
    ui.setNextAnswer(Answer::No); // Q10 for 0001, muted
    ui.setNextAnswer(Answer::Ok); // Q9 for 0003 (day 32), once
    ui.setNextAnswer(Answer::Ok); // closing
    runTipes(ImportKind::Results);
    EXPECT_EQ(ui.texts()[0], QStringLiteral("Slag: Hansen, Ringnummer: 123-26-0001. Der mangler uroplysninger for slag. "
                                            "Vil du se flere af disse meddelelser?"));
    EXPECT_EQ(ui.texts()[1], QStringLiteral("Kapflyvning: 88. Der er ikke angivet sliptid eller slipdato."));
    // Released 31 January: day 01 is 1 February, the second day.
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Døgn")).numberValue(), 2.0);
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull()) << "kept though refused";
    // An arrival that was read in is not locked.
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    // The line without "!" clears the arrival, the time and the lock of ring 0002, but the day
    // number 2 stays.
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Døgn")).numberValue(), 2.0);
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Tid")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0002"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    // Day 32 gives no usable date, so nothing of an arrival is written.
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0003"), QStringLiteral("Døgn")).isNull());
    // Results never create an entry: ring 0004 is a known pigeon, but it was not entered for race
    // 88.
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0004"), QStringLiteral("SlagRef")).isEmpty());
    // Results note their source in ResKilde, while the entries import uses RgnKilde.
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("ResKilde"))), QStringLiteral("I"));
}

TEST_F(TipesTest, EntriesRunAgainKeepsResults)
{
    addEntry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"), Variant(2));
    // The row gets a complete result before the entries are read again, so any field the second
    // import resets would show.
    club.exec(QStringLiteral("Update Deltagere Set Hjemkomst = ?, Døgn = 1, Tid = '04:00:00', [Meter / min] = 1200, "
                             "HjemTidLåst = True"),
              {Variant::date(TimeSerial(12, 0, 0))});
    // The line carries a "!", yet in an entries run its time is the time of entry and must not
    // touch the arrival.
    reader({tipesLine("123", "26", "0001", "91", "061530", "31")});
    ui.setNextAnswer(Answer::Ok);
    runTipes(ImportKind::Entries);
    EXPECT_FALSE(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Tid"))), QStringLiteral("04:00:00"));
    EXPECT_EQ(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Meter / min")).numberValue(), 1200.0);
    // The database stores True as -1, so the check is for not zero instead of 1.
    EXPECT_NE(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    // The time of entry is filled in, which shows that the line was booked and the old result was
    // not kept merely by skipping it.
    EXPECT_FALSE(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Indleveret")).isNull());
}

TEST_F(TipesTest, ALineWithoutDigitsEndsTheRun)
{
    // Hours and seconds are digits and only the minutes are not. One such field ends the run as
    // failed instead of passing over the line.
    reader({tipesLine("123", "26", "0001", "91", "06xx30")});
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runTipes(ImportKind::Entries), RunEnd::Failed);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Feltet indleveringstid"))) << ui.last().text.toStdString();
    // The result file stays after a failure, where a completed run deletes it.
    EXPECT_TRUE(exchangeFiles().contains(QStringLiteral("DUEDATA.TXT")));
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("SlagRef")).isEmpty());
}

} // namespace
