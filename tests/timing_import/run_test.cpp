// The import run: its ends and messages, the deletion offer, the log, the transaction and the
// final pass, over an in-memory source whose records say what their booking does.

#include "core/fejltekst.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/timing_fixture.h"
#include "timing_import/import_run.h"
#include "timing_import/result_wait.h"

#include <QDir>
#include <QFile>

using namespace pv;
using namespace pv::timing;
using pv::test::ScriptedLongWork;

namespace {

// Records "E <race> <ring> <loft>" book an entry, "U <loft>" a loft's clock data, "S" answers
// Cancel (stop), "X" fails as a field that is no number; others are skipped.
class MemorySource : public ImportSource {
public:
    // Tests fill in the records and the cancel and fail flags before a run; closed and
    // filesDeleted are set by the methods and read afterwards. Assigning a new MemorySource resets
    // everything, the read position included.
    QList<QByteArray> records;
    bool cancelFetch = false;
    bool failFetch = false;
    bool closed = false;
    bool filesDeleted = false;
    bool failDelete = false;
    bool finalPass = true;

    QString systemName() const override { return QStringLiteral("Kelvor"); }
    QString logFileName() const override { return QStringLiteral("kelvor.log"); }
    bool runsFinalPass() const override { return finalPass; }
    Fetched fetch(ImportRun&) override
    {
        // The failure is tested first, so it wins when both flags are set. In either case the run
        // ends before a record is read.
        if (failFetch)
            throw ImportError(QStringLiteral("Programmet PNKLOADR.EXE blev ikke fundet."));
        return cancelFetch ? Fetched::Cancelled : Fetched::Ready;
    }
    bool nextRecord(QByteArray* record) override
    {
        // The position only moves forward. A second run over the same object would go on where the
        // first stopped, which is why tests that import twice replace the source in between.
        if (next_ >= records.size())
            return false;
        *record = records[next_++];
        return true;
    }
    Booking book(ImportRun& run, const QByteArray& record) override
    {
        // Splitting gives at least one field even for an empty record, so f[0] can be read without
        // a length check.
        const QList<QByteArray> f = record.split(' ');
        if (f[0] == "S")
            return Booking::Stop;
        if (f[0] == "X")
            throw ImportError(QStringLiteral("Feltet slagnummer er ikke et tal."));
        // "B": a booking of the loft's clock that leaves its result code in the status line.
        if (f[0] == "B")
            run.work().setStatus(QStringLiteral("-1"));
        // The loft is the second field alone, so these records can only carry names without a
        // blank; "E" records have no such limit.
        if (f[0] == "U" || f[0] == "B") {
            // This entry in the filter is what makes the final pass recompute the loft. "E"
            // records leave it out, and WithoutClockDataNothingIsRecomputed relies on that
            // difference.
            run.state().UrSlagFilter << QString::fromUtf8(f[1]);
            run.RegSlag(QString::fromUtf8(f[1]));
            run.state().DataIndlaest = true;
            return Booking::Booked;
        }
        if (f[0] == "E") {
            // A loft name may contain blanks, so everything from the fourth field on is joined
            // again: "E 2 123-26-0002 Ærø Due" splits into five fields, and the last two become
            // "Ærø Due".
            const QString loft = QString::fromUtf8(f.mid(3).join(' '));
            // The week is always 5, so a run has to be set up with week "05" for its final pass
            // and its deletion offer to concern these entries.
            run.db().execute(QStringLiteral("Insert Into Deltagere (KapflyvningREF, Uge, [Ring nummer], SlagRef, Anlægstype) "
                                            "Values (?, 5, ?, ?, 1)"),
                             dao::dbFailOnError,
                             {Variant(f[1].toInt()), Variant(QString::fromUtf8(f[2])), Variant(loft)});
            run.RegSlag(loft);
            run.state().DataIndlaest = true;
            return Booking::Booked;
        }
        // DataIndlaest stays as it was, so a run with nothing but such records closes with "Ingen
        // data indlæst."
        return Booking::Skipped;
    }
    void close() override { closed = true; }
    void deleteTransferFiles() override
    {
        // The throw comes before filesDeleted is set, so the flag tells only of deletions that
        // went through.
        if (failDelete)
            throw ImportError(QStringLiteral("Overførselsfilen kunne ikke slettes."));
        filesDeleted = true;
    }

private:
    int next_ = 0;
};

class RunTest : public test::TimingFixture {
protected:
    // Performs one whole import with the fixture's form, source and work. The setup is put
    // together anew on each call, so logAnlaeg and the source's flags must be set beforehand. Left
    // empty, calc means the program's own calculation, as FinalPassWithTheRealCalculation needs.
    RunEnd run(ImportKind kind, FlightCalc calc = {})
    {
        RunSetup setup;
        setup.db = club.db;
        setup.kind = kind;
        setup.week = QStringLiteral("05");
        // The log is written to this folder, which is why tests read kelvor.log through program.
        setup.appPath = program.path() + QStringLiteral("/");
        setup.logAnlaeg = logAnlaeg;
        setup.work = &work;
        setup.calc = std::move(calc);
        // The form outlives the single run, and several tests import more than once, so it is told
        // of each new start before the run is built.
        form.startRun();
        return ImportRun(form, source, setup).run();
    }
    // Counts the whole table, entries added by the test included, not just those the run has
    // booked.
    long entries() { return club.count(QStringLiteral("Select * From Deltagere")); }

