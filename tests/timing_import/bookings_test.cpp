// The clock-line and pigeon-line bookings on the fixture club, with scripted answers and the real
// entry calculation.

#include "tests/timing_import/booking_fixture.h"

using namespace pv;
using namespace pv::timing;
using pv::timing::test::BookingTest;
using pv::timing::test::clockLine;
using pv::timing::test::pigeonLine;

namespace {

// Each clock line carries a start and a control moment as day, month, hour, minute and second, and
// then the time the clock itself showed at the control. The three lofts cover ten seconds over a
// long span, the same ten seconds over ten minutes, and a difference small enough to be dropped.
TEST_F(BookingTest, ClockDeviationAndTheSnapOfOneOrTwoSeconds)
{
    ImportRun& r = run(ImportKind::Results);
    // Start 30 January 08:00:00, control 31 January 08:10:00, clock showing 08:09:50, so the clock
    // is ten seconds behind. The last argument is the candidate clock number, which a loft without
    // clock rows takes as it stands.
    ClockLineResult c = RegUrLinje(r, clockLine("012", "3001080000", "3101081000", "080950"), "01");
    EXPECT_EQ(c.booking, Booking::Booked);
    EXPECT_EQ(c.urNr, QStringLiteral("01"));
    EXPECT_EQ(work.statuses().first(), QStringLiteral("Slag 012. Ur 01."));
    // Deviation shown per 600 s: 10/600 over a span of a day and ten minutes is 10/87000.
    c = RegUrLinje(r, clockLine("015", "3101080000", "3101081000", "080950"), "01");
    // One second off: 08:10:01 against a control at 08:10:00. The row must then hold the control
    // time itself and deviation 0, while loft 015 keeps 08:09:50 as read. Its span is exactly 600
    // seconds, so its ten seconds stay 10 when stated per 600.
    c = RegUrLinje(r, clockLine("020", "3101080000", "3101081000", "081001"), "01");
    EXPECT_EQ(clocks(QStringLiteral("Jensen")), QStringList{QStringLiteral("01 2026-01-31 2026-01-31 08:09:50 ok 10")});
    EXPECT_EQ(clocks(QString::fromUtf8("Ærø Due")), QStringList{QStringLiteral("01 2026-01-31 2026-01-31 08:10:00 ok 0")});
    // The loft names gather in the order of the booked lines and add up over the run.
    EXPECT_EQ(r.state().UrSlagFilter, (QStringList{QStringLiteral("Hansen"), QStringLiteral("Jensen"), QString::fromUtf8("Ærø Due")}));
    // A written row sets this flag. ClockNumbering clears it by hand to show that a repeated line
    // does not set it again.
    EXPECT_TRUE(r.state().DataIndlaest);
}

// Without a positive span there is nothing to spread a deviation over, so the row gets deviation 0
// and the refused mark. The line still answers Booked, because a row was written. The two lofts
// try equal moments and a control 23 hours before the start.
TEST_F(BookingTest, ControlAtOrBeforeTheStartIsStoredNotAccepted)
{
    ImportRun& r = run(ImportKind::Results);
    EXPECT_EQ(RegUrLinje(r, clockLine("012", "3101080000", "3101080000", "080000"), "01").booking, Booking::Booked);
    EXPECT_EQ(RegUrLinje(r, clockLine("015", "3101080000", "3001090000", "090000"), "01").booking, Booking::Booked);
    EXPECT_EQ(clocks(QStringLiteral("Hansen")), QStringList{QStringLiteral("01 2026-01-31 2026-01-31 08:00:00 refused 0")});
    EXPECT_EQ(clocks(QStringLiteral("Jensen")), QStringList{QStringLiteral("01 2026-01-31 2026-01-30 09:00:00 refused 0")});
}

// Week 05 of 2026 runs from Monday 26 January to Sunday 1 February. The first case uses the
// outermost days allowed, Sunday 25 January and Thursday 5 February. The other two step one day
// outside: a start on Saturday 24 January and a control on Friday 6 February.
TEST_F(BookingTest, WindowsByWeekday)
{
    struct Case {
        const char* start;
        const char* control;
        QString question; // empty: booked
    } cases[] = {
        {"2501080000", "0502080000", QString()}, // Sunday before, Thursday after
        {"2401080000", "3101080000",
         QStringLiteral("Startdato for ur 1 slag Hansen skal ligge indenfor uge 05 eller søndag i foregående uge.")},
        {"2601080000", "0602080000",
         QStringLiteral("Kontroldato for ur 1 slag Hansen skal ligge indenfor uge 05 eller senest torsdag næste uge.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // All cases book for the same loft, and a row left by the case before would bring the
        // numbering of existing rows into play, where this test expects the candidate 02.
        club.exec(QStringLiteral("Delete From Uroplysninger"));
        ImportRun& r = run(ImportKind::Results);
        // An answer is scripted just for the cases that ask. OK passes over the line and lets the
        // run go on, which gives Skipped; Cancel, tried after the loop, gives Stop.
        if (!c.question.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        const ClockLineResult result = RegUrLinje(r, clockLine("012", c.start, c.control, "080000"), "02");
        EXPECT_EQ(result.booking, c.question.isEmpty() ? Booking::Booked : Booking::Skipped);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(ui.last().text, c.question);
            EXPECT_EQ(ui.last().buttons, Buttons::OkCancel);
            EXPECT_EQ(result.urNr, QStringLiteral("02")) << "a passed-over line leaves the number";
            EXPECT_TRUE(clocks(QStringLiteral("Hansen")).isEmpty());
            EXPECT_EQ(form.SlagListe, QStringLiteral(",'Hansen',")) << "the loft counts as seen";
        }
        // Recorded questions are dropped here so that last() in the next pass cannot find one from
        // this pass.
        ui.clear();
    }
    // An unknown loft asks in the same way. The number appears in the text with its leading zero,
    // as the line has it.
    ImportRun& r = run(ImportKind::Results);
    ui.setNextAnswer(Answer::Cancel);
    EXPECT_EQ(RegUrLinje(r, clockLine("099", "3101080000", "3101090000", "090000"), "01").booking, Booking::Stop);
    EXPECT_EQ(ui.last().text, QStringLiteral("Slag 099 er ikke oprettet."));
}

// The lines hold no year, so it has to be worked out for each date: the December start belongs to
// 2025 and the January control to 2026. Both dates are also the outermost ones allowed for week
// 52, the Sunday before it, 21 December, and the Thursday after it, 1 January.
TEST_F(BookingTest, ImportedInJanuaryForADecemberRace)
{
    // Week 52 of 2025: Monday 22 to Sunday 28 December; the import on 2 January 2026.
    ImportRun& r = run(ImportKind::Results);
    // week() hands out a const reference; the cast lets the test move this one run to week 52
    // while the rest of the setup stays as the fixture makes it.
    const_cast<QString&>(r.week()) = QStringLiteral("52");
    EXPECT_EQ(RegUrLinje(r, clockLine("012", "2112180000", "0101120000", "120000"), "01").booking, Booking::Booked);
    EXPECT_EQ(clocks(QStringLiteral("Hansen")), QStringList{QStringLiteral("01 2025-12-21 2026-01-01 12:00:00 ok 0")});
}

// A loft can have three clock rows in a week, numbered 01 to 03. The candidate passed in counts
// just for a loft without rows; otherwise the number follows from the rows already stored.
TEST_F(BookingTest, ClockNumbering)
{
    ImportRun& r = run(ImportKind::Results);
    // All three lines pass the candidate 01. Since the loft has rows after the first line, the
    // third ends at 03 whatever the candidate says.
    RegUrLinje(r, clockLine("012", "2901080000", "3101080000", "080000"), "01");
    RegUrLinje(r, clockLine("012", "3001080000", "3101080000", "080000"), "01");
    const QByteArray third = clockLine("012", "3101060000", "3101090000", "090000");
    EXPECT_EQ(RegUrLinje(r, third, "01").urNr, QStringLiteral("03"));
    const QStringList before = clocks(QStringLiteral("Hansen"));
    EXPECT_EQ(before.size(), 3);
    // The same line again: nothing written, the row's number handed on.
    r.state().DataIndlaest = false;
    // A line is known again by its row, not by the candidate, so the call hands on 03 although 01
    // was passed. Pigeon lines are booked under a clock number held in the run, so the number must
    // be right even when nothing is written.
    const ClockLineResult again = RegUrLinje(r, third, "01");
    EXPECT_EQ(again.booking, Booking::Skipped);
    EXPECT_EQ(again.urNr, QStringLiteral("03"));
    EXPECT_FALSE(r.state().DataIndlaest);
    EXPECT_EQ(clocks(QStringLiteral("Hansen")), before);
    // A fourth clock: no numbers left; OK gives "01".
    ui.setNextAnswer(Answer::Ok);
    // The start on 28 January differs from the three stored ones, so this is not taken for a
    // repeat. The 01 that comes back is not the candidate either, which was 02.
    const ClockLineResult full = RegUrLinje(r, clockLine("012", "2801050000", "3101090000", "090000"), "02");
    EXPECT_EQ(ui.last().text, QStringLiteral("Ikke flere ledige urnumre for slag Hansen."));
    EXPECT_EQ(full.urNr, QStringLiteral("01"));
    // A loft with no rows takes the candidate.
    EXPECT_EQ(RegUrLinje(r, clockLine("015", "3101050000", "3101090000", "090000"), "02").urNr, QStringLiteral("02"));
}

// The pigeon line has to find the entry by race and ring number, find the clock row by loft and
// clock number, store the arrival and let the entry calculation fill in the rest.
TEST_F(BookingTest, ResultsLineBooksTheArrival)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // The clock row goes straight into the table, so the test does not lean on RegUrLinje. The
    // clock shows 20:00:00 at a control at 20:00:00 and has deviation 0, which leaves the arrival
    // without a correction.
    club.exec(QStringLiteral("Insert Into Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                             "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) Values ('Hansen', '02', 5, ?, ?, ?, ?, ?, True, 0)"),
              {Variant::date(DateSerial(2026, 1, 30)), Variant::date(TimeSerial(6, 0, 0)), Variant::date(DateSerial(2026, 2, 1)),
               Variant::date(TimeSerial(20, 0, 0)), Variant::date(TimeSerial(20, 0, 0))});
    ImportRun& r = run(ImportKind::Results);
    // A pigeon line names no clock. The number comes from the run's state, normally set by the
    // clock line before it, and must match the row inserted above.
    r.state().AktuelUrNr = QStringLiteral("02");
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "88", "0102130000")), Booking::Booked);
    EXPECT_EQ(work.statuses().first(), QStringLiteral("Slag 012. KFK 88. Ringnr 123-26-0001."));
    EXPECT_EQ(work.statuses().last(), QStringLiteral("-1"));
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QStringLiteral("02"));
    // The arrival is 1 February 13:00:00. Counting the 29 hours below back from there gives 31
    // January 08:00, so 1 February is day 2. The time is written with hours running past 24, not
    // as a clock time.
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Døgn")).numberValue(), 2.0);
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Tid"))), QStringLiteral("29:00:00"));
    EXPECT_GT(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Meter / min")).numberValue(), 0.0);
    // A computed arrival is locked, stored as a nonzero number. The edge cases below stay at 0
    // because nothing was computed.
    EXPECT_NE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("ResKilde"))), QStringLiteral("A"));
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Anlægstype")).numberValue(), 1.0);
}

