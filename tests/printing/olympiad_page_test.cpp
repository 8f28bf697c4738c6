/*
 * Tests the olympiad page inside a real main window: keys are typed, boxes are left with Tab, and
 * the outcome is read from the widgets, the messages and the OL_ tables. Leaving a box is what
 * checks and stores it, so the tests depend on the focus and on the window being active. A
 * category has to exist before its boxes open. A calculation uses its limits with the pigeons and
 * placings a test inserts, and writes OL_Resultat. ScriptedInteraction answers the messages and
 * needs its answer before the step that raises one.
 */
#include "core/session.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/print_form_request.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/OlympiadPage.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/install.h"
#include "tests/program/person.h"
#include "tests/support/club_database.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/row_text.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"
#include "tests/support/system_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace pv;
using namespace pv::printing;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The olympiad page of the print form, in the main window as the program holds it, over an empty
// club database, tried as a new user would: typing and leaving boxes with Tab.
class OlympiadEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the clock fixed, code that asks for today's date does not depend on the day of the
        // run.
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        // The database and the window registrations have to be in place before openPrintForm
        // builds the form on them.
        session().Db = c.db;
        printing::install(windows);
        frame = std::make_unique<forms::MdiFrame>();
        ASSERT_TRUE(pv::test::showActive(frame.get()));
        openPrintForm({});
        form = forms::findForm(u("Udskrift"));
        ASSERT_NE(form, nullptr);
        page = form->findChild<OlympiadPage*>();
        ASSERT_NE(page, nullptr);
        // "Mesterskaber/Statistik", then "Olympiade".
        for (QWidget* w = page; w && w != form; w = w->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
                stack->setCurrentWidget(w);
        // The loop climbs from the page to the form and turns each stack on the way to the branch
        // holding the page, so it needs no tab numbers. This check fails if a level stayed hidden.
        ASSERT_TRUE(page->isVisible());
        // Typing and focus checks need the form to be the active window in the frame.
        ASSERT_TRUE(pv::test::waitForActiveChild(*frame, form));
    }
    // A test may have closed the form itself, hence the lookup. The form goes first, its queued
    // deletion included, and then the session lets go of the database the form works on.
    void TearDown() override
    {
        if (QWidget* f = forms::findForm(u("Udskrift")))
            forms::unloadForm(f);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session().Db = dao::Database();
        pv::test::TestClock::reset();
    }
    // Types into a control and leaves it with Tab; the control that has the focus afterwards.
    QString type(QWidget* w, const char* text)
    {
        // Old content is removed in code, not by keystrokes, so the typed text replaces it and an
        // empty text means emptying the box.
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        if (auto* cb = qobject_cast<QComboBox*>(w))
            cb->setEditText(QString());
        QTest::keyClicks(w, u(text));
        // Tab goes to the widget that has the focus by now, which need not be w. A refused value
        // keeps the focus in place, so getting the name of w back means refused and another name
        // means accepted.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return test::focusedName();
    }
    // A row comes back as one string with | between the fields and NULL for null, as in
    // "AB1|NULL".
    QStringList rows(const char* sql) { return test::joinedRows(c.db, u(sql)); }

    // Members are destroyed in reverse order: the frame with its windows first, then the registry,
    // then the database, while the interaction double outlives them.
    test::ScriptedInteraction ui;
    test::ClubDatabase c;
    shell::ScopedRegistry windows;
    std::unique_ptr<forms::MdiFrame> frame;
    // form and page are borrowed pointers. They must not be used once the form is closed.
    QWidget* form = nullptr;
    OlympiadPage* page = nullptr;
};