    ImportForm form;
    MemorySource source;
    ScriptedLongWork work;
    bool logAnlaeg = false;
};

// A run and a wait for a result file without the window's long work could not be cancelled:
// the program's make-up is at fault, and says so at once rather than running on uncancellable.
TEST_F(RunTest, WithoutLongWorkNothingRuns)
{
    // The work pointer is left unset on purpose. The constructor itself throws, so run() is not
    // reached and the source is not touched.
    RunSetup setup;
    setup.db = club.db;
    setup.week = QStringLiteral("05");
    EXPECT_THROW(ImportRun(form, source, setup), std::logic_error);
    ResultWait wait;
    wait.program = QStringLiteral("PNKLOADR.EXE");
    EXPECT_THROW(waitForResultFile(wait), std::logic_error);
    EXPECT_EQ(entries(), 0);
}

TEST_F(RunTest, ClosingMessageFollowsWhatWasBooked)
{
    // Two of the cases show that records which are all skipped count the same as no records at
    // all.
    struct Case {
        QList<QByteArray> records;
        QString message;
    } cases[] = {
        {{"E 1 123-26-0001 Hansen"}, QStringLiteral("Indlæsning afsluttet.")},
        {{"0 header", "1 unit"}, QStringLiteral("Ingen data indlæst.")},
        {{}, QStringLiteral("Ingen data indlæst.")},
    };
    for (const Case& c : cases) {
        MemorySource fresh;
        fresh.records = c.records;
        source = fresh;
        // Answers are queued before the run, because the message boxes are answered while run() is
        // still executing.
        ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(run(ImportKind::Results), RunEnd::Completed);
        EXPECT_EQ(ui.last().text, c.message);
        EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        EXPECT_TRUE(source.filesDeleted) << "the transfer file goes also when nothing was booked";
        EXPECT_EQ(work.statuses().first(), QStringLiteral("Starter Kelvor-import."));
        // An empty last status means that the run has cleared the status line behind itself.
        EXPECT_EQ(work.statuses().last(), QString());
        ui.clear();
    }
}

TEST_F(RunTest, DeleteDuerOffersTheSeenLoftsUnbookedEntries)
{
    // Both answers are tried on the same starting position, so any difference in the entry counts
    // comes from the answer alone.
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        // The entries of the previous round must go first, or the counts at the end of the second
        // round would include them.
        club.exec(QStringLiteral("Delete From Deltagere"));
        addEntry(k88, QStringLiteral("123-26-0100"), QStringLiteral("Hansen"));
        addEntry(k91, QStringLiteral("123-26-0200"), QString::fromUtf8("Ærø Due"));
        addEntry(k91, QStringLiteral("123-26-0300"), QStringLiteral("Jensen")); // not seen
        addEntry(k88, QStringLiteral("123-26-0400"), QStringLiteral("Hansen"), Variant(1)); // booked before
        source = MemorySource();
        // Only Hansen and Ærø Due occur in the records. That makes 0100 and 0200 the candidates:
        // 0300 belongs to a loft that was not seen, and 0400 was booked earlier.
        source.records = {"E 1 123-26-0001 Hansen", QString::fromUtf8("E 2 123-26-0002 Ærø Due").toUtf8()};
        // Answers are used in the order they are queued: the first goes to the deletion question,
        // the second to the closing message.
        ui.setNextAnswer(answer);
        ui.setNextAnswer(Answer::Ok);
        run(ImportKind::Entries);
        ASSERT_EQ(ui.calls().size(), 2);
        EXPECT_EQ(ui.calls()[0].text, QString::fromUtf8("Følgende ringnumre er anmeldt, men ikke indlæst. Ønskes disse "
                                                        "anmeldelser slettet?\r\n\r\n123-26-0100, 123-26-0200"));
        EXPECT_EQ(ui.calls()[0].title, QStringLiteral("Slet anmeldelser"));
        EXPECT_EQ(ui.calls()[0].buttons, Buttons::YesNo);
        if (answer == Answer::Yes) {
            EXPECT_EQ(ui.last().text, QString::fromUtf8("Indlæsning afsluttet. Følgende anmeldelser er slettet: "
                                                        "123-26-0100, 123-26-0200"));
            // Four entries were added and two booked, which makes six. Yes removes 0100 and 0200
            // and leaves four; No leaves all six.
            EXPECT_EQ(entries(), 4);
        } else {
            EXPECT_EQ(ui.last().text, QString::fromUtf8("Indlæsning afsluttet."));
            EXPECT_EQ(entries(), 6);
        }
        // Jensen's entry must survive under either answer.
        EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0300"), QStringLiteral("SlagRef")).isText());
        ui.clear();
    }
}