TEST_F(BookingTest, ResultsLineEdgeCases)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // This runs while the test has made just one entry, so the update without a Where reaches that
    // entry alone. It gives the zero line an old arrival to clear and a day count to keep.
    club.exec(QStringLiteral("Update Deltagere Set Døgn = 3, Hjemkomst = ?"), {Variant::date(TimeSerial(9, 0, 0))});
    addEntry(k97, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"));
    addEntry(k97, QStringLiteral("123-26-0003"), QStringLiteral("Hansen"));
    addEntry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"));
    ImportRun& r = run(ImportKind::Results);
    // Zeros at 26-35: no arrival, the day count kept, nothing computed.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "88", "0000000000")), Booking::Booked);
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Døgn")).numberValue(), 3.0);
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Meter / min")).numberValue(), 0.0);
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);

    // No clock row: refused (code 2) and asked; the arrival and day count stay.
    ui.setNextAnswer(Answer::No);
    // Booked is right here even though the calculation is refused: the arrival as read is stored,
    // and just the corrected arrival and the lock are missing. The day count goes from 3 to 2,
    // because it follows from the dates and needs no clock row.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "88", "0102130000")), Booking::Booked);
    EXPECT_EQ(ui.last().text, QStringLiteral("Slag: Hansen, Ringnummer: 123-26-0001. Der mangler uroplysninger for slag. "
                                             "Vil du se flere af disse meddelelser?"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNoCancel);
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Døgn")).numberValue(), 2.0);
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Korrigeret hjemkomst")).isNull());
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("HjemTidLåst")).numberValue(), 0.0);
    // Answering No to seeing more of these messages hides the ones with the same code, so the
    // index is the refusal code 2.
    EXPECT_TRUE(r.state().SkjulMeddelelse[2]);

    // A race without release date: Q9 once per colour code.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "2", "97", "0102130000")), Booking::Booked);
    EXPECT_EQ(ui.last().text, QStringLiteral("Kapflyvning: 97. Der er ikke angivet sliptid eller slipdato."));
    // No new answer is scripted for this second pigeon of the race, since the question must not
    // come again. Its day count stays null because there is no release date to count from.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "3", "97", "0102130000")), Booking::Booked);
    EXPECT_TRUE(entry(k97, QStringLiteral("123-26-0003"), QStringLiteral("Døgn")).isNull());

    // A pigeon without entry in this race: skipped silently, also when it flies another federation race.
    ui.clear();
    // Pigeon 0002 has entries in races 97 and 91 but none in 88. A results line neither makes an
    // entry nor moves one, so the entry in race 91 must still be there afterwards.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "2", "88", "0102130000")), Booking::Skipped);
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_FALSE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("SlagRef")).isEmpty());
}

