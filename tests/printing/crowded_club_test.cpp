/*
 * Fills a database with forty lofts, long names and large figures, renders prints of many kinds
 * from it and fails where texts crowd each other or are cut. SetUp enters the pigeons, then has
 * the standings computed from them, so both must succeed before a print is worth checking. A
 * Request gathers the fields of one job; renderedPages turns the job into a document and
 * crowdedTexts lists what does not fit. The clock and the session week are shared with other tests
 * and are put back in TearDown.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "calculation/club_championship.h"
#include "core/session.h"
#include "platform/dao/transaction.h"
#include "platform/report/report_painter.h"
#include "platform/system/clock.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/system_fakes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;

namespace {

// A club as full as a secretary's: 40 lofts with names as wide as the federation's files hold
// them, a race with 167 pigeons over several pages, four-digit speeds, prizes in the thousands.
class CrowdedClub : public ::testing::Test {
protected:
    // The order of the steps counts: the lofts get their long names before the entries and pigeons
    // that refer to them by fx.loftName are added, and the standings are computed last, when the
    // race is complete.
    void SetUp() override
    {
        // A fixed time keeps whatever the prints derive from today's date the same on each run. It
        // falls two days after the race of 16 May 2026.
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        // Names as wide as the federation's files carry them (17 characters), addresses and towns
        // as members have them.
        fx.db.execute(QString::fromUtf8(
            "UPDATE Slag SET Navn = 'Kirsten og Søren ' & Format(Kodenr, '00'), "
            "Adreese = 'Store Kongensgade ' & (Kodenr * 37) & ', 3. th.', [By] = 'Frederiksværk', "
            "Email = 'kirsten.soeren' & Kodenr & '@brevdue.dk'"));
        fx.db.execute(QString::fromUtf8("UPDATE Generelt SET Navn = 'Vejle Brevdueklub'"));
        fx.addRaceWeek();
        // A station name as wide as the per-race headings of the standings must hold.
        fx.db.execute("UPDATE Stationer SET Navn = 'Rendsburg' WHERE Stationsnr = '1'");
        // The inserts of the loop and the few after it form one transaction, committed before the
        // standings routine reads the rows.
        dao::Transaction tx(fx.db);
        for (int nr = 1; nr <= 40; ++nr) {
            const QString loft = fx.loftName(nr);
            for (int i = 1; i <= 4; ++i) {
                // Gives each loft four placings in a row: loft 1 gets 5 to 8, loft 7 gets 29 to 32
                // and loft 40 gets 161 to 164. No placing is used twice, and 1 to 4 are left free.
                const int placing = 4 + (nr - 1) * 4 + i;
                // Pads the loft to two digits and counts from 51: loft 7 with i = 1 gives
                // 123-25-0751, one of the two rings the performance cards ask for below. Starting
                // at 51 also keeps clear of race-week rings such as 123-25-0701.
                const QString ring = QStringLiteral("123-25-%1%2").arg(nr, 2, 10, QChar('0')).arg(i + 50);
                // The speed falls as the placing rises, from 1994.999 at placing 5 to 1835.999 at
                // 164, so the order by speed agrees with the placings. The prize of 1234.5 goes to
                // placings 5 to 19, that is lofts 1 to 3 and the first three pigeons of loft 4.
                fx.addEntry(1, ring, loft, placing, i, 1999.999 - placing, 1000 - placing, placing < 20 ? 1234.5 : 0,
                            167, 0);
                fx.db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, VaccDato1) "
                                                "VALUES (?, ?, ?, #03/01/2026#)"),
                              dao::dbFailOnError, dao::Parameters{Variant(ring), Variant(loft), Variant(i % 2 ? "A" : "U")});
            }
        }
        // The race's winners home the day after the release: their date shows before the time.
        fx.db.execute(QString::fromUtf8("UPDATE Deltagere SET Døgn = 2 WHERE KapflyvningREF = 1 AND Placering <= 2"));
        // A pigeon of another club, for the list of foreign pigeons.
        fx.db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('045-24-0704', ?, 'A')"),
                      dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
        // Two pigeons' section results of the season, for the performance cards.
        for (const char* ring : {"123-25-0751", "123-25-0752"})
            for (const auto& [kk, placing] : {std::pair{"88", 1234}, {"91", 17}})
                fx.db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr, "
                                                "[Nr sektion], [Antal sektion], Sektionspoint, År) VALUES ('1', '20', ?, "
                                                "?, 7, ?, 4321, 987.65, 2026)"),
                              dao::dbFailOnError, dao::Parameters{Variant(kk), Variant(ring), Variant(placing)});
        tx.commit();
        // The club championship over the race, as the standings routine leaves it.
        fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('1', 'Foreningsmesterskab', 'Point')");
        // Ties race 88 of week 20 to championship 1; it is the race whose points the per-race
        // standings show.
        fx.db.execute("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) "
                      "VALUES (1, 1, 20, '88')");
        // Every loft's national-championship choice: the race.
        fx.db.execute("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) SELECT 'DM', Kodenr, 1 FROM Slag");
        // The two flags ask for points per race and for decimals; here the decimals are off. If
        // the calculation fails, the ASSERT ends SetUp and GoogleTest skips the test body, but
        // TearDown still runs.
        QString error;
        ASSERT_TRUE(calc::BeregnMesterskab(fx.db, Variant("1"), true, false, &error)) << error.toStdString();
        session().AktuelUge = Variant(PrintFixture::kWeek);
    }
    void TearDown() override
    {
        // Session and clock outlive the fixture. Left as they are, they would give later tests in
        // the same process this week and a clock standing still at 18 May 2026.
        session().AktuelUge = Variant();
        pv::test::TestClock::reset();
    }

    PrintFixture fx;
};

// Lets a job be written as one braced row. Fields left out at the end keep their defaults, and {}
// skips a parameter in the middle: the row "stat2" sets Param1 and Param2, skips Param3 and
// Param4, and ends with flag 0 and sorting 2.
struct Request {
    const char* kind;
    QString valg;
    Variant p1 = {}, p2 = {}, p3 = {}, p4 = {};
    std::int16_t flag = 0, sortering = 0;

    // Deliberately not explicit, so that a Request can stand where a Udskriftsjob is expected,
    // both in the case table and as an argument.
    operator Udskriftsjob() const
    {
        Udskriftsjob j;
        j.Rapporttype = QString::fromUtf8(kind);
        j.Valg = valg;
        j.Param1 = p1;
        j.Param2 = p2;
        j.Param3 = p3;
        j.Param4 = p4;
        j.Flag = flag;
        j.Sortering = sortering;
        return j;
    }
};

} // namespace

TEST_F(CrowdedClub, EveryKindPrintsWithoutCrowdedOrCutTexts)
{
    // Some prints take the loft by its name alone, the forms by the combo text with number and
    // name, so both spellings are needed.
    const QString l7 = fx.loftName(7), l7Combo = "7 - " + fx.loftName(7);
    // The rows run from top to bottom against one database, and a print may leave tables changed
    // for those after it. The name also becomes the file name of the written pages, so it must be
    // unique.
    const struct {
        const char* name;
        Udskriftsjob job;
    } cases[] = {
        // The standings first: the distance table shares their crosstab tables.
        {"mestersk", Request{"Mesterskab", "1", Variant(0), Variant("Point")}},
        {"mesterst", Request{"Mesterskab", "1", Variant(1), Variant("Point")}},
        {"mestdipl", Request{"Mesterskabsdiplomer", "1", Variant("")}},
        {"DMvalg", Request{"DM-valg", ""}},
        {"Medllist", Request{"Medlemsliste", ""}},
        {"Medllst2", Request{"Medlemsliste (detaljeret)", ""}},
        {"Labels1", Request{"LaserLabels", ""}},
        {"Labels2", Request{"EndeløseBaner", ""}},
        {"kapres", Request{"Kapflyvningsresultat", "1", Variant(2), {}, {}, {}, 0}},
        {"kapres_week", Request{"Kapflyvningsresultat", "-1", Variant(2)}},
        {"kapres2", Request{"Kapflyvningsresultat", "-1", Variant(0)}},
        {"kapanm", Request{"Kapflyvningsanmeldelse", "1", {}, Variant("Kapflyvning"), {}, {}, -1}},
        {"kapanm2", Request{"Kapflyvningsanmeldelse", "20", {}, Variant("Uge"), {}, {}, -1}},
        {"anmeld", Request{"Korrektionsskema", "1", {}, Variant("Kapflyvning"), {}, {}, -1}},
        {"deltlist", Request{"Deltagerliste", "20", {}, Variant("Uge"), {}, {}, -1}},
        {"Kapplan", Request{"Kapflyvningsplan", "1", Variant(1), Variant(1)}},
        {"regnskf", Request{"Foreningens kapflyvn.regnsk.", "1", {}, Variant("Kapflyvning")}},
        {"regnskf1", Request{"Foreningens kapflyvn.regnsk.", "20", Variant("KFK"), Variant("Uge")}},
        {"regnskf2", Request{"Foreningens kapflyvn.regnsk.", "20", Variant("Slag"), Variant("Uge")}},
        {"urliste", Request{"Urliste", "20"}},
        {"indblist", Request{"Indberetningsliste", "20"}},
        {"boxkontr", Request{"Box-kontrolliste", "20"}},
        {"stempl", Request{"Stemplingsliste", "", Variant(""), Variant("")}},
        {"KapfVind", Request{"Foreningsvindere", "1", Variant(0)}},
        {"KapfTopX", Request{"Foreningsvindere", "2", Variant(0)}},
        {"BlanDueH", Request{"Blanket", "Brevduehold", Variant(l7Combo)}},
        {"BlanReg", Request{"Blanket", "ImportørReg", Variant(l7Combo)}},
        {"duebest", Request{"Duebestand", "", Variant(1), Variant(0), Variant(0), Variant(0)}},
        {"vacc", Request{"Duebestand", l7, Variant(0), Variant(0), Variant(1), Variant(0)}},
        {"vaccsaml", Request{"Duebestand", "", Variant(1), Variant(0), Variant(2), Variant("")}},
        {"fremduer", Request{"Duebestand", "", Variant(1), Variant(0), Variant(3), Variant(0)}},
        {"afstands", Request{"Afstandsliste", "", Variant(0), Variant(1)}},
        {"afsttab", Request{"Afstandsliste", "", Variant(1), Variant(0)}},
        {"regnsfy", Request{"Årsregnskab", "Forening", Variant("")}},
        {"regnsfyw", Request{"Årsregnskab", "Forening", Variant(""), {}, {}, {}, -1}},
        {"regnssy", Request{"Årsregnskab", "Slag", Variant(l7)}},
        {"regnssyw", Request{"Årsregnskab", "Slag", Variant(l7), {}, {}, {}, -1}},
        {"praem", Request{"Årsregnskab", "Præmier", Variant("")}},
        {"praemw", Request{"Årsregnskab", "Præmier", Variant(""), {}, {}, {}, -1}},
        {"duerprre", Request{"Statistik", "AntalDuer", Variant(""), Variant(0)}},
        {"stat", Request{"Statistik", "Stat", Variant(""), Variant(1), {}, {}, 0, 1}},
        {"stat2", Request{"Statistik", "Stat", Variant(l7), Variant(1), {}, {}, 0, 2}},
        {"kapfdipl", Request{"Kapflyvningsdiplomer", "20", Variant("1"), Variant(0)}},
        {"præskort", Request{"Præstationskort", "'123-25-0751','123-25-0752'", Variant("DSP")}},
        {"udstanm", Request{"Udstillingsanmeldelse", "'123-25-0751','123-25-0752'", Variant("DSP")}},
    };
    // Empty when the variable is not set; then nothing is written and the checks alone run.
    const QString pages = qEnvironmentVariable("PEL_WRITE_PAGES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const report::Document d = pv::test::renderedPages(c.job, fx);
        EXPECT_FALSE(d.pages.isEmpty());
        const QStringList crowded = pv::test::crowdedTexts(d);
        // Comparing with an empty text makes a failure show the findings themselves. At most six
        // are shown, followed by the full number.
        EXPECT_EQ(crowded.mid(0, 6).join(QLatin1Char('\n')).toStdString(), "") << crowded.size() << " findings";
        // PEL_WRITE_PAGES=<folder> writes every page as an image, to look at by eye.
        if (!pages.isEmpty()) {
            // Holds the findings first, then the column dump, and is written even when nothing is
            // crowded. The folder must already exist, since opening a file does not create it; a
            // file that cannot be opened is passed over without failing the test.
            QFile f(QDir(pages).filePath(QStringLiteral("%1.txt").arg(c.name)));
            if (f.open(QIODevice::WriteOnly))
                f.write((crowded.join('\n') + "\n\n" + report::dumpColumns(d)).toUtf8());
        }
        // The folder is tested in the loop condition, so without one no page is drawn. Pages count
        // from 0 but file names from 1: the first page of "kapres" becomes kapres-1.png.
        for (int p = 0; !pages.isEmpty() && p < d.pages.size(); ++p)
            report::pageImage(d, p, 4).save(QDir(pages).filePath(QStringLiteral("%1-%2.png").arg(c.name).arg(p + 1)));
    }
}

// The standings with "Specificér point" and "Vis decimaler": a loft's points of a race, "1.000,00"
// and more, stand whole in their race column, also at the viewer's 100 %.
TEST_F(CrowdedClub, RacePointsWithDecimalsStandWholeInTheStandings)
{
    // Computes championship 1 again, this time with decimals. SetUp left standings without them,
    // and the cells would be too narrow to prove anything.
    QString error;
    ASSERT_TRUE(calc::BeregnMesterskab(fx.db, Variant("1"), true, true, &error)) << error.toStdString();
    const report::Document d = pv::test::renderedPages(Request{"Mesterskab", "1", Variant(1), Variant("Point")}, fx);
    ASSERT_FALSE(d.pages.isEmpty());
    // Guards the check below: if the decimals were missing, the shorter figures would fit and the
    // test would pass for the wrong reason.
    EXPECT_TRUE(report::dumpColumns(d).contains(QStringLiteral(",00"))) << "the race cells carry decimals";
    EXPECT_EQ(pv::test::crowdedTexts(d).mid(0, 6).join(QLatin1Char('\n')).toStdString(), "");
}