TEST_F(RunTest, NoDeletionOfferAfterResultsImportOrWhenNothingBooked)
{
    // In an import of entries this one would be offered for deletion, since Hansen is seen and the
    // ring is not booked. A results import shows only the closing message.
    addEntry(k88, QStringLiteral("123-26-0100"), QStringLiteral("Hansen"));
    source.records = {"E 1 123-26-0001 Hansen"};
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Results);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning afsluttet.")});
}

TEST_F(RunTest, CancelAnswerAtTheTenthLineKeepsTheNineBefore)
{
    logAnlaeg = true;
    addEntry(k88, QStringLiteral("123-26-0100"), QStringLiteral("Hansen")); // would be offered
    // The number is padded to four digits, so the rings run from 123-26-0001 to 123-26-0009.
    for (int i = 1; i <= 9; ++i)
        source.records << QStringLiteral("E 1 123-26-%1 Hansen").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    // The stop is the tenth record. The one behind it is valid and would be booked if the run read
    // on.
    source.records << "S" << "E 1 123-26-0011 Hansen";
    ui.setNextAnswer(Answer::Ok);
    // A stop during booking still counts as completed, unlike a cancelled fetch: what was booked
    // before it is kept.
    EXPECT_EQ(run(ImportKind::Entries), RunEnd::Completed);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning afsluttet.")}) << "no deletion offer after a stop";
    // The entry added by the test and the nine booked ones make ten.
    EXPECT_EQ(entries(), 10);
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0011"), QStringLiteral("SlagRef")).isEmpty());
    // The expected log holds ten lines: the record that caused the stop is logged too, and the
    // eleventh, which was not read, is missing.
    QByteArray log;
    for (int i = 0; i < 10; ++i)
        log += source.records[i] + "\r\n";
    EXPECT_EQ(program.read(QStringLiteral("kelvor.log")), log);
    // The transfer files go after a stop as well, although one record was left unread.
    EXPECT_TRUE(source.filesDeleted);
}