// In an entries run the line creates the row, and the ten digits that hold the arrival in a
// results run are read as the basketing time: 3101061530 is 31 January 06:15:30. A new entry
// starts with day count 1 and clock number 01.
TEST_F(BookingTest, EntriesLineMakesTheEntry)
{
    ImportRun& r = run(ImportKind::Entries);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "91", "3101061530")), Booking::Booked);
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("SlagRef"))), QStringLiteral("Hansen"));
    EXPECT_EQ(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Døgn")).numberValue(), 1.0);
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QStringLiteral("01"));
    EXPECT_EQ(dateTimeFromSerial(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Indleveret")).numberValue()),
              QDateTime(QDate(2026, 1, 31), QTime(6, 15, 30)));
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("RgnKilde"))), QStringLiteral("A"));
    EXPECT_EQ(form.SportKandidater.AntalKandidater, 1);
    // Zeros are no basketing time.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "2", "91", "0000000000")), Booking::Booked);
    // Null here means the row exists with the field unset; isEmpty, used further down, means there
    // is no such row.
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Indleveret")).isNull());
    // The same pigeon in another federation race of the week: Q7; Yes moves it.
    ui.setNextAnswer(Answer::Yes);
    // Yes removes the entry in race 91 and makes one in race 95, so the pigeon ends the week with
    // a single federation race.
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "95", "3101061530")), Booking::Booked);
    EXPECT_EQ(ui.last().text, QStringLiteral("Due 123-26-0001 i slag 12 (Hansen) er allerede tilmeldt anden kapflyvning i "
                                             "uge 05. Vil du slette duen fra denne kapflyvning."));
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0001"), QStringLiteral("SlagRef")).isEmpty());
    EXPECT_FALSE(entry(k95, QStringLiteral("123-26-0001"), QStringLiteral("SlagRef")).isEmpty());
}

