/*
 * Drives the print form for championships over a test database, from the click on its print button
 * to the print job it leaves behind. A test opens the form for a request, sets its controls and
 * clicks; the form then runs a standings routine if one is needed, fills the shared job from
 * udskriftsjob() and shows the print box. The job outlives each form, so tests put a marker in it
 * first to see which fields a click leaves alone. Most tests use doubles that note their calls in
 * a list, and the last one puts in the real calculations and reads the result table.
 */
#include "print_form_fixture.h"

#include "calculation/club_championship.h"
#include "core/session.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/championship_command.h"
#include "printing/print_form_request.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/Udskrift.h"
#include "printing/ui/install.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/scripted_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::ScriptedInteraction;

namespace {

// Decodes as UTF-8 because type names such as "NO es-due km-tillæg" hold letters outside ASCII.
QString u(const char* s) { return QString::fromUtf8(s); }

// The print form over the fixture's race week and championships of several types; the routines
// are doubles that record their calls.
class ChampionshipPrint : public test::PrintFormTest {
protected:
    // The base set-up goes first, since the championships are inserted into its database.
    void SetUp() override
    {
        PrintFormTest::SetUp();
        for (const char* type : {"Point", "HB", "DM", "Due/point", "NO es-due km-tillæg", "Ukendt"})
            keys[u(type)] = addChampionship(Variant(type));
        // Stores a real Null as the type; the text "Null" is only its name in the map.
        keys[u("Null")] = addChampionship(Variant::null());
    }

    // Adds a championship with one race linked to it and returns its key. The code is the number
    // of keys so far plus one: the seven from SetUp get 1 to 7, and one added later gets 8.
    int addChampionship(const Variant& type)
    {
        fx.db.execute(u("Insert Into Mesterskaber (Kode, Tittel, Type) Values (?, 'Mesterskab', ?)"), dao::dbFailOnError,
                      {Variant(QString::number(keys.size() + 1)), type});
        // The highest counter belongs to the row just inserted, as nothing else adds championships
        // in between.
        dao::Recordset rs = fx.db.openRecordset(u("Select Max(Recordcounter) From Mesterskaber"),
                                                dao::RecordsetType::Snapshot);
        const int key = CLng(rs.value(0));
        // Links the race of week 20, colour code 88, so that the real routines have something to
        // compute from.
        fx.db.execute(u("Insert Into Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) Values (1, ?, "
                        "20, '88')"),
                      dao::dbFailOnError, {key});
        return key;
    }

    // Puts in the recording doubles on every open. A test that wants the real routines sets them
    // on the returned form before it clicks.
    Udskrift* open(const PrintFormRequest& r)
    {
        Udskrift* f = PrintFormTest::open(r);
        f->setStandingsRoutines(recordingRoutines());
        return f;
    }
    // Clicks "&Udskriv"; true when the print box showed (it is closed without printing).
    static bool clickPrint() { return print("btnPrintMesterskab", "Command1"); }

    // Maps a type to its championship's key. Reading a missing type with [] would add it with key
    // 0, so check with count() first.
    std::map<QString, int> keys;
};

// "DM" has a routine of its own and the two ace types share one; "Point", "HB", an unknown type
// and a Null type all go to the club routine.
TEST_F(ChampionshipPrint, EachTypeReachesItsRoutineAndFillsTheRequest)
{
    ScriptedInteraction ui;
    const struct {
        const char* type;
        const char* routine;
    } cases[] = {{"Point", "club"}, {"HB", "club"}, {"Ukendt", "club"}, {"Null", "club"}, {"DM", "dm"},
                 {"Due/point", "ace"}, {"NO es-due km-tillæg", "ace"}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.type);
        const int key = keys[u(t.type)];
        open(PrintFormRequest::championship(key));
        c<QCheckBox>("chkVisKapflPoint")->setChecked(true);
        // Cleared after opening, so the list holds only what the click caused.
        calls.clear();
        udskriftsjob().Param3 = Variant(u("kept"));
        EXPECT_TRUE(clickPrint());
        // For "DM" with key 5, for example, the one expected entry is "dm 5 1 0".
        EXPECT_EQ(calls, QStringList{QStringLiteral("%1 %2 1 0").arg(u(t.routine)).arg(key)});
        const Udskriftsjob& job = udskriftsjob();
        EXPECT_EQ(job.Rapporttype, u("Mesterskab"));
        EXPECT_EQ(job.Valg, QString::number(key));
        EXPECT_EQ(CInt(job.Param1.value()), 1);
        // A missing type must reach the job as Null, not as an empty text, so Null is tested for
        // before the value is converted.
        EXPECT_EQ(job.Param2.value().isNull() ? u("Null") : CStr(job.Param2.value()), u(t.type));
        // Param3 still holds the marker: this print leaves it alone.
        EXPECT_EQ(CStr(job.Param3.value()), u("kept"));
    }
    EXPECT_TRUE(ui.calls().isEmpty());
}