TEST_F(RunTest, ErrorRollsTheRunBackAndKeepsFilesAndLog)
{
    logAnlaeg = true;
    // A log from an earlier run is already there, so the test can show that a failed run neither
    // overwrites nor extends it.
    program.write(QStringLiteral("kelvor.log"), "old log\r\n");
    source.records = {"E 1 123-26-0001 Hansen", "U Hansen", "X 0015 12"};
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(ImportKind::Results), RunEnd::Failed);
    // Records are numbered from 1, so the third one is "Post nr. 3", followed by its raw text.
    EXPECT_EQ(ui.last().text, QStringLiteral("Feltet slagnummer er ikke et tal.\r\n\r\nPost nr. 3: X 0015 12"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    // The first record had already inserted its entry when the third one failed, so an empty table
    // proves the rollback.
    EXPECT_EQ(entries(), 0);
    // The source is closed on failure too, but its transfer files stay, so the data is still there
    // for another try.
    EXPECT_TRUE(source.closed);
    EXPECT_FALSE(source.filesDeleted);
    EXPECT_EQ(program.read(QStringLiteral("kelvor.log")), QByteArray("old log\r\n"));
}

TEST_F(RunTest, LogOnlyWithLogAnlaeg)
{
    source.records = {"0 header", "E 1 123-26-0001 Hansen"};
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Results);
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("kelvor.log"))));

    logAnlaeg = true;
    // The first run's entry is removed, so that the second run can book the same ring again.
    club.exec(QStringLiteral("Delete From Deltagere"));
    source = MemorySource();
    source.records = {"0 header", "E 1 123-26-0001 Hansen"};
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Results);
    // Every record read is logged, the skipped header included, each ended with CR LF.
    EXPECT_EQ(program.read(QStringLiteral("kelvor.log")), QByteArray("0 header\r\nE 1 123-26-0001 Hansen\r\n"));
}