// The limit is compared before a new row is made. With a limit of 1 and one entry present, a line
// for pigeon 0001 finds its own row and updates it, while pigeon 0002 would become the second and
// is passed over.
TEST_F(BookingTest, MaxAntDuerLimitsNewEntriesOnly)
{
    club.exec(QStringLiteral("Update Kapflyvninger Set MaxAntDuer = 1 Where RecordCounter = ?"), {Variant(k91)});
    addEntry(k91, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    ImportRun& r = run(ImportKind::Entries);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "91", "3101061530")), Booking::Booked)
        << "an existing entry is updated whatever the count";
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "2", "91", "3101061530")), Booking::Skipped);
    EXPECT_EQ(ui.last().text, QStringLiteral("Maksimalt antal duer 1 er anmeldt for slag 12 (Hansen) på kapflyvning 91. "
                                             "Due 123-26-0002 er ikke anmeldt."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Max duer"));
}

// Each case breaks one thing and leaves the rest valid, so that the question seen belongs to the
// check meant. Cancel must end the run from every one of them.
TEST_F(BookingTest, PigeonChecksAsk)
{
    // The apostrophe would end a quoted SQL text early if the name were pasted in unescaped, so
    // this loft tests the queries that use the name. It needs a CHR number to get past the check
    // that loft 15 is made to fail.
    addLoft(30, QStringLiteral("O'Hara"));
    club.exec(QStringLiteral("Update Slag Set CHR = '1' Where Kodenr = 30"));
    club.exec(QStringLiteral("Update Slag Set CHR = Null Where Kodenr = 15"));
    addPigeon(QStringLiteral("123-26-0031"), QStringLiteral("O'Hara"));
    struct Case {
        QByteArray line;
        QString text;
        QString title;
    } cases[] = {
        {pigeonLine("012", "26", "123", "1", "93"), QStringLiteral("Kapflyvning 93 er ikke oprettet i uge 05."), QStringLiteral("Fejl")},
        {pigeonLine("077", "26", "123", "1", "91"), QStringLiteral("Slag 077 er ikke oprettet."), QStringLiteral("Fejl")},
        {pigeonLine("015", "26", "123", "1", "91"), QStringLiteral("Slag 015 mangler CHR-nummer."), QStringLiteral("Fejl")},
        {pigeonLine("012", "26", "123", "5", "91"), QStringLiteral("Due 123-26-0005 i slag 12 (Hansen) er ikke oprettet."),
         QStringLiteral("Ukendt due")},
        {pigeonLine("012", "26", "123", "9", "91"), QStringLiteral("Due 123-26-0009 i slag 12 (Hansen) er ikke aktiv."),
         QStringLiteral("Due inaktiv")},
        {pigeonLine("012", "26", "12A", "9", "91"), QStringLiteral("Ugyldigt ringnummer læst: 12A-26-0009. "),
         QStringLiteral("Ringnummerfejl")},
    };
    for (const Case& c : cases) {
        ImportRun& r = run(ImportKind::Entries);
        ui.setNextAnswer(Answer::Cancel);
        EXPECT_EQ(RegDueLinje(r, c.line), Booking::Stop);
        // Just the beginning is compared, as the message may go on after it; the actual text is
        // printed when the check fails.
        EXPECT_TRUE(ui.last().text.startsWith(c.text)) << ui.last().text.toStdString();
        EXPECT_EQ(ui.last().title, c.title);
        ui.clear();
    }
    ImportRun& r = run(ImportKind::Entries);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "123", "1", "99")), Booking::Skipped) << "99 without race: silent";
    EXPECT_EQ(RegDueLinje(r, pigeonLine("030", "26", "123", "31", "91")), Booking::Booked) << "a loft with a quote";
    EXPECT_EQ(text(entry(k91, QStringLiteral("123-26-0031"), QStringLiteral("SlagRef"))), QStringLiteral("O'Hara"));
    // A loft field that is not a number is no question to the user. It is thrown as an
    // ImportError, which leaves the handling to the run.
    EXPECT_THROW(RegDueLinje(r, pigeonLine("01x", "26", "123", "1", "91")), ImportError);
}