// With chkDM checked the form prints the race choices and computes nothing. The loft is the number
// in front of the name: "7 - Ole Hansen" gives "7", while a text without a number gives an empty
// choice, meaning all lofts.
TEST_F(ChampionshipPrint, RaceChoicesForOneLoftOrAll)
{
    for (const auto& [text, valg] : {std::pair{"7 - Ole Hansen", "7"}, {"Ole Hansen", ""}, {"", ""}}) {
        SCOPED_TRACE(text);
        open(PrintFormRequest::championship(keys[u("DM")]));
        c<QCheckBox>("chkDM")->setChecked(true);
        // Sets the text as if typed, so it need not be one of the list's entries.
        c<QComboBox>("cmbSlagDM")->setEditText(u(text));
        udskriftsjob().Param1 = Variant(u("kept"));
        calls.clear();
        EXPECT_TRUE(clickPrint());
        EXPECT_TRUE(calls.isEmpty()) << "no standings are computed";
        EXPECT_EQ(udskriftsjob().Rapporttype, u("DM-valg"));
        EXPECT_EQ(udskriftsjob().Valg, u(valg));
        EXPECT_EQ(CStr(udskriftsjob().Param1.value()), u("kept"));
    }
}

TEST_F(ChampionshipPrint, NothingPrintedWithoutAChampionshipOrAfterAFailure)
{
    ScriptedInteraction ui;
    open(PrintFormRequest::championship(keys[u("Point")]));
    udskriftsjob().Rapporttype = u("Tidligere");
    // Makes the doubles fail. The job must keep its earlier report type, which shows that the form
    // fills it only after the standings have succeeded.
    routinesFail = true;
    // The answer has to be queued before the click, because the message is shown while the click
    // is still being handled.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(clickPrint());
    EXPECT_EQ(ui.last().text, u("Fejl i beregningen"));
    EXPECT_EQ(ui.last().title, u("Fejl"));
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Tidligere"));

    // The race links go first, so none is left pointing at a deleted championship.
    fx.db.execute(u("Delete From Mesterskabsdeltagere"), dao::dbFailOnError);
    fx.db.execute(u("Delete From Mesterskaber"), dao::dbFailOnError);
    open(PrintFormRequest::menu());
    // Forgets the earlier failure message, so the count of one below covers this click alone.
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    calls.clear();
    EXPECT_FALSE(clickPrint());
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, u("Der er ikke valgt noget mesterskab."));
    EXPECT_EQ(ui.last().icon, Icon::None);
    EXPECT_EQ(ui.last().title, QString());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(udskriftsjob().Valg, QString());
}

TEST_F(ChampionshipPrint, TheRealRoutinesComputeEachKind)
{
    ScriptedInteraction ui;
    // Replaces the doubles that open() has just put in.
    open(PrintFormRequest::championship(keys[u("Point")]))->setStandingsRoutines(calculationRoutines());
    EXPECT_TRUE(clickPrint());
    dao::Recordset rs = fx.db.openRecordset(u("Select * From Mesterskabsresultat Order By Placering"),
                                            dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(CInt(rs.value(u("Placering"))), 1);
    EXPECT_EQ(CStr(rs.value(u("Type"))), u("Point"));

    // The national championship over race 1, chosen by loft 7.
    fx.db.execute(u("Insert Into DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) Values ('DM', 7, 1)"),
                  dao::dbFailOnError);
    open(PrintFormRequest::championship(keys[u("DM")]))->setStandingsRoutines(calculationRoutines());
    EXPECT_TRUE(clickPrint());
    // Opened again because a snapshot does not show rows written after it was taken. The first row
    // must now be "DM", so the "Point" results of the previous run have to be gone.
    rs = fx.db.openRecordset(u("Select * From Mesterskabsresultat"), dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(CStr(rs.value(u("Type"))), u("DM"));
    EXPECT_EQ(CInt(rs.value(u("Kodenr"))), 7);

    // For the ace types the result's Type column holds a heading for the counted value, not the
    // championship's type: "Es-due-koefficient" gives "Koef.". Several types can share one
    // heading.
    const struct {
        const char* type;
        const char* caption;
    } aces[] = {{"Due/point", "Point"}, {"NO es-due km-tillæg", "Point"}, {"Es-due-koefficient", "Koef."},
                {"Es-due-kilometer", "Km+Point"}, {"Due/mpm", "MPM"}, {"NO due/point", "Point"}};
    for (const auto& t : aces) {
        SCOPED_TRACE(t.type);
        // SetUp made only the first two of these types; the others are added on their first use.
        if (!keys.count(u(t.type)))
            keys[u(t.type)] = addChampionship(Variant(t.type));
        // Comes after the possible insert, so that a championship just added gets the setting as
        // well.
        fx.db.execute(u("Update Mesterskaber Set [Medtag duer under min-mpm] = True"), dao::dbFailOnError);
        open(PrintFormRequest::championship(keys[u(t.type)]))->setStandingsRoutines(calculationRoutines());
        EXPECT_TRUE(clickPrint());
        rs = fx.db.openRecordset(u("Select * From Mesterskabsresultat Order By Placering"), dao::RecordsetType::Snapshot);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(CStr(rs.value(u("Type"))), u(t.caption));
        EXPECT_EQ(CInt(rs.value(u("Placering"))), 1);
    }
    // None of the calculations may have shown a message; if one did, its text is printed with the
    // failure.
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.last().text.toStdString();
}

} // namespace
