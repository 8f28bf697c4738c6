/*
 * Drives the diploma page of the print form through its widgets and checks the choices it offers,
 * the input it refuses and the jobs it hands on. SetUp fills the database before the form opens,
 * because the lists are read at load, then swaps in recording standings routines and turns to the
 * page. Tests click and move the focus, then read the messages in ScriptedInteraction, the routine
 * calls in calls and the request left in udskriftsjob(). An answer has to be scripted before the
 * step that raises its message.
 */
#include "print_form_fixture.h"
#include "print_test_support.h"

#include "core/session.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/print_form_request.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/Udskrift.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/install.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/scripted_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::ScriptedInteraction;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The "Diplomer" page of the print form, as a secretary meets it: two championships to choose
// from and the race week; the standings routines are doubles.
class DiplomaPage : public test::PrintFormTest {
protected:
    void SetUp() override
    {
        PrintFormTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before more is built on a half-made fixture.
        ASSERT_FALSE(HasFatalFailure());
        // Code 2 goes in before code 1, so a list that kept the order of insertion would fail the
        // tests below.
        for (const auto& [kode, title, type] : {std::tuple{"2", "Foreningsmesterskab", "Point"}, {"1", "DM", "DM"}})
            fx.db.execute(u("Insert Into Mesterskaber (Kode, Tittel, Type) Values (?, ?, ?)"), dao::dbFailOnError,
                          {Variant(kode), Variant(title), Variant(type)});
        Udskrift* f = open();
        ASSERT_NE(f, nullptr);
        f->setStandingsRoutines(recordingRoutines());
        c<QTabWidget>("MainTab")->setCurrentIndex(2);
        c<QTabWidget>("AndreTab")->setCurrentIndex(4);
    }
    // Joins the names in the fixed order of the list, so callers can compare with one string.
    // isVisibleTo asks about hiding below the given ancestor, so the answer does not depend on the
    // window itself being on screen.
    static QString shown()
    {
        QStringList out;
        for (const char* name : {"lblDiplMestersk", "cboDiplMestersk", "lblDiplUge", "cboDiplUge", "chkDiplSport"})
            if (c<QWidget>(name)->isVisibleTo(c<QWidget>("Frame11")->parentWidget()))
                out << u(name);
        return out.join(' ');
    }
    // Clicks "&Udskriv"; true when the print box showed (it prints to the recording service).
    static bool clickPrint()
    {
        return answeringPrintBox([] { QTest::mouseClick(c<QPushButton>("cmdPrintDiplomer"), Qt::LeftButton); });
    }
};

TEST_F(DiplomaPage, AChampionshipWithoutCodeOrTitleDoesNotKeepThePrintFormShut)
{
    // "Ny" in the championships list leaves a row with neither until the user fills them in.
    forms::unloadForm(forms::findForm("Udskrift"));
    // SetUp has already opened the form with its list filled, so it is unloaded first, and the row
    // has to exist before openPrintForm reads the championships again.
    fx.db.execute(u("Insert Into Mesterskaber (Type) Values ('Point')"), dao::dbFailOnError);
    openPrintForm(PrintFormRequest{});
    ASSERT_NE(forms::findForm("Udskrift"), nullptr);
    QStringList entries;
    for (int i = 0; i < c<QComboBox>("cboDiplMestersk")->count(); ++i)
        entries << c<QComboBox>("cboDiplMestersk")->itemText(i);
    // A null code and a null title both read as empty text, which leaves the bare separator; that
    // entry comes ahead of code 1.
    EXPECT_EQ(entries, QStringList({" - ", "1 - DM", "2 - Foreningsmesterskab"}));
}

TEST_F(DiplomaPage, TheOptionsShowTheirChoicesAndCount)
{
    EXPECT_TRUE(c<QRadioButton>("optDiplomMestersk")->isChecked());
    EXPECT_EQ(shown(), u("lblDiplMestersk cboDiplMestersk"));
    EXPECT_EQ(c<QLineEdit>("txtDiplAnt")->text(), u("3"));
    EXPECT_EQ(c<QComboBox>("cboDiplMestersk")->currentText(), QString()) << "nothing chosen at start";
    QStringList entries;
    for (int i = 0; i < c<QComboBox>("cboDiplMestersk")->count(); ++i)
        entries << c<QComboBox>("cboDiplMestersk")->itemText(i);
    EXPECT_EQ(entries, QStringList({"1 - DM", "2 - Foreningsmesterskab"}));

    c<QRadioButton>("optDiplomKapfl")->click();
    EXPECT_EQ(shown(), u("lblDiplUge cboDiplUge chkDiplSport"));
    EXPECT_EQ(c<QLineEdit>("txtDiplAnt")->text(), u("1"));
    // A typed count does not survive a change of option: 5 gives way to the 3 of the championship
    // diplomas.
    c<QLineEdit>("txtDiplAnt")->setText("5");
    c<QRadioButton>("optDiplomMestersk")->click();
    EXPECT_EQ(shown(), u("lblDiplMestersk cboDiplMestersk"));
    EXPECT_EQ(c<QLineEdit>("txtDiplAnt")->text(), u("3"));
}