// The line gives association, year and serial number but not the letter that Swedish rings begin
// with, so the pigeon is searched for by the end of its ring: 4, 26 and 7 look for a ring ending
// in 4-26-0007.
TEST_F(BookingTest, SwedishSearchByTheRingsEnd)
{
    session().Land = QStringLiteral("SE");
    addPigeon(QStringLiteral("S-4-26-0007"), QStringLiteral("Hansen"));
    // These two rings differ in the letter alone and belong to the same loft, so the line cannot
    // tell them apart. The 0006 ring below is unique, but sits in Jensen while the line is for
    // loft 012, Hansen.
    addPigeon(QStringLiteral("S-7-26-0008"), QStringLiteral("Hansen"));
    addPigeon(QStringLiteral("T-7-26-0008"), QStringLiteral("Hansen"));
    addPigeon(QStringLiteral("S-7-26-0006"), QStringLiteral("Jensen"));
    ImportRun& r = run(ImportKind::Entries);
    EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "4", "7", "91")), Booking::Booked);
    EXPECT_EQ(text(entry(k91, QStringLiteral("S-4-26-0007"), QStringLiteral("SlagRef"))), QStringLiteral("Hansen"));
    for (const char* serial : {"8", "6"}) { // two matches; one only in another loft
        ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(RegDueLinje(r, pigeonLine("012", "26", "7", serial, "91")), Booking::Skipped);
    }
    // Set back because the country belongs to the session and not to the run. The checks above are
    // EXPECTs, so a failed one does not skip this line.
    session().Land = QString();
}

} // namespace