TEST_F(OlympiadEditor, ACodeMakesTheCategoryOnce)
{
    // Box 1 stays locked until a category exists that it can belong to.
    EXPECT_FALSE(page->box(1)->isEnabled());
    type(page->combo(0), "ab1");
    EXPECT_EQ(page->combo(0)->currentText(), u("AB1"));
    EXPECT_EQ(rows("Select Kategori, Titel From OL_Kategorier"), (QStringList{u("AB1|NULL")}));
    EXPECT_TRUE(page->box(1)->isEnabled());
    // Leaving the list again with the same code must add no second entry and ask nothing.
    page->combo(0)->setFocus();
    QTest::keyClick(page->combo(0), Qt::Key_Tab);
    EXPECT_EQ(page->combo(0)->count(), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(OlympiadEditor, BoxesAreCheckedAndStoredAsTheyAreLeft)
{
    type(page->combo(0), "AB1");
    // Boxes 2 to 5 hold start year, end year, placings and total distance. Two digits are filled
    // out to a full year, 24 to 2024, as the box is left.
    EXPECT_NE(type(page->box(2), "24"), u("txtOL(2)"));
    EXPECT_EQ(page->box(2)->text(), u("2024"));
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(type(page->box(3), "202"), u("txtOL(3)"));
    EXPECT_EQ(ui.last().text, u("Ugyldigt årstal. Indtast fire cifre."));
    EXPECT_EQ(ui.last().title, u("Fejl"));
    // Emptied so that the box can be left again; an empty year passes and is stored as NULL.
    page->box(3)->clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(type(page->box(4), "0"), u("txtOL(4)"));
    EXPECT_EQ(ui.last().text, u("Antal placeringer skal være et positivt heltal."));
    page->box(4)->clear();
    EXPECT_NE(type(page->box(5), "8a0"), u("txtOL(5)"));
    EXPECT_EQ(page->box(5)->text(), u("80")) << "letters are not typed";

    // One typed character is enough to pick an entry: 1 gives "100 points" and P gives
    // "Plac.koefficient".
    for (const auto& [typed, stored] : {std::pair{"1", "100 points"}, {"P", "Plac.koefficient"}}) {
        type(page->combo(6), typed);
        EXPECT_EQ(page->combo(6)->currentText(), u(stored));
    }
    // The match heeds case, so "p" fails where "P" passed, and a text that begins like an entry
    // but ends differently fails too.
    for (const char* refused : {"p", "Plac.x"}) {
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(type(page->combo(6), refused), u("cboOL(6)")) << refused;
        EXPECT_EQ(ui.last().text, u("Ugyldig beregning."));
    }
    page->combo(6)->setEditText(u("Plac.koefficient"));
    // The two boxes emptied after a refusal come back as NULL, so neither 202 nor 0 reached the
    // table.
    EXPECT_EQ(rows("Select Startår, Slutår, Placeringer, TotAfstand, Beregning From OL_Kategorier"),
              (QStringList{u("2024|NULL|NULL|80|Plac.koefficient")}));

    // Row 2's first box makes sub-category 2, emptying it removes it again.
    type(page->box(21), "150");
    // Box 21 is row 2, box 1: the tens give the sub-category and the units the field, here
    // MinAfst.
    EXPECT_EQ(rows("Select Delkategori, MinAfst From OL_Delkategorier"), (QStringList{u("2|150")}));
    type(page->box(21), "");
    EXPECT_TRUE(rows("Select * From OL_Delkategorier").empty());
}

TEST_F(OlympiadEditor, DeleteAndPrint)
{
    ui.setNextAnswer(Answer::Ok);
    test::child<QPushButton>(page, "cmdPrintOL")->click();
    EXPECT_EQ(ui.last().text, u("Vælg Olympiadekategori."));

    // The result is put in by hand, so there is something to list and print without a calculation.
    // It has to be there before the category is loaded.
    c.exec(u("Insert Into OL_Resultat (Kategori, Ringnummer, Resultat) Values ('AB1', '001-20-0001', 10)"));
    type(page->combo(0), "AB1");
    EXPECT_EQ(test::child<QListWidget>(page, "lstOL")->count(), 1);

    // The job is shared state. Clearing it makes sure that the values checked below come from this
    // click.
    udskriftsjob() = Udskriftsjob{};
    bool shown = false;
    // The click below does not return until the print box closes. The timer fires in the event
    // loop of the box, finds it as the active modal widget and presses its button; shown tells
    // whether that happened.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<Udskrivbox*>(QApplication::activeModalWidget())) {
            shown = true;
            test::child<QPushButton>(box, "Command1")->click();
        }
    });
    test::child<QPushButton>(page, "cmdPrintOL")->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Olympiade"));
    EXPECT_EQ(udskriftsjob().Valg, u("AB1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form has to be active again before the focus is checked further down.
    ASSERT_TRUE(pv::test::waitForActiveChild(*frame, form));

    ui.clear();
    ui.setNextAnswer(Answer::No);
    // No keeps the category; Yes takes it away together with its results and its entry in the
    // list.
    page->cmdOLsletKat_Click();
    EXPECT_EQ(ui.last().text, u("Ønsker du at slette kategori AB1?"));
    EXPECT_EQ(rows("Select Kategori From OL_Kategorier").size(), 1u);
    ui.setNextAnswer(Answer::Yes);
    page->cmdOLsletKat_Click();
    EXPECT_TRUE(rows("Select * From OL_Kategorier").empty());
    EXPECT_TRUE(rows("Select * From OL_Resultat").empty());
    EXPECT_EQ(page->combo(0)->count(), 0);

    // A loaded category without calculated pigeons.
    type(page->combo(0), "CD");
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    test::child<QPushButton>(page, "cmdPrintOL")->click();
    EXPECT_EQ(ui.last().text, u("Beregning er ikke udført, eller ingen duer opfylder kriterier."));
    // The refusal moves the focus to the button for the step that is lacking.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u("cmdOLberegn"));

    // The run's first check.
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    // CD was made without limits, so the run stops at the missing start year and the focus lands
    // in its box.
    page->cmdOLberegn_Click();
    EXPECT_EQ(ui.last().text, u("Angiv startår."));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u("txtOL(2)"));
}

