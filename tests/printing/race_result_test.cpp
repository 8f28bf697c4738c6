/*
 * Prints the race result and checks the whole path to it: the SQL statement built from the
 * choices, the recomputation that runs before a print, the refusal when there is nothing to list,
 * and the finished pages. A job carries the choices; print returns the recorded report, while some
 * tests call recomputeForPrint or preparePrintOut directly to see their messages and exceptions.
 * The session's current week is shared state: the choice "-1" means that week, so the fixture sets
 * it before each test and empties it afterwards. Races are addressed by RecordCounter, 1 to 4 for
 * week 20.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "core/session.h"
#include "platform/forms/mdi_frame.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/report/report_document.h"
#include "platform/report/recordset_rows.h"
#include "platform/report/report_painter.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/race_result.h"
#include "printing/statement_values.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::ScriptedInteraction;

namespace {

// Adds to the shared fixture a current week in the session, a builder for result requests and a
// text form of the result rows that expected lists can be written in.
class RaceResult : public pv::test::RaceWeekPrints {
protected:
    void SetUp() override
    {
        RaceWeekPrints::SetUp();
        // A request for the whole week names no week itself, so without this value the "-1" jobs
        // would have none to print.
        session().AktuelUge = Variant(PrintFixture::kWeek);
    }
    void TearDown() override
    {
        // Also undoes the week 23 that one of the tests sets. The order is the reverse of SetUp:
        // first this class's state, then the base's.
        session().AktuelUge = Variant();
        RaceWeekPrints::TearDown();
    }

    // The request of the print button: list mode, limit, lofts without placed pigeons, NO points.
    static Udskriftsjob job(const QString& valg, int mode, const QString& limit = {}, int lofts = 0, int noPoints = 0)
    {
        // valg is a race number or "-1" for the week. Mode 2 lists the pigeons by placing, mode 1
        // selects by minimum speed and mode 0 lists lofts by their first pigeon. An empty limit
        // means none. Param5, the races to leave out, stays unset here; a test that needs it fills
        // it in afterwards.
        Udskriftsjob j;
        j.Rapporttype = "Kapflyvningsresultat";
        j.Valg = valg;
        j.Param1 = Variant(mode);
        j.Param2 = Variant(limit);
        j.Param3 = Variant(lofts);
        j.Param4 = Variant(noPoints);
        return j;
    }


    // One text per row: "race:kategori:placing:ring|slag".
    static QStringList rows(const report::ReportTable& t)
    {
        QStringList out;
        for (const auto& r : t.rows) {
            // A loft row has no pigeon, so its ring is Null and the loft's name takes that place
            // in the text.
            const QString ring = r[t.column("Ring nummer")].isNull() ? r[t.column("Slag")].rawText()
                                                                      : r[t.column("Ring nummer")].rawText();
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(CStr(r[t.column("KapflyvningREF")]), CStr(r[t.column("Kategori")]),
                            CStr(r[t.column("Placering")]), ring);
        }
        // Sorting makes the comparison independent of the print order. The texts sort as
        // characters, so expected lists have to be written in that order too.
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(RaceResult, ListModesLimitAndLoftsWithoutPlacedPigeons)
{
    // Loft 41 has a quote in its name, so the cases that list lofts without placed pigeons also
    // carry that name through the statement.
    const QString q41 = PrintFixture::quotedLoft();
    // With limit 1, pigeon 0702 drops out: it is placed third and loft 7 already has 0701, while
    // 0301 stays at placing 4 as its loft's first. The loft list counts lofts instead, so 0301
    // moves up to 3. Loft 41 gets a row under race 1 alone, with kategori 2 and placing 999999, a
    // number above the pigeons' placings.
    const struct {
        const char* name;
        QString valg;
        int mode;
        QString limit;
        int lofts;
        const char* templateName;
        QStringList expected;
        QString leftOut = {};
    } cases[] = {
        {"defaults: every placed pigeon", "1", 2, "", 0, "kapres.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:3:123-25-0702", "1:1:4:123-25-0301"}},
        {"limit 1: loft firsts, prizes and placing 1", "1", 2, "1", 0, "kapres.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:4:123-25-0301"}},
        {"loft list: loft placings of the loft firsts", "1", 0, "3", 0, "kapres2.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:3:123-25-0301"}},
        {"lofts without placed pigeons", "1", 2, "", 1, "kapres.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:3:123-25-0702", "1:1:4:123-25-0301",
          "1:2:999999:41 - " + q41}},
        {"the week", "-1", 2, "", 1, "kapres.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:3:123-25-0702", "1:1:4:123-25-0301",
          "1:2:999999:41 - " + q41, "2:1:1:123-25-0711", "2:1:2:123-25-1211", "3:1:1:123-25-0711",
          "3:1:2:123-25-1211", "4:1:1:123-25-0711", "4:1:2:123-25-1211"}},
        {"another race", "3", 2, "", 1, "kapres.rpt", {"3:1:1:123-25-0711", "3:1:2:123-25-1211"}},
        {"the week without the races left out", "-1", 2, "", 1, "kapres.rpt",
         {"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:3:123-25-0702", "1:1:4:123-25-0301",
          "1:2:999999:41 - " + q41, "2:1:1:123-25-0711", "2:1:2:123-25-1211"}, "3,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Udskriftsjob j = job(c.valg, c.mode, c.limit, c.lofts);
        // The races to leave out travel as one text, "3,4", while the statement takes them as a
        // list.
        j.Param5 = Variant(c.leftOut);
        const auto& r = print(j);
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, "Kapflyvningsresultat");
        ASSERT_TRUE(r.table1);
        EXPECT_FALSE(r.table2);
        EXPECT_EQ(rows(*r.table1), c.expected);
        // The selection is filled by position, so a field moved or inserted in RaceResultSelection
        // changes what these values mean. SkipEmptyParts matters for the cases that leave nothing
        // out: an empty text would otherwise split into one empty race number.
        EXPECT_EQ(fx.db.queryDef("Q_KapflyvningResultatliste").sql(),
                  raceResultStatement({c.mode, c.limit, c.valg == "-1", Variant(c.valg), Variant(PrintFixture::kWeek),
                                       c.lofts == 1, false, {}, {}, c.leftOut.split(',', Qt::SkipEmptyParts)}));
    }
}

TEST_F(RaceResult, TheSavedQueryAndThePrintReadTheSameColumnsAndRows)
{
    // Until the first print rewrites it, the saved query holds every placed pigeon, as the print
    // of a whole week with the default choices does.
    const auto table = [](report::RowSource&& source) {
        // Reads a source to its end and returns its column names with the rows as sorted texts, so
        // that two sources can be compared whatever their row order. The column order still
        // counts.
        const report::ReportTable t = report::ReportTable::readAll(source);
        QStringList rows;
        for (const auto& row : t.rows) {
            QStringList values;
            // Null gets a word of its own, so a Null in one source and an empty text in the other
            // do not pass as equal.
            for (const Variant& v : row)
                values << (v.isNull() ? QStringLiteral("Null") : CStr(v));
            rows << values.join(u'|');
        }
        rows.sort();
        return std::pair{t.columns, rows};
    };
    // Has to run before the print below, which replaces the SQL of this same saved query.
    const auto saved = table(report::RecordsetRows(fx.db.openRecordset(
        "SELECT * FROM Q_KapflyvningResultatliste WHERE Uge = ?", dao::RecordsetType::Snapshot, dao::dbReadOnly,
        {Variant(PrintFixture::kWeek)})));
    const auto& printed = print(job("-1", 2));
    report::ReportTable copy = *printed.table1;
    const auto fromPrint = table(report::TableRowSource(copy));
    EXPECT_EQ(fromPrint.first, saved.first);
    EXPECT_EQ(fromPrint.second, saved.second);
    // Four placed pigeons in race 1 and two in each of the other three races. The number also
    // rules out that two empty results were found equal.
    EXPECT_EQ(saved.second.size(), 10);
    // A loft row has the pigeon rows' columns.
    EXPECT_EQ(print(job("-1", 2, "", 1)).table1->columns, saved.first);
}

TEST_F(RaceResult, KindTwoRowsHaveNoPigeonAndZeroSpeedAndPoints)
{
    // A placed pigeon whose loft name differs in case still counts for its loft, as the join does.
    fx.db.execute("UPDATE Deltagere SET SlagRef = ? WHERE [Ring nummer] = '123-25-1201'", dao::dbFailOnError,
                  dao::Parameters{Variant(fx.loftName(12).toUpper())});
    // Loft 12 has one placed pigeon in race 1, the entry whose loft name was just put in upper
    // case. A comparison that minded the case would miss it and give loft 12 a loft row as well,
    // making two instead of one.
    const auto& r = print(job("1", 2, "", 1));
    const report::ReportTable& t = *r.table1;
    int kind2 = 0;
    for (const auto& row : t.rows) {
        if (CInt(row[t.column("Kategori")]) != 2)
            continue;
        ++kind2;
        EXPECT_TRUE(row[t.column("Ring nummer")].isNull());
        EXPECT_EQ(CDbl(row[t.column("Meter / min")]), 0);
        EXPECT_EQ(CDbl(row[t.column("Point")]), 0);
        EXPECT_EQ(row[t.column("Slag")].rawText(), "41 - " + PrintFixture::quotedLoft());
    }
    EXPECT_EQ(kind2, 1) << "lofts 7 and 12 have unplaced entries but also placed pigeons";
}

TEST_F(RaceResult, NoPointsFollowThePlacingAndNeverFallBelowZero)
{
    // The last argument turns on the NO points, which are worked out from the placing and the
    // number of entries instead of taken from the stored Point.
    const auto& r = print(job("1", 2, "", 0, 1));
    const report::ReportTable& t = *r.table1;
    // Keyed by placing, so the checks do not depend on the order of the rows.
    QMap<int, double> points;
    for (const auto& row : t.rows)
        points[CInt(row[t.column("Placering")])] = CDbl(row[t.column("Point")]);
    // Seven entries: 300 / 7 a place.
    EXPECT_DOUBLE_EQ(points[1], 100);
    // One place costs 300 / 7 = 42.857, so placing 2 gets 57.143 and placing 3 gets 14.286.
    // Placing 4 would get -28.571 and is held at 0.
    EXPECT_NEAR(points[2], 100 - 300.0 / 7, 1e-9);
    EXPECT_NEAR(points[3], 100 - 600.0 / 7, 1e-9);
    EXPECT_DOUBLE_EQ(points[4], 0) << "100 - 900 / 7 is below 0";
    // The same race without the option shows its stored points; here it is enough that the first
    // row has some.
    const auto& stored = print(job("1", 2));
    EXPECT_EQ(CDbl(stored.table1->rows[0][stored.table1->column("Point")]) > 0, true);
}

TEST_F(RaceResult, MinimumSpeedSelectsOverItWithDecimalPoint)
{
    // The table is emptied first so that the row with 1150 and 1290 is the one the print reads.
    fx.db.execute("DELETE FROM Markering");
    fx.db.execute("INSERT INTO Markering (Id, Hastighed_9192, Hastighed_Andre) VALUES (1, 1150, 1290)");
    // Race 88 (LMU L) uses 1150: loft firsts, the prize, and 1234.567 and... 1100.5 is below.
    auto r = print(job("1", 1));
    // 0702 is the one placed pigeon that falls out. 0301 stays although it is placed behind it,
    // because it is the first of its loft.
    EXPECT_EQ(rows(*r.table1), QStringList({"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:4:123-25-0301"}));
    // Both speeds go into the statement after the letter 'L', first the one for L races and then
    // the one for the others.
    EXPECT_TRUE(fx.db.queryDef("Q_KapflyvningResultatliste").sql().contains("'L', 1150, 1290)"));
    // With N 1 the speed counts only for placings up to 1.
    r = print(job("1", 1, "1"));
    EXPECT_EQ(rows(*r.table1), QStringList({"1:1:1:123-25-0701", "1:1:2:123-25-1201", "1:1:4:123-25-0301"}));
    // No Markering row: every placed pigeon qualifies.
    fx.db.execute("DELETE FROM Markering");
    // With no speeds to read, the mode leaves nothing out and all four placed pigeons are listed.
    r = print(job("1", 1));
    EXPECT_EQ(r.table1->rows.size(), 4);

    // Decimals reach the statement with a point whatever the country's decimal sign.
    RaceResultSelection s;
    s.listMode = 1;
    s.raceKey = Variant(1);
    s.minSpeedL = Variant(1050.5);
    s.minSpeedOther = Variant::null();
    // Makes sure the check below means something: the ordinary conversion does write a comma here.
    // In the statement "1050,5" would read as two arguments instead of one number.
    EXPECT_EQ(CStr(Variant(1050.5)), "1050,5") << "Danish settings";
    // The missing second speed is written as 0, not left empty, so the argument list stays
    // complete.
    EXPECT_TRUE(raceResultStatement(s).contains("'L', 1050.5, 0)"));
}

TEST_F(RaceResult, OnlyWholeNumbersReachTheStatement)
{
    // Spaces around a number and an empty limit are accepted. A sign, a decimal comma, letters or
    // anything after the digits raises an error, since the limit becomes part of the SQL text.
    const struct {
        const char* limit;
        bool ok;
    } cases[] = {{"12", true}, {" 3 ", true}, {"", true}, {"1)", false}, {"1 Or 1=1", false}, {"-1", false},
                 {"2,5", false}, {"abc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        RaceResultSelection s;
        s.limit = c.limit;
        s.raceKey = Variant("1");
        if (c.ok)
            EXPECT_NO_THROW(raceResultStatement(s));
        else
            EXPECT_THROW(raceResultStatement(s), RuntimeError);
    }
    RaceResultSelection week;
    week.wholeWeek = true;
    // A whole week needs a usable week number: a missing one, 0, 54 and text after the digits are
    // refused.
    for (const Variant& w : {Variant(), Variant(0), Variant(54), Variant("20 Or 1=1")}) {
        week.week = w;
        EXPECT_THROW(raceResultStatement(week), RuntimeError) << CStr(w).toStdString();
    }
    week.week = Variant(20);
    // The week is valid again, so the error comes from the list. One bad member is enough, even
    // after a good one.
    week.leftOut = QStringList{"3", "4) Or (1=1"};
    EXPECT_THROW(raceResultStatement(week), RuntimeError);
    // A failing limit ends in the print box's error path before anything is opened or stored.
    const QString before = fx.db.queryDef("Q_KapflyvningResultatliste").sql();
    EXPECT_THROW(print(job("1", 2, "x")), RuntimeError);
    EXPECT_TRUE(reports.records().isEmpty());
    EXPECT_EQ(fx.db.queryDef("Q_KapflyvningResultatliste").sql(), before);
}

// The week prints without the races that cannot be computed: one message names each with its
// reason and says the others print; when none can be computed, nothing prints.
TEST_F(RaceResult, RecomputationMarksTheWeekCurrentAndLeavesOutTheRacesThatFail)
{
    // The computation needs the lofts' clocks, which the fixture adds on request. Beregn marks a
    // race as waiting to be computed.
    fx.addClocks();
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    // Race 2 cannot be computed: the club has no point rules for colour code 86.
    fx.db.execute("UPDATE Kapflyvninger SET Farvekode = '86' WHERE RecordCounter = 2");
    // No race's arrivals have their clock.
    fx.db.execute("UPDATE Uroplysninger SET [Ur nr] = '2'");
    // Lists the races still marked. A race that computes loses its mark and one that fails keeps
    // it, so the next print tries it again.
    const auto marked = [&] {
        QList<int> races;
        dao::Recordset rs = fx.db.openRecordset("SELECT RecordCounter FROM Kapflyvninger WHERE Beregn ORDER BY RecordCounter",
                                                dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            races << CInt(rs.value(0));
        return races;
    };
    {
        // With the clocks renumbered no arrival finds its clock, so all four races fail. Their
        // messages are joined by empty lines, which is why splitting at "\n\n" counts them.
        const RacesToPrint week = recomputeForPrint(fx.db, true, Variant("-1"), Variant(PrintFixture::kWeek));
        EXPECT_FALSE(week.any) << "no race of the week computes";
        EXPECT_EQ(week.leftOut.size(), 4);
        EXPECT_EQ(week.refusal.split("\n\n").size(), 4) << week.refusal.toStdString();
    }
    // With the clocks back, only race 2 is left out.
    fx.db.execute("UPDATE Uroplysninger SET [Ur nr] = '1'");
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    const RacesToPrint week = recomputeForPrint(fx.db, true, Variant("-1"), Variant(PrintFixture::kWeek));
    EXPECT_TRUE(week.any);
    // any stays true as long as one race computes. Race 2 is named in leftOut so that the print
    // can skip it, and the message still tells the user why.
    EXPECT_EQ(week.leftOut, QStringList{"2"});
    EXPECT_TRUE(week.refusal.startsWith("Kapflyvningen i uge 20 med farvekode 86 kan ikke beregnes.\n"))
        << week.refusal.toStdString();
    EXPECT_GT(week.refusal.split('\n').size(), 1) << "the reason follows";
    EXPECT_FALSE(week.refusal.contains("\n\n")) << "one race";
    EXPECT_EQ(marked(), QList<int>({2}));
    // One race only: the others keep their mark; a race that fails alone says its own error.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True WHERE RecordCounter = 3");
    // Asking for race 3 neither reports race 2's trouble nor touches its mark.
    const RacesToPrint three = recomputeForPrint(fx.db, false, Variant(3), Variant(PrintFixture::kWeek));
    EXPECT_TRUE(three.any);
    EXPECT_EQ(three.refusal, QString());
    EXPECT_EQ(marked(), QList<int>({2}));
    const RacesToPrint alone = recomputeForPrint(fx.db, false, Variant(2), Variant(PrintFixture::kWeek));
    EXPECT_FALSE(alone.any);
    EXPECT_TRUE(alone.leftOut.isEmpty());
    // Asked for alone, race 2 gives its error without the line that names the race. Cutting the
    // week's message after its first line break leaves the same text. leftOut stays empty, as
    // there are no other races to print.
    EXPECT_EQ(alone.refusal, week.refusal.section('\n', 1)) << "its error alone, as before";
}

// A race with arrivals of which the calculation could place none (every entry refused on its own)
// tells why, naming the first refused loft, and prints nothing, whether it was computed now or
// before.
TEST_F(RaceResult, ARaceWithArrivalsButNoPlacedPigeonPrintsNothingAndSaysWhy)
{
    fx.addClocks();
    const QString firstLoft = std::min(fx.loftName(7), fx.loftName(12)); // race 3's lofts, taken by name
    // Each case breaks one thing, and undo puts it back because all cases share one database. The
    // last case does not restore the placings it sets to 0; the computation after the loop places
    // the pigeons again.
    const struct {
        const char* name;
        QStringList change, undo;
        bool recompute;
        QString reason;
    } cases[] = {
        {"no clock data", {"UPDATE Uroplysninger SET UgeRef = 21"}, {"UPDATE Uroplysninger SET UgeRef = 20"}, true,
         "Der mangler uroplysninger for slag."},
        {"no release date", {"UPDATE Kapflyvninger SET SlipDato = Null WHERE RecordCounter = 3"},
         {"UPDATE Kapflyvninger SET SlipDato = #2026-05-16# WHERE RecordCounter = 3"}, true,
         "Der er ikke angivet sliptid eller slipdato."},
        {"arrivals after the control", {"UPDATE Uroplysninger SET [Kontrol tid] = #09:00#"},
         {"UPDATE Uroplysninger SET [Kontrol tid] = #22:00#"}, true,
         "Hjemkomst efter kontrol - For Tipes-brugere tjek om radiouret er fanget efter duestempling."},
        {"no distance to the station", {"UPDATE Kapflyvninger SET Station = '9' WHERE RecordCounter = 3"},
         {"UPDATE Kapflyvninger SET Station = '1' WHERE RecordCounter = 3"}, true,
         "Ingen due har fået en hastighed; se slagets afstand til stationen."},
        {"computed earlier with nobody placed",
         {"UPDATE Uroplysninger SET UgeRef = 21", "UPDATE Deltagere SET Placering = 0 WHERE KapflyvningREF = 3"},
         {"UPDATE Uroplysninger SET UgeRef = 20"}, false, "Der mangler uroplysninger for slag."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.change)
            fx.db.execute(sql);
        // The last case clears the mark, so race 3 is not computed again. The reason still has to
        // be found, from the state the earlier computation left behind.
        fx.db.execute(QString("UPDATE Kapflyvninger SET Beregn = %1").arg(c.recompute ? "True" : "False"));
        const RacesToPrint race = recomputeForPrint(fx.db, false, Variant(3), Variant(PrintFixture::kWeek));
        EXPECT_FALSE(race.any);
        // Unlike a race whose computation fails as a whole, a race with nobody placed gets the
        // line with week and colour code even when asked for alone, followed by the refused loft
        // and its reason.
        EXPECT_EQ(race.refusal,
                  "Kapflyvningen i uge 20 med farvekode 95 kan ikke beregnes.\nSlag " + firstLoft + ": " + c.reason);
        for (const QString& sql : c.undo)
            fx.db.execute(sql);
    }
    // With its clocks the race computes again, places its pigeons and prints.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True WHERE RecordCounter = 3");
    const RacesToPrint race = recomputeForPrint(fx.db, false, Variant(3), Variant(PrintFixture::kWeek));
    EXPECT_TRUE(race.any);
    EXPECT_EQ(race.refusal, QString());
    // Race 3 has two pigeons to place, one from loft 7 and one from loft 12, and both got a
    // placing of 0 in the last case.
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM Deltagere WHERE KapflyvningREF = 3 AND Placering > 0",
                                       dao::RecordsetType::Snapshot)
                       .value(0)),
              2);
}

// A result with no pigeon to list names the race and why, or the week, and opens no template: a
// race of week 23 without entries, then with entries and without release date, release time or
// arrivals. With "Vis slag uden beregnede duer" its lofts print.
TEST_F(RaceResult, AResultWithNothingInItSaysWhichRaceAndWhyAndOpensNothing)
{
    // The new race follows the fixture's four and so becomes number 5, which the cases below use
    // as their choice. Beregn is False, so the race does not wait for a computation.
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, Beregn, Kommentarer) "
                  "VALUES (23, '12', 'Privat', 'M', '1', False, '')");
    const QString heading = QString::fromUtf8("Kapflyvningen i uge 23 med farvekode 12 har ingen placerede duer at udskrive.\n");
    // Wraps a statement in a function that runs it when its case comes up, not while the table of
    // cases is being built.
    const auto sql = [this](const char* statement) { return [this, statement] { fx.db.execute(statement); }; };
    // The cases build on each other and must keep their order. Each fills in what the one before
    // lacked: first an entry, then the release date, then the release time. The reason therefore
    // moves on until the arrivals alone are missing.
    const struct {
        const char* name;
        std::function<void()> change;
        QString valg;
        int lofts;
        QString told; // empty: it prints
    } cases[] = {
        {"no entries", {}, "5", 0, heading + QString::fromUtf8("Der er ingen duer tilmeldt.")},
        {"no release date",
         [this] {
             // The entry gets week 23 as well, to agree with its race.
             fx.addEntry(5, "123-25-0799", fx.loftName(7), 0, 0, 0, 0, 0, 1);
             fx.db.execute("UPDATE Deltagere SET Uge = 23 WHERE KapflyvningREF = 5");
         },
         "5", 0, heading + "Der er ikke angivet slipdato."},
        {"no release time", sql("UPDATE Kapflyvninger SET SlipDato = #2026-06-06# WHERE RecordCounter = 5"), "5", 0,
         heading + "Der er ikke angivet sliptid."},
        {"no arrival", sql("UPDATE Kapflyvninger SET Sliptid = #07:00# WHERE RecordCounter = 5"), "5", 0,
         heading + "Der er ingen hjemkomster."},
        {"the week", {}, "-1", 0, QString::fromUtf8("Der er ingen placerede duer at udskrive i uge 23.")},
        {"its lofts without placed pigeons", {}, "5", 1, {}},
    };
    // The case for the whole week takes its number from here; TearDown empties it again.
    session().AktuelUge = Variant(23);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a change holds an empty function, and calling that would throw.
        if (c.change)
            c.change();
        // A new recorder for each case, so the counts below cover this print alone.
        // preparePrintOut reaches it without being handed it.
        RecordingReportService recorded;
        const Udskriftsjob j = job(c.valg, 2, {}, c.lofts);
        if (c.told.isEmpty()) {
            preparePrintOut(j, fx.db);
            ASSERT_EQ(recorded.records().size(), 1);
            // The race's one entry has no placing, so its loft gives the single row.
            EXPECT_EQ(recorded.last().table1->rows.size(), 1);
            continue;
        }
        // NothingToPrint is the one exception expected here; any other leaves the test as an
        // error, and a print that goes through is reported as a failure.
        try {
            preparePrintOut(j, fx.db);
            ADD_FAILURE() << "it printed";
        } catch (const NothingToPrint& e) {
            EXPECT_EQ(e.text(), c.told);
        }
        EXPECT_TRUE(recorded.records().isEmpty()) << "no template opened";
    }
}

// An arrival the day after the release (05:05:05 under a release at 07:00 on 16 May) shows its
// date before the time, under "Hjem" and under "Korr." alike; arrivals on the release day show
// the time alone.
TEST_F(RaceResult, AnArrivalAfterTheReleaseDayShowsItsDate)
{
    // The two times differ by three seconds so that the arrival and the corrected arrival can be
    // told apart on the printed line.
    fx.db.execute("UPDATE Deltagere SET Døgn = 2, Hjemkomst = #05:05:05#, [Korrigeret hjemkomst] = #05:05:08# "
                  "WHERE [Ring nummer] = '123-25-0701' AND KapflyvningREF = 1");
    // Mode 2 prints on kapres.rpt and mode 0 on kapres2.rpt. The corrected time is looked for in
    // mode 2 alone.
    for (int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        const QString page = report::dumpColumns(pv::test::renderedPages(job("1", mode), fx));
        const auto line = [&](const char* ring) {
            const QStringList lines = page.split('\n');
            const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(ring); });
            return at == lines.end() ? std::string() : at->toStdString();
        };
        // The space in front and the separator behind tie the match to the end of a column, so the
        // date has to stand directly before the time.
        EXPECT_NE(line("123-25-0701").find(" 17-05 05:05:05 |"), std::string::npos) << line("123-25-0701");
        if (mode == 2) {
            EXPECT_NE(line("123-25-0701").find(" 17-05 05:05:08 |"), std::string::npos) << line("123-25-0701");
            EXPECT_NE(line("123-25-1201").find(" 11:00:17 |"), std::string::npos) << line("123-25-1201");
        }
        EXPECT_NE(line("123-25-1201").find(" 11:00:14 |"), std::string::npos) << line("123-25-1201");
        // The date is looked for in the pigeon's own line, so a release date elsewhere on the page
        // does no harm.
        EXPECT_EQ(line("123-25-1201").find("16-05"), std::string::npos) << "the release day shows no date";
    }
}

TEST_F(RaceResult, TemplatesPrintAsTheGoldenPagesToPdfAndViewer)
{
    // The widest values a result holds: the columns still keep apart (checked with the golden pages).
    fx.db.execute("UPDATE Deltagere SET Point = 1000, Præmie = 1234.5 WHERE [Ring nummer] = '123-25-0701' "
                  "AND KapflyvningREF = 1");
    pv::test::expectPrintsAsGolden(job("1", 2, "", 1), fx, "kapres_race.txt");
    // The first pigeon follows the column headings without an empty line.
    const QStringList lines = report::dumpColumns(pv::test::renderedPages(job("1", 2, "", 1), fx)).split('\n');
    // "Pl." picks out the line of column headings. The assertion has to hold before std::next may
    // step on from it.
    const auto headings = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("Pl."); });
    ASSERT_NE(headings, lines.end());
    EXPECT_TRUE(std::next(headings)->contains("123-25-0701")) << std::next(headings)->toStdString();
    // The number before the colon is the line's position on the page. A distance of at most 7.5
    // leaves no room for an empty line between the headings and the first pigeon.
    EXPECT_LE(std::next(headings)->section(':', 0, 0).toDouble() - headings->section(':', 0, 0).toDouble(), 7.5);
    // The wide values set above are still in the database, so the pages of the week are printed
    // with them as well.
    pv::test::expectPrintsAsGolden(job("-1", 2, "", 1), fx, "kapres_week.txt");
    pv::test::expectPrintsAsGolden(job("-1", 0), fx, "kapres2_week.txt");
}