namespace {

// The lines of a Kelvor file, handed out in order and booked as the Kelvor imports book them.
class KelvorLinesSource : public ImportSource {
public:
    QList<QByteArray> lines;
    QString systemName() const override { return QStringLiteral("Kelvor"); }
    QString logFileName() const override { return QStringLiteral("kelvor.log"); }
    Fetched fetch(ImportRun&) override { return Fetched::Ready; }
    bool nextRecord(QByteArray* record) override
    {
        // Returning false tells the run that the input has ended. The index moves on with each
        // record, so a source serves one run.
        if (next_ >= lines.size())
            return false;
        *record = lines[next_++];
        return true;
    }
    Booking book(ImportRun& run, const QByteArray& line) override { return kelvor_.book(run, line); }

private:
    qsizetype next_ = 0;
    // One object books all lines of a run, so what it keeps from a clock line is still there when
    // the pigeon lines come.
    KelvorLines kelvor_;
};

class KelvorLinesTest : public BookingTest {
protected:
    // Each call builds a fresh source and a fresh run, so nothing but the database carries over
    // from one call to the next.
    RunEnd runLines(const QList<QByteArray>& lines)
    {
        KelvorLinesSource s;
        s.lines = lines;
        return ImportRun(form, s, runSetup(ImportKind::Results)).run();
    }
};

// The clock lines come first and the pigeon lines after, so the number last handed out, 02 for
// loft 015, is not the right one for the pigeon of loft 012. Each pigeon must get the last number
// of its own loft.
TEST_F(KelvorLinesTest, EachLoftKeepsItsOwnClockNumber)
{
    addPigeon(QStringLiteral("123-26-0015"), QStringLiteral("Jensen"));
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    addEntry(k88, QStringLiteral("123-26-0015"), QStringLiteral("Jensen"));
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runLines({clockLine("012", "3001080000", "0102080000", "080000"),
                        clockLine("015", "2901080000", "0102080000", "080000"),
                        clockLine("015", "3001080000", "0102080000", "080000"),
                        pigeonLine("012", "26", "123", "1", "88", "3101120000"),
                        pigeonLine("015", "26", "123", "15", "88", "3101120000")}),
              RunEnd::Completed);
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QStringLiteral("01"));
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0015"), QStringLiteral("Ur nr"))), QStringLiteral("02"));
}