TEST_F(OlympiadEditor, RowMovesAndARun)
{
    type(page->combo(0), "AB1");
    // Down from row 1 stores the box and moves; Up in row 1 and Down in row 3 stay.
    page->box(13)->setFocus();
    QTest::keyClicks(page->box(13), "1");
    QTest::keyClick(page->box(13), Qt::Key_Down);
    // The same field one row down is ten higher, so Down goes from 13 to 23.
    EXPECT_EQ(QApplication::focusWidget(), page->box(23));
    // The arrow key stores as Tab does: row 1 gets its sub-category with MinAnt 1.
    EXPECT_EQ(rows("Select Delkategori, MinAnt From OL_Delkategorier"), (QStringList{u("1|1")}));
    QTest::keyClick(page->box(23), Qt::Key_Down);
    QTest::keyClick(page->box(33), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page->box(33));
    page->box(13)->setFocus();
    QTest::keyClick(page->box(13), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), page->box(13));

    // A pigeon of the inventory with two section placings: one result.
    c.exec(u("Insert Into Slag (Kodenr, Navn, Temp) Values (1, 'Anna', True)"));
    c.exec(u("Insert Into Afstandsliste (SlagRef, Stationsnr, Afstand) Values (1, 'S1', 300)"));
    c.exec(u("Insert Into Stationer (Stationsnr, Navn) Values ('S1', 'Hamborg')"));
    c.exec(u("Insert Into Duebestand ([Ring nummer], SlagRef) Values ('001-20-0001', 'Anna')"));
    // Two rows that differ in section place, 1 and 2, both out of 100. They are exactly the two
    // placings asked for in box 4, and 2025 lies within the years 2020 to 2026 set below.
    for (int nr : {1, 2})
        c.exec(u("Insert Into Statistik (Statistiktype, År, Uge, KK, Station, Ringnummer, Kodenr, [Nr sektion], "
                 "[Antal sektion], [Slag sektion]) Values ('9', 2025, '23', '95', 'S1', '001-20-0001', 1, ?, 100, 10)"),
               {nr});
    type(page->box(2), "2020");
    type(page->box(3), "2026");
    type(page->box(4), "2");
    type(page->combo(6), "P");
    ui.clear();
    test::child<QPushButton>(page, "cmdOLberegn")->click();
    // A run that succeeds asks nothing; the texts are printed to explain a failure.
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.texts().join(u("; ")).toStdString();
    auto* list = test::child<QListWidget>(page, "lstOL");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u("001-20-0001"));
    EXPECT_EQ(rows("Select Ringnummer, Resultat From OL_Resultat"), (QStringList{u("001-20-0001|30")}));
    EXPECT_FALSE(test::child<QWidget>(page, "progress1A")->isVisible());
}