TEST_F(DiplomaPage, TheCountTakesWholeNumbersOnly)
{
    ScriptedInteraction ui;
    auto* count = c<QLineEdit>("txtDiplAnt");
    // A decimal comma, a letter and a minus sign. The check runs when the focus leaves the box, so
    // the answer is scripted before setFocus tries the list, and the refusal brings the focus
    // back.
    for (const char* bad : {"2,5", "x", "-1"}) {
        ui.clear();
        count->setFocus();
        count->setText(u(bad));
        ui.setNextAnswer(Answer::Ok);
        c<QComboBox>("cboDiplMestersk")->setFocus();
        ASSERT_EQ(ui.calls().size(), 1) << bad;
        EXPECT_EQ(ui.last().text, u("Ugyldig talværdi."));
        EXPECT_EQ(ui.last().title, u("Fejl"));
        EXPECT_TRUE(count->hasFocus()) << bad;
    }
    // A click on "&Udskriv" does not act past the refusal.
    ui.clear();
    // The box still holds "-1" from the last round, so pressing the button first has to leave it.
    // The refusal must stop the click as well: no print box and no standings run.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(clickPrint());
    EXPECT_EQ(ui.last().text, u("Ugyldig talværdi."));
    EXPECT_TRUE(calls.isEmpty());
    ui.clear();
    // An empty count is accepted too, not just a whole number.
    for (const char* good : {"", "12"}) {
        count->setFocus();
        count->setText(u(good));
        c<QComboBox>("cboDiplMestersk")->setFocus();
        EXPECT_TRUE(c<QComboBox>("cboDiplMestersk")->hasFocus()) << good;
    }
    EXPECT_TRUE(ui.calls().isEmpty());
    // "&Luk" passes without the check.
    count->setFocus();
    count->setText("x");
    QTest::mouseClick(c<QPushButton>("cmdCancelDiplomer"), Qt::LeftButton);
    // The closed form is deleted through the event queue. No event loop runs here, so the queued
    // deletion is carried out by hand before the form is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_FALSE(forms::IsFormLoaded("Udskrift"));
}

TEST_F(DiplomaPage, ChampionshipLookupMessagesKeepTheFocusOnTheBox)
{
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(clickPrint());
    EXPECT_EQ(ui.last().text, u("Angiv mesterskab."));
    EXPECT_EQ(ui.last().title, u("Fejl"));
    EXPECT_TRUE(c<QComboBox>("cboDiplMestersk")->hasFocus());

    // The championship renamed since the form loaded: its old text is not found.
    c<QComboBox>("cboDiplMestersk")->setCurrentIndex(1);
    // Index 1 is "2 - Foreningsmesterskab". The list keeps that text while the row now says
    // Klubmesterskab, so the lookup has no match.
    fx.db.execute(u("Update Mesterskaber Set Tittel = 'Klubmesterskab' Where Kode = '2'"), dao::dbFailOnError);
    // The focus starts elsewhere, so finding it on the list afterwards shows that the refusal
    // moved it.
    c<QLineEdit>("txtDiplAnt")->setFocus();
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(clickPrint());
    EXPECT_EQ(ui.last().text, u("Mesterskab kunne ikke findes."));
    EXPECT_TRUE(c<QComboBox>("cboDiplMestersk")->hasFocus());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(DiplomaPage, PrintRequestsOfBothOptions)
{
    RecordingReportService reports;
    // RecordCounter, not the code "1", is the key that both the standings call and Valg must
    // carry.
    const QString dmKey = CStr(fx.db.openRecordset(u("Select RecordCounter From Mesterskaber Where Kode = '1'"),
                                                   dao::RecordsetType::Snapshot)
                                   .value(0));
    // What the standings routine (a double here) and a sport placing leave to print.
    test::writeStandings(fx, dmKey.toInt(), "DM", 3, 0);
    fx.db.execute("UPDATE Deltagere SET SportPlac = 1 WHERE [Ring nummer] = '123-25-0702'");
    // Index 0 is "1 - DM", as the list is in code order.
    c<QComboBox>("cboDiplMestersk")->setCurrentIndex(0);
    EXPECT_TRUE(clickPrint());
    EXPECT_EQ(calls, QStringList{u("dm ") + dmKey + u(" 0 0")});
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Mesterskabsdiplomer"));
    EXPECT_EQ(udskriftsjob().Valg, dmKey);
    EXPECT_EQ(reports.last().templateName(), u("mestdipl.rpt"));

    calls.clear();
    // This click also sets the count to 1. With calls just cleared, its staying empty below shows
    // that race diplomas run no standings routine.
    c<QRadioButton>("optDiplomKapfl")->click();
    c<QComboBox>("cboDiplUge")->setCurrentText(u("20"));
    c<QCheckBox>("chkDiplSport")->setChecked(true);
    EXPECT_TRUE(clickPrint());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Kapflyvningsdiplomer"));
    EXPECT_EQ(udskriftsjob().Valg, u("20"));
    EXPECT_EQ(CStr(udskriftsjob().Param1.value()), u("1"));
    EXPECT_EQ(reports.last().templateName(), u("kapfdipl.rpt"));
    // The condition joins the ticked sport box, the count of 1 and week 20. The pigeon given
    // SportPlac = 1 above lies just within that bound.
    EXPECT_TRUE(fx.db.queryDef("Q_KapflDiplomer").sql().contains("SportPlac <= 1 AND Kapflyvninger.Uge = 20"));
}

} // namespace