TEST_F(RunTest, FetchEndsCancelledOrFailed)
{
    // There is a record ready for booking, so the empty table at the end shows that neither ending
    // reached the records.
    source.records = {"E 1 123-26-0001 Hansen"};
    source.cancelFetch = true;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(ImportKind::Results), RunEnd::Cancelled);
    EXPECT_EQ(ui.last().text, QStringLiteral("Indlæsning annulleret."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
    EXPECT_EQ(work.statuses().last(), QString());

    // Only the flags are switched. The source can be used again because the first run ended in the
    // fetch and read nothing.
    source.cancelFetch = false;
    source.failFetch = true;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(ImportKind::Results), RunEnd::Failed);
    // No record was being handled, so the message lacks the "Post nr." part that a booking error
    // gets.
    EXPECT_EQ(ui.last().text, QStringLiteral("Programmet PNKLOADR.EXE blev ikke fundet."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(entries(), 0);
}

TEST_F(RunTest, RegSlagListsEachNameOnceWithItsCase)
{
    // The repeated "Hansen" is listed once, while "HANSEN" gets a place of its own, because names
    // are compared with their case. The list keeps a comma at both ends.
    source.records = {"U Hansen", "U Hansen", "U HANSEN"};
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Results, [](const calc::FlyvetidInput&) { return calc::FlyvetidOutput{}; });
    EXPECT_EQ(form.SlagListe, QStringLiteral(",'Hansen','HANSEN',"));
}

// The final pass over scripted calculation codes. Each entry's Døgn tells the scripted calculation
// which code to give.
class FinalPassTest : public RunTest {
protected:
    // One entry to add, with the code that the scripted calculation shall return for it.
    struct Row {
        int race;
        const char* ring;
        int code;
    };
    // Gives each row its own Døgn, counted from 1, and stores the row's code under that number:
    // the second row gets Døgn 2 and codes[2]. The count restarts with each call, so a second call
    // in one test would overwrite the codes of the first.
    void addRows(const QList<Row>& rows)
    {
        int day = 1;
        for (const Row& r : rows) {
            addEntry(r.race, QString::fromUtf8(r.ring), QStringLiteral("Hansen"), Variant(1));
            // Speed fields, lock and corrected arrival are filled in advance, because only then
            // can a test see that a refusal clears them. The row is found by its ring alone, so
            // rings must be unique within a test.
            club.exec(QStringLiteral("Update Deltagere Set Hjemkomst = ?, Døgn = ?, HjemTidLåst = True, Tid = '9:00:00', "
                                     "[Korrigeret hjemkomst] = ? Where [Ring nummer] = ?"),
                      {Variant::date(TimeSerial(12, 0, 0)), Variant(day), Variant::date(TimeSerial(12, 0, 1)),
                       Variant(QString::fromUtf8(r.ring))});
            codes[day++] = r.code;
        }
    }
    // The returned function uses the fixture's codes and counter through this, so it is valid only
    // while the test runs. It finds the code by the Døgn of the input and falls back to -1, the
    // plain success, for a day without one.
    FlightCalc scripted()
    {
        return [this](const calc::FlyvetidInput& in) {
            calc::FlyvetidOutput out;
            out.result = static_cast<std::int16_t>(codes.value(static_cast<int>(in.doegn.numberValue()), -1));
            ++calculated;
            // Codes -1 and 0 both deliver a full result. Code 0 also reports a runtime error,
            // which is shown to the user without the values being dropped.
            if (out.result == -1 || out.result == 0) {
                out.tid = Variant("04:00:00");
                out.meterPrMin = Variant(1234.5);
                out.korrigeretHjemkomst = Variant("12:00:00");
            } else {
                // What a refusal may leave half set.
                out.tid = Variant("01:00:00");
            }
            if (out.result == 0)
                out.runtimeError = QStringLiteral("Overløb");
            // Positive codes pass their text through the shared FejlTekst(), where the final pass
            // picks it up for its message.
            if (out.result > 0)
                FejlTekst() = QStringLiteral("Tekst %1.").arg(out.result);
            return out;
        };
    }
    QMap<int, int> codes;
    int calculated = 0;
};

TEST_F(FinalPassTest, CodesAreStoredAskedAndMuted)
{
    // Eleven rows: four in race 88, four in 91 and three in 95. The doubled codes test repetition:
    // R1b repeats code 1 in the same race, R1c in another one, R2b follows a No, and R5b follows a
    // Yes.
    addRows({{k88, "R-1", -1}, {k88, "R0", 0}, {k88, "R1", 1}, {k88, "R1b", 1}, {k95, "R1c", 1}, {k91, "R2", 2},
             {k91, "R2b", 2}, {k91, "R3", 3}, {k91, "R4", 4}, {k95, "R5", 5}, {k95, "R5b", 5}});
    addEntry(k88, QStringLiteral("J1"), QStringLiteral("Jensen"), Variant(1)); // its loft has no clock data
    source.records = {"U Hansen"};
    ui.setNextAnswer(Answer::Ok);  // code 0: the calculation's own error
    ui.setNextAnswer(Answer::Ok);  // code 1, class 88 once
    ui.setNextAnswer(Answer::Ok);  // code 1, class 95
    // The No silences code 2 alone: R2b passes without a question, yet R3 with code 3 still asks.
    ui.setNextAnswer(Answer::No);  // code 2 muted
    ui.setNextAnswer(Answer::Yes); // code 3
    ui.setNextAnswer(Answer::Yes); // code 4
    ui.setNextAnswer(Answer::Yes); // code 5 still asks
    ui.setNextAnswer(Answer::Yes); // and again
    ui.setNextAnswer(Answer::Ok);  // closing message
    run(ImportKind::Results, scripted());
    EXPECT_EQ(calculated, 11) << "every entry of the week of the loft, none of Jensen";
    const QStringList texts = ui.texts();
    // Nine answers were queued for nine messages. The first eight come from the final pass and are
    // compared here; the ninth is the closing message.
    EXPECT_EQ(texts.mid(0, 8),
              (QStringList{QStringLiteral("Overløb"), QStringLiteral("Kapflyvning: 88 Landsflyvning. Tekst 1."),
                           QStringLiteral("Kapflyvning: 95 Sektion. Tekst 1."),
                           QStringLiteral("Slag: Hansen, Ringnummer: R2. Tekst 2. Vil du se flere af disse meddelelser?"),
                           QStringLiteral("Slag: Hansen, Ringnummer: R3. Tekst 3. Vil du se flere af disse meddelelser?"),
                           QStringLiteral("Slag: Hansen, Ringnummer: R4. Tekst 4. Vil du se flere af disse meddelelser?"),
                           QStringLiteral("Slag: Hansen, Ringnummer: R5. Tekst 5. Vil du se flere af disse meddelelser?"),
                           QStringLiteral("Slag: Hansen, Ringnummer: R5b. Tekst 5. Vil du se flere af disse meddelelser?")}));
    // Call 1 is the warning for race 88, a plain message, while call 3 is the question about R2.
    EXPECT_EQ(ui.calls()[1].title, QString()) << "code 1 has no title of its own";
    EXPECT_EQ(ui.calls()[1].icon, Icon::None);
    EXPECT_EQ(ui.calls()[3].title, QStringLiteral("Fejl"));
    EXPECT_EQ(ui.calls()[3].icon, Icon::Question);
    EXPECT_EQ(ui.calls()[3].buttons, Buttons::YesNo);

    // Both codes store the calculated values and leave the entry locked. The old time was 9:00:00,
    // so 04:00:00 can only come from the calculation.
    for (const char* ring : {"R-1", "R0"}) {
        SCOPED_TRACE(ring);
        EXPECT_EQ(text(entry(k88, QString::fromUtf8(ring), QStringLiteral("Tid"))), QStringLiteral("04:00:00"));
        EXPECT_EQ(entry(k88, QString::fromUtf8(ring), QStringLiteral("Meter / min")).numberValue(), 1234.5);
        EXPECT_TRUE(entry(k88, QString::fromUtf8(ring), QStringLiteral("HjemTidLåst")).numberValue() != 0);
    }
    // A refused entry loses its time, speed, corrected arrival and lock, but keeps what the clock
    // delivered. The half-set 01:00:00 that the script returns with such codes must not reach the
    // table, so Tid has to be Null.
    for (const auto& [race, ring] : {std::pair{k88, "R1"}, {k91, "R2"}, {k91, "R3"}, {k91, "R4"}, {k95, "R5"}}) {
        SCOPED_TRACE(ring);
        const QString r = QString::fromUtf8(ring);
        EXPECT_FALSE(entry(race, r, QStringLiteral("Hjemkomst")).isNull()) << "the clock's arrival stays";
        EXPECT_FALSE(entry(race, r, QStringLiteral("Døgn")).isNull());
        EXPECT_TRUE(entry(race, r, QStringLiteral("Tid")).isNull());
        EXPECT_EQ(entry(race, r, QStringLiteral("Meter / min")).numberValue(), 0.0);
        EXPECT_TRUE(entry(race, r, QStringLiteral("Korrigeret hjemkomst")).isNull());
        EXPECT_EQ(entry(race, r, QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    }
    EXPECT_TRUE(entry(k88, QStringLiteral("J1"), QStringLiteral("Tid")).isNull());
}

TEST_F(FinalPassTest, ReleaseWarningNotRepeatedAfterTheBookingWarned)
{
    addRows({{k88, "R1", 1}});
    // A booking that warned of class 88 already.
    class Warned : public MemorySource {
        Booking book(ImportRun& run, const QByteArray& record) override
        {
            // The class is noted before the base class books the record, so it is already listed
            // when the final pass meets code 1 for R1.
            run.state().AdvaretKFK += QStringLiteral("88,");
            return MemorySource::book(run, record);
        }
    } warned;
    warned.records = {"U Hansen"};
    // The setup is written out because run() always uses the fixture's own source. Assigning
    // warned to that member would copy only its MemorySource part and lose the overridden book().
    RunSetup setup;
    setup.db = club.db;
    setup.kind = ImportKind::Results;
    setup.week = QStringLiteral("05");
    setup.appPath = program.path() + QStringLiteral("/");
    setup.work = &work;
    setup.calc = scripted();
    ui.setNextAnswer(Answer::Ok);
    ImportRun(form, warned, setup).run();
    // R1 still gets code 1, but its warning is held back, so the closing message is the only one.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning afsluttet.")});
}

// An error after the records (in the final pass, or as the transfer files go) rolls back or ends
// the run with its message, and the status line no longer speaks of the work in progress.
TEST_F(FinalPassTest, AnErrorAfterTheRecordsLeavesTheStatusLineEmpty)
{
    addRows({{k88, "R1", -1}});
    const struct {
        const char* name;
        bool calcFails;
        bool deleteFails;
        const char* message;
    } cases[] = {
        {"final pass", true, false, "Beregningen fejlede."},
        {"transfer files", false, true, "Overførselsfilen kunne ikke slettes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source = MemorySource();
        // "B" leaves "-1" in the status line while booking, so the line holds a text that the run
        // has to clear when it fails.
        source.records = {"B Hansen"};
        // Each case lets one step fail: the first runs the final pass with a throwing calculation,
        // the second leaves the pass out, so that the deletion is what fails.
        source.finalPass = c.calcFails;
        source.failDelete = c.deleteFails;
        // The type is spelled out so that both branches of the conditional in the call below are a
        // FlightCalc.
        FlightCalc failing = [](const calc::FlyvetidInput&) -> calc::FlyvetidOutput {
            throw ImportError(QStringLiteral("Beregningen fejlede."));
        };
        ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(run(ImportKind::Results, c.calcFails ? failing : scripted()), RunEnd::Failed);
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(work.statuses().last(), QString());
    }
}

TEST_F(FinalPassTest, WithoutClockDataNothingIsRecomputed)
{
    // The row lies in the right week and belongs to the loft that gets booked, so only the missing
    // clock data can keep it from being recomputed.
    addRows({{k88, "R1", 1}});
    source.records = {"E 1 123-26-0001 Hansen"};
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Entries, scripted());
    EXPECT_EQ(calculated, 0);
    // The final pass itself does take place and announces itself; it just finds no loft to work
    // on.
    EXPECT_TRUE(work.statuses().contains(QStringLiteral("Opdaterer hastigheder.")));
}

TEST_F(RunTest, FinalPassWithTheRealCalculation)
{
    // Loft Hansen's clock of week 5; an entry without arrival and one in a race without release.
    club.exec(QStringLiteral("Insert Into Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                             "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) Values ('Hansen', '01', 5, ?, ?, ?, ?, True, 0)"),
              {Variant::date(DateSerial(2026, 1, 30)), Variant::date(TimeSerial(20, 0, 0)),
               Variant::date(DateSerial(2026, 2, 1)), Variant::date(TimeSerial(20, 0, 0))});
    addEntry(k88, QStringLiteral("NOARR"), QStringLiteral("Hansen"), Variant(1));
    // There is no Where clause, so this must come before the next entry is added. It locks NOARR
    // alone, and NOREL stays unlocked.
    club.exec(QStringLiteral("Update Deltagere Set [Ur nr] = '01', HjemTidLåst = True"));
    addEntry(k97, QStringLiteral("NOREL"), QStringLiteral("Hansen"), Variant(1));
    club.exec(QStringLiteral("Update Deltagere Set [Ur nr] = '01', Døgn = 1, Hjemkomst = ? Where [Ring nummer] = 'NOREL'"),
              {Variant::date(TimeSerial(13, 0, 0))});
    source.records = {"U Hansen"};
    // Two answers are enough: one for the release warning about race 97, one for the closing
    // message. NOARR is dealt with silently.
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    run(ImportKind::Results);
    EXPECT_EQ(ui.texts().first(), QStringLiteral("Kapflyvning: 97 Privat. Der er ikke angivet sliptid eller slipdato."));
    // An entry without an arrival has no speed: time and corrected arrival become Null, the speed
    // 0, and the lock set above is taken off.
    EXPECT_TRUE(entry(k88, QStringLiteral("NOARR"), QStringLiteral("Tid")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("NOARR"), QStringLiteral("Meter / min")).numberValue(), 0.0);
    EXPECT_TRUE(entry(k88, QStringLiteral("NOARR"), QStringLiteral("Korrigeret hjemkomst")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("NOARR"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    // The missing release prevents the calculation, but arrival and day came from the clock and
    // must be kept.
    EXPECT_FALSE(entry(k97, QStringLiteral("NOREL"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(entry(k97, QStringLiteral("NOREL"), QStringLiteral("Døgn")).numberValue(), 1.0);
}

} // namespace