// While a run goes on, the print form's close box, its "&Luk" and Esc stop it as its cancel: the form
// stays, says so, and the category keeps its results of before. Afterwards the close box closes.
TEST_F(OlympiadEditor, TheFormsCloseBoxLukAndEscStopARunAndKeepTheResultsOfBefore)
{
    type(page->combo(0), "AB1");
    c.exec(u("Insert Into Slag (Kodenr, Navn, Temp) Values (1, 'Anna', True)"));
    c.exec(u("Insert Into Afstandsliste (SlagRef, Stationsnr, Afstand) Values (1, 'S1', 300)"));
    c.exec(u("Insert Into Stationer (Stationsnr, Navn) Values ('S1', 'Hamborg')"));
    // Takes the ring as a parameter, so birds can be added between runs. Each gets the same two
    // placings and so meets the limits set below.
    const auto pigeon = [&](const QString& ring) {
        c.exec(u("Insert Into Duebestand ([Ring nummer], SlagRef) Values (?, 'Anna')"), {ring});
        for (int nr : {1, 2})
            c.exec(u("Insert Into Statistik (Statistiktype, År, Uge, KK, Station, Ringnummer, Kodenr, [Nr sektion], "
                     "[Antal sektion], [Slag sektion]) Values ('9', 2025, '23', '95', 'S1', ?, 1, ?, 100, 10)"),
                   {ring, nr});
    };
    for (const char* ring : {"001-20-0001", "001-20-0002", "001-20-0003"})
        pigeon(u(ring));
    type(page->box(2), "2020");
    type(page->box(3), "2026");
    type(page->box(4), "2");
    type(page->combo(6), "P");
    auto* beregn = test::child<QPushButton>(page, "cmdOLberegn");
    // This run goes to its end and gives the three results that the stopped runs must leave alone.
    beregn->click();
    const QStringList before = rows("Select Ringnummer, Resultat From OL_Resultat Order By Ringnummer");
    ASSERT_EQ(before.size(), 3);
    pigeon(u("001-20-0004")); // a run to its end would give it a result too

    // The ways are held as functions so that one loop can time them alike. An ASSERT inside a
    // lambda leaves just that lambda, so the checks after the run are still made.
    const struct {
        const char* way;
        std::function<void()> press;
    } ways[] = {
        {"close box", [&] { test::person::clickCloseBox(form); }},
        {"Luk", [&] { QTest::mouseClick(page->lukButton(), Qt::LeftButton); }},
        {"Esc", [&] { ASSERT_TRUE(test::pressOnDesktopAndWait(u("Escape"), Qt::Key_Escape)); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        // Set before the click, because click() returns when the run is over. The press gets in
        // since the run lets events through while it works. With page as its context, the timer is
        // dropped if the page is destroyed.
        QTimer::singleShot(0, page, w.press); // during the run's first step
        beregn->click();
        EXPECT_EQ(ui.texts(), QStringList{u("Beregning afbrudt: de tidligere resultater er bevaret.")});
        // A completed run would give four rows, and results cleared without being put back would
        // give fewer than three.
        EXPECT_EQ(rows("Select Ringnummer, Resultat From OL_Resultat Order By Ringnummer"), before);
        EXPECT_EQ(test::child<QListWidget>(page, "lstOL")->count(), 3);
        EXPECT_FALSE(test::child<QWidget>(page, "progress1A")->isVisible());
        // form is a plain pointer, so the window is looked up by name before the pointer is used.
        ASSERT_TRUE(forms::findForm(u("Udskrift")));
        EXPECT_TRUE(form->isVisible());
    }
    test::person::clickCloseBox(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(forms::findForm(u("Udskrift")), nullptr) << "no run: the close box closes the form";
}

} // namespace