// A time or date no clock shows is refused as letters are: the run rolls back, naming the field,
// its value and the line.
TEST_F(KelvorLinesTest, ATimeOrDateNoClockShowsRollsTheRunBackAsLettersDo)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // The values sit just past a limit: hour 25, minute 60, second 60, day 32, month 13, 31 April
    // and day 0. The last one holds a letter and gets the wording for a field that is not a
    // number.
    const struct {
        const char* arrival; // day, month, hour, minute, second
        const char* told;
    } cases[] = {
        {"3101250000", "Feltet hjemkomsttid (\"25:00:00\") er ikke et klokkeslæt."},
        {"3101126000", "Feltet hjemkomsttid (\"12:60:00\") er ikke et klokkeslæt."},
        {"3101120060", "Feltet hjemkomsttid (\"12:00:60\") er ikke et klokkeslæt."},
        {"3201120000", "Feltet hjemkomstdato (\"32-01\") er ikke en dato."},
        {"0113120000", "Feltet hjemkomstdato (\"01-13\") er ikke en dato."},
        {"3104120000", "Feltet hjemkomstdato (\"31-04\") er ikke en dato."},
        {"0001120000", "Feltet hjemkomstdato (\"00-01\") er ikke en dato."},
        {"31011a0000", "Feltet hjemkomsttid (\"1a\") er ikke et tal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrival);
        const QByteArray bad = pigeonLine("012", "26", "123", "1", "88", c.arrival);
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        // The clock line is booked before the bad line is reached. That its row is gone afterwards
        // shows the rollback covers the whole run, and it also gives the next case an unchanged
        // database.
        EXPECT_EQ(runLines({clockLine("012", "3001080000", "0102080000", "080000"), bad}), RunEnd::Failed);
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.told) + QStringLiteral("\r\n\r\nPost nr. 2: ") + QString::fromLatin1(bad));
        EXPECT_TRUE(clocks(QStringLiteral("Hansen")).isEmpty());
        EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
    }
    // The last moment a clock shows, on the last day of a month, is booked.
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runLines({clockLine("012", "3001080000", "0102080000", "080000"),
                        pigeonLine("012", "26", "123", "1", "88", "3101235959")}),
              RunEnd::Completed);
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
}

TEST_F(KelvorLinesTest, AFieldThatIsNoNumberRollsTheRunBack)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // A conversion that accepts C prefixes would read 0x2 as 2. The field must hold plain digits,
    // so the third record fails and takes the two booked before it along.
    const QByteArray bad = pigeonLine("0x2", "26", "123", "2", "88");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(runLines({clockLine("012", "3001080000", "0102080000", "080000"),
                        pigeonLine("012", "26", "123", "1", "88", "3101120000"), bad}),
              RunEnd::Failed);
    EXPECT_EQ(ui.last().text, QStringLiteral("Feltet slagnummer (\"0x2\") er ikke et tal.\r\n\r\nPost nr. 3: ")
                                  + QString::fromLatin1(bad));
    EXPECT_TRUE(clocks(QStringLiteral("Hansen")).isEmpty());
    EXPECT_TRUE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
}

} // namespace
