/*
 * Drives the print form through its widgets and checks what it shows, what it writes into the
 * shared print request and which template and rows reach the recorded report. A test opens the
 * form over the fixture's race week, sets controls by object name and presses a button; print()
 * also answers the modal print box, from a timer that fires inside the press. Messages go to a
 * ScriptedInteraction, whose next answer is set before the press that raises them. What the form
 * reads at load has to be in the database or the session before open().
 */
#include "print_form_fixture.h"
#include "print_test_support.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/member_lists.h"
#include "printing/print_form_request.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/Udskrift.h"
#include "printing/ui/install.h"
#include "tests/support/recording_report_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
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

// The print form in a main window, over the fixture's race week.
class PrintForm : public pv::test::PrintFormTest {};

} // namespace

TEST_F(PrintForm, OpenersPresetTabsRowsAndCombos)
{
    const QString l7 = fx.loftName(7);
    // Expected state after an opener: outer and inner tab, current loft and race, then the combos.
    // An opener changes just its own part: the clock opener moves UgeList to 19 while cboIndbUge
    // stays on 20, and the entries opener turns loft `007` into `7 - ` and the name.
    const struct {
        const char* name;
        PrintFormRequest request;
        int mainTab, innerTab;
        int loft, race; // current rows: Kodenr, RecordCounter (-1: not checked)
        QString dbCombo1, ugeList;
        bool dm;
        QString slagDM;
    } cases[] = {
        {"menu", PrintFormRequest::menu(), 0, 0, 1, 1, "", "20", false, ""},
        {"loft distances", PrintFormRequest::loftDistances(7), 0, 1, 7, 1, "", "20", false, ""},
        {"loft inventory", PrintFormRequest::loftInventory(12), 0, 0, 12, 1, "", "20", false, ""},
        {"race entries", PrintFormRequest::raceEntries(3, Variant("007"), l7), 1, 1, 1, 3, "7 - " + l7, "20", false,
         ""},
        {"race result", PrintFormRequest::raceResult(4), 1, 0, 1, 4, "", "20", false, ""},
        {"race clocks", PrintFormRequest::raceClocks(Variant(19)), 1, 3, 1, 1, "", "19", false, ""},
        {"championship", PrintFormRequest::championship(1), 2, 0, 1, 1, "", "20", false, ""},
        {"stakes DM", PrintFormRequest::dmChoices("7 - " + l7), 2, 0, 1, 1, "", "20", true, "7 - " + l7},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // Opening again replaces the form of the previous case, so the controls are looked up anew
        // in each round and no pointer is carried over.
        Udskrift* f = open(t.request);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowTitle(), "Udskriv");
        auto* main = c<QTabWidget>("MainTab");
        EXPECT_EQ(main->currentIndex(), t.mainTab);
        // The page of the outer tab is itself a tab widget, so the inner index is read from the
        // page shown.
        EXPECT_EQ(qobject_cast<QTabWidget*>(main->currentWidget())->currentIndex(), t.innerTab);
        EXPECT_EQ(CInt(currentOf(f->slagData(), "Kodenr")), t.loft);
        EXPECT_EQ(CInt(currentOf(f->kapflyvningerData(), "RecordCounter")), t.race);
        EXPECT_EQ(c<QComboBox>("DBCombo1")->currentText(), t.dbCombo1);
        EXPECT_EQ(c<QComboBox>("UgeList")->currentText(), t.ugeList);
        EXPECT_EQ(c<QComboBox>("cboIndbUge")->currentText(), "20");
        EXPECT_EQ(c<QCheckBox>("chkDM")->isChecked(), t.dm);
        EXPECT_EQ(c<QComboBox>("cmbSlagDM")->currentText(), t.slagDM);
    }
}

TEST_F(PrintForm, AChampionshipMadeWhileTheFormIsOpenIsListedOnReturn)
{
    // One championship exists beforehand, so there is a choice to keep when the lists are read
    // again.
    fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel) VALUES ('B', 'Bedste slag')");
    frame->show();
    Udskrift* f = open(PrintFormRequest::menu());
    ASSERT_NE(f, nullptr);
    auto* grid = c<forms::DataGrid>("dbgMesterskaber");
    const int before = grid->rowCount();
    auto* diplom = c<QComboBox>("cboDiplMestersk");
    diplom->setCurrentIndex(diplom->findText("B - Bedste slag"));

    // The user goes to another window, makes a championship there, and comes back.
    auto* other = new QWidget;
    // Another child window takes the activation from the form; without that, activating the form
    // later would change nothing and start no re-read.
    frame->addChild(other)->show();
    frame->activate(other);
    fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel) VALUES ('A', 'Årets due')");
    frame->activate(f);
    QApplication::processEvents();

    EXPECT_EQ(grid->rowCount(), before + 1);
    EXPECT_GE(diplom->findText(QString::fromUtf8("A - Årets due")), 0);
    // `A` sorts before `B`, so the chosen entry moves from index 0 to 1; the form has to keep the
    // choice by its text, not by its index.
    EXPECT_EQ(diplom->currentText(), "B - Bedste slag") << "the choice made stays";
    forms::unloadForm(other);
}

TEST_F(PrintForm, UdskrivAndLukStandInTheSamePlaceOnEveryPage)
{
    frame->resize(1024, 740);
    frame->show();
    Udskrift* f = open(PrintFormRequest::menu());
    ASSERT_NE(f, nullptr);
    auto* main = c<QTabWidget>("MainTab");
    QMap<QString, QRect> places; // by caption: where the page shows it
    for (int i = 0; i < main->count(); ++i) {
        main->setCurrentIndex(i);
        auto* inner = qobject_cast<QTabWidget*>(main->currentWidget());
        ASSERT_NE(inner, nullptr);
        for (int j = 0; j < inner->count(); ++j) {
            // A page is laid out once it is current, so the events are run before its buttons are
            // measured.
            inner->setCurrentIndex(j);
            QApplication::processEvents();
            for (QPushButton* b : inner->currentWidget()->findChildren<QPushButton*>()) {
                if (!b->isVisible() || (b->text() != "&Udskriv" && b->text() != "&Luk"))
                    continue;
                // The buttons sit in different pages, so their positions are compared in the
                // form's coordinates.
                const QRect place(b->mapTo(f, QPoint(0, 0)), b->size());
                const QString page = main->tabText(i) + " > " + inner->tabText(j);
                if (!places.contains(b->text()))
                    places.insert(b->text(), place);
                EXPECT_EQ(place, places.value(b->text())) << page.toStdString() << ": " << b->text().toStdString();
            }
        }
    }
    // Both captions have to turn up; otherwise the loops would pass without comparing anything.
    EXPECT_EQ(places.size(), 2);
}

// In a small main window the print form is not squeezed to the area: it keeps the size its pages
// need, whole in its frame with its caption in view, its options standing whole and apart, and
// the area's scroll bars reach the rest.
TEST_F(PrintForm, InASmallMainWindowItKeepsItsSizeAndTheAreaScrolls)
{
    frame->resize(560, 400);
    // The window takes its new size through events, and opening the form before that would test
    // the old size.
    ASSERT_TRUE(test::waitForEvent([&] { return frame->size() == QSize(560, 400); }));
    Udskrift* f = open(PrintFormRequest::menu());
    ASSERT_NE(f, nullptr);
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(test::waitForEvent([&] { return f->isVisible() && sub->isVisible(); }));
    QApplication::processEvents();
    // expandedTo takes the larger width and the larger height, so the sizes are equal only when
    // neither falls below the hint: 500x400 against a hint of 600x300 gives 600x400 and fails.
    EXPECT_EQ(f->size(), f->size().expandedTo(f->minimumSizeHint())) << "not squeezed below its controls";
    EXPECT_TRUE(sub->rect().contains(f->geometry())) << "whole in its frame";
    EXPECT_GE(sub->x(), 0) << "its caption in view";
    EXPECT_GE(sub->y(), 0) << "its caption in view";
    // Places of the options already checked; the next one is compared with all of them, so no two
    // may overlap.
    QList<QRect> taken;
    for (const char* name : {"optVisAlle", "optVisUnger", "optVisGamle", "optTomtSkema"}) {
        auto* option = c<QRadioButton>(name);
        ASSERT_TRUE(option->isVisible()) << name;
        const QRect place(option->mapTo(f, QPoint(0, 0)), option->size());
        EXPECT_GE(place.height(), option->minimumSizeHint().height()) << name << ": whole";
        for (const QRect& other : taken)
            EXPECT_FALSE(place.intersects(other)) << name << ": apart from the options above it";
        taken.append(place);
    }
    QScrollBar* down = frame->mdiArea()->verticalScrollBar();
    ASSERT_TRUE(down->isVisible()) << "a bar down reaches the rest";
    // Clicks on the bar's track below its handle, a page at a time, bring the page's buttons into view.
    QWidget* viewport = frame->mdiArea()->viewport();
    auto* luk = c<QPushButton>("Command2");
    const auto inView = [&] { return viewport->rect().contains(QRect(luk->mapTo(viewport, QPoint(0, 0)), luk->size())); };
    // Makes sure the button starts out of view, or the scrolling below would prove nothing.
    EXPECT_FALSE(inView());
    // Stops at the bar's end, or after 20 clicks if the bar does not move, so a failure does not
    // hang the run.
    for (int page = 0; page < 20 && down->value() < down->maximum(); ++page) {
        // Aims at the track just above the lower arrow, taken to be as tall as the bar is wide.
        QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, down->height() - down->width() - 2));
        QApplication::processEvents();
    }
    EXPECT_TRUE(inView()) << luk->text().toStdString() << " scrolled into view";
}

TEST_F(PrintForm, LoadFillsTheListsAndTheDefaults)
{
    // Stored in the order B, A, so finding A first shows that the list is sorted and not in order
    // of entry.
    fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel) VALUES ('B', 'Bedste slag')");
    fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel) VALUES ('A', 'Årets due')");
    fx.db.execute("INSERT INTO OL_Kategorier (Kategori, Titel) VALUES ('OL1', 'Sprint')");
    open();
    const QString l7 = "7 - " + fx.loftName(7);
    for (const char* name : {"DBCombo1", "cmbSlag", "cmbSlag2", "cmbSlag3", "cmbSlagDM", "cboStemplSlag"}) {
        auto* combo = c<QComboBox>(name);
        // 40 lofts of the fixture and loft 41. Index 6 is the seventh entry, loft 7; sorted as
        // text (1, 10, 11 and so on) it would be loft 15.
        EXPECT_EQ(combo->count(), 41) << name;
        EXPECT_EQ(combo->itemText(6), l7) << name << ": loft numbers in order, without leading zeros";
        EXPECT_EQ(combo->currentText(), "") << name;
    }
    auto* diplom = c<QComboBox>("cboDiplMestersk");
    EXPECT_EQ(diplom->count(), 2);
    EXPECT_EQ(diplom->itemText(0), QString::fromUtf8("A - Årets due"));
    EXPECT_EQ(c<QLineEdit>("PræsKortProc")->text(), "25");
    EXPECT_EQ(c<QComboBox>("cboOL(6)")->count(), 2);
    // No olympiad category is shown until one is chosen, as its editor shows none.
    EXPECT_EQ(c<QComboBox>("cboOL(0)")->count(), 1);
    EXPECT_EQ(c<QComboBox>("cboOL(0)")->currentText(), "");
    EXPECT_FALSE(c<QLineEdit>("txtOL(1)")->isEnabled());
    EXPECT_TRUE(c<QCheckBox>("VisAlleBeregnede")->isChecked());
    EXPECT_TRUE(c<QRadioButton>("optVisAlle")->isChecked());
    // The empty form becomes free with a sub-kind that allows it, and none is ticked yet.
    EXPECT_FALSE(c<QRadioButton>("optTomtSkema")->isEnabled());
    EXPECT_TRUE(c<QPushButton>("Command7")->isEnabled());
}

TEST_F(PrintForm, RaceListStandsOnTheCurrentWeekOrTheLastRace)
{
    // Week 20 has races 1 to 4; one more race in week 25.
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Station, Beregn) VALUES (25, '91', '2', False)");
    // The list stands on the first race of the week or of the next week that has one: week 21
    // gives race 5 in week 25, week 1 gives race 1. After the last race, as in week 30, it stays
    // on the last, race 5.
    const struct {
        int week;
        int race;
    } cases[] = {{20, 1}, {21, 5}, {30, 5}, {1, 1}};
    for (const auto& t : cases) {
        // The week is read at load, so it is set before the form opens.
        session().AktuelUge = Variant(t.week);
        open();
        EXPECT_EQ(CInt(currentOf(form()->kapflyvningerData(), "RecordCounter")), t.race) << t.week;
    }
    // With no races left the form still opens, without a current row.
    fx.db.execute("DELETE FROM Kapflyvninger");
    open();
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(form()->kapflyvningerData()->hasCurrentRow());
}

TEST_F(PrintForm, TypingALoftNumberInALoftGridFindsIt)
{
    open();
    form()->activateWindow();
    for (const char* gridName : {"SlagList", "Slaglist2"}) {
        SCOPED_TRACE(gridName);
        auto* grid = c<forms::DataGrid>(gridName);
        // A grid on a hidden page cannot take the focus, so its page comes first.
        c<QTabWidget>("SlagTab")->setCurrentWidget(grid->parentWidget());
        grid->setFocus();
        const auto loft = [&] { return CInt(currentOf(form()->slagData(), "Kodenr")); };
        QTest::keyClick(grid, Qt::Key_1);
        EXPECT_EQ(loft(), 1);
        // Digits add up to one number: 1 and then 2 search for loft 12, not for loft 2.
        QTest::keyClick(grid, Qt::Key_2);
        EXPECT_EQ(loft(), 12);
        QTest::keyClick(grid, Qt::Key_Escape);
        QTest::keyClick(grid, Qt::Key_7);
        EXPECT_EQ(loft(), 7) << "Esc starts a new number";
        QTest::keyClick(grid, Qt::Key_9);
        EXPECT_EQ(loft(), 7) << "no loft 79: not reported, the grid stays";
        QTest::keyClick(grid, Qt::Key_A);
        EXPECT_EQ(loft(), 7) << "a letter does not search";
        // Drops the digits typed so far, so the next grid starts with an empty number.
        QTest::keyClick(grid, Qt::Key_Escape);
    }
}

TEST_F(PrintForm, InventoryBoxesFollowTheOptionTable)
{
    open();
    // One line for the whole page: ticks of the four boxes, then the age options (`*` chosen, `o`
    // free, `.` disabled), then a letter per control, capital when enabled. The chosen option
    // shows `*` even when disabled. `-x-- oo* SdTK` reads: vaccination ticked, old pigeons chosen,
    // and of the last four the date box alone disabled.
    const auto state = [] {
        QString s;
        for (const char* b : {"chkFremmedeDuer", "chkVaccinationsskema", "chkVaccSamleBilag", "chkRingserier"})
            s += c<QCheckBox>(b)->isChecked() ? "x" : "-";
        s += " ";
        for (const char* o : {"optVisAlle", "optVisUnger", "optVisGamle"})
            s += c<QRadioButton>(o)->isChecked() ? "*" : (c<QRadioButton>(o)->isEnabled() ? "o" : ".");
        s += QString(" %1%2%3%4")
                 .arg(c<QCheckBox>("VisAlleSlagIBestand")->isEnabled() ? "S" : "s")
                 .arg(c<QLineEdit>("VaccBilagDato")->isEnabled() ? "D" : "d")
                 .arg(c<QRadioButton>("optTomtSkema")->isEnabled() ? "T" : "t")
                 .arg(c<QCheckBox>("optKontrolliste")->isEnabled() ? "K" : "k");
        return s.toStdString();
    };
    const auto click = [](const char* b) { c<QCheckBox>(b)->click(); };
    click("chkVaccinationsskema");
    EXPECT_EQ(state(), "-x-- oo* SdTK");
    // The voucher takes the tick from the vaccination form, puts the age back to all, opens the
    // date box and closes the all-lofts and control list boxes. Unticking it frees the all-lofts
    // box again and disables the date box and the empty form.
    click("chkVaccSamleBilag");
    EXPECT_EQ(state(), "--x- *oo sDTk");
    click("chkVaccSamleBilag");
    EXPECT_EQ(state(), "---- *oo Sdtk");
    click("chkFremmedeDuer");
    EXPECT_EQ(state(), "x--- *oo SdtK");
    // Both are set by hand so that a change made by the ring series, which disables them, would be
    // seen.
    c<QCheckBox>("optKontrolliste")->setChecked(true);
    c<QRadioButton>("optVisUnger")->setChecked(true);
    click("chkRingserier");
    EXPECT_EQ(state(), "---x .*. sdtk") << "the age option stays as it was";
    EXPECT_TRUE(c<QCheckBox>("optKontrolliste")->isChecked()) << "a disabled control keeps its value";
}

TEST_F(PrintForm, LoadErrorsBeforeSavingEditsStopTheFormLaterOnesDoNot)
{
    ScriptedInteraction ui;
    fx.db.deleteTableDef("OL_Kategorier");
    EXPECT_NE(open(), nullptr) << "the olympiad list is read after the edits are saved";
    EXPECT_TRUE(ui.calls().isEmpty());

    // This table is read before the edits are saved: now open() gives no form, one message is
    // shown, and no half-loaded form stays registered.
    fx.db.deleteTableDef("Mesterskaber");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_FALSE(forms::IsFormLoaded("Udskrift"));
}

TEST_F(PrintForm, PendingEditsOfAnOpenLoftDialogAreSavedAtLoad)
{
    // A stand-in loft dialog with a bound box edited but not saved.
    class LoftDialog : public QWidget, public shell::RecordWindow {
    public:
        QString kind() const override { return "SlagDialog"; }
        shell::RecordKey key() const override { return 7; }
        void bringToFront() override {}
        void savePendingEdits() override
        {
            // Saves through the data controls below the dialog and skips those without a recordset
            // or without an edit under way (edit mode 0).
            for (forms::DataControl* dc : findChildren<forms::DataControl*>())
                if (dc->hasRecordset() && dc->editMode() != 0)
                    dc->updateRecord();
        }
        void refresh() override {}
        bool tryClose() override { return true; }
    };
    // Declared before its children, so these are destroyed first and detach from it; a parent
    // going first would delete objects that live on the stack.
    LoftDialog dialog;
    forms::DataControl data(&dialog, "DataSource1");
    data.setDatabase(fx.db);
    data.setRecordSource("SELECT * FROM Slag WHERE Kodenr = 7");
    data.refresh();
    QLineEdit navn(&dialog);
    forms::FieldBinding* binding = data.bind(&navn, "Adreese");
    navn.setText("Ny vej 1");
    // The text was set by code, so the box is marked as edited by hand here.
    binding->setDataChanged(true);

    open();
    // Read with a recordset of its own, so the answer comes from the table and not from the
    // dialog's copy of the row.
    EXPECT_EQ(fx.db.openRecordset("SELECT Adreese FROM Slag WHERE Kodenr = 7", dao::RecordsetType::Snapshot)
                  .value(0)
                  .rawText(),
              "Ny vej 1");
}

TEST_F(PrintForm, MenuOpensAFreshFormEachTimeAndLukUnloadsIt)
{
    ASSERT_TRUE(shell::registry().hasCommand("Udskriv"));
    const auto udskriv = [] { shell::registry().runCommand("Udskriv"); };
    udskriv();
    // The pointer turns null when the form is destroyed, which tells a deleted form from a hidden
    // one.
    QPointer<Udskrift> first = form();
    ASSERT_TRUE(first);
    c<QCheckBox>("NoPoints")->setChecked(true);
    udskriv();
    // deleteLater needs its event delivered, and no event loop runs in the test, so it is sent by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(c<QCheckBox>("NoPoints")->isChecked());
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 1);
    c<QPushButton>("Command8")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(forms::IsFormLoaded("Udskrift"));
}

TEST_F(PrintForm, RaceResultButtonRecomputesFillsTheRequestAndPrints)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    open(PrintFormRequest::raceResult(2));
    // The races marked in the next line are computed again from the clocks of the week, so these
    // have to be in place before the press.
    fx.addClocks();
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    fx.db.execute("UPDATE Kapflyvninger SET Farvekode = '86' WHERE RecordCounter = 3"); // fails to compute
    // Moves the session away from week 20, so finding 20 at the end shows that the print set it.
    session().AktuelUge = Variant(1);
    c<QCheckBox>("chkVisAlleKapflyvninger3")->setChecked(true);
    // The two boxes exclude each other: ticking one unticks the other, and the click on the second
    // restores the first choice.
    c<QCheckBox>("VisAlleOverMM")->click();
    EXPECT_FALSE(c<QCheckBox>("VisAlleBeregnede")->isChecked());
    c<QCheckBox>("VisAlleBeregnede")->click();
    EXPECT_FALSE(c<QCheckBox>("VisAlleOverMM")->isChecked());
    auto* limit = c<QLineEdit>("LastPosition");
    limit->setFocus();
    // Typed key by key, as a user does: the letter and the comma are dropped and 12 stays.
    QTest::keyClicks(limit, "1a,2");
    EXPECT_EQ(limit->text(), "12");
    c<QCheckBox>("NoPoints")->setChecked(true);

    // A race of the week that cannot be computed: named with its reason in one message, and the
    // week's other races print without it.
    bool shown = false;
    // Queued before the click, because click() does not return until the modal box closes; the
    // timer fires in the box's own event loop. A failing ASSERT_NE leaves just the inner lambda,
    // which is why the test checks `shown` as well.
    const auto printOnceShown = [&] {
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<Udskrivbox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = true;
            EXPECT_EQ(forms::busyCount(), 0);
            box->findChild<QPushButton*>("Udskriv")->click();
        });
    };
    // Order on this press: recompute, one message about race 3, then the print box for the rest.
    ui.setNextAnswer(Answer::Ok);
    printOnceShown();
    c<QPushButton>("Command7")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_TRUE(ui.last().text.startsWith("Kapflyvningen i uge 20 med farvekode 86 kan ikke beregnes.\n"))
        << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.endsWith(QString::fromUtf8("\n\nUgens øvrige kapflyvninger udskrives.")));
    // The races the print holds, each once.
    const auto printedRaces = [&] {
        // The rows repeat their race for each entry, so duplicates go before the comparison.
        QStringList races = pv::test::columnTexts(*reports.last().table1, "KapflyvningREF");
        races.removeDuplicates();
        races.sort();
        return races.join(' ').toStdString();
    };
    ASSERT_EQ(reports.records().size(), 1);
    EXPECT_EQ(printedRaces(), "1 2 4") << "race 3 left out";
    EXPECT_EQ(CStr(udskriftsjob().Param5.value()), "3");
    EXPECT_EQ(forms::busyCount(), 0);
    // Only race 3 is still marked; the races that computed have lost their mark.
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM Kapflyvninger WHERE Beregn", dao::RecordsetType::Snapshot)
                       .value(0)),
              1);

    // Mended, the week computes and prints whole.
    fx.db.execute("UPDATE Kapflyvninger SET Farvekode = '95' WHERE RecordCounter = 3");
    shown = false;
    printOnceShown();
    c<QPushButton>("Command7")->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(CStr(udskriftsjob().Param5.value()), "");
    EXPECT_EQ(printedRaces(), "1 2 3 4");
    EXPECT_EQ(CInt(session().AktuelUge), 20);
    EXPECT_EQ(c<QComboBox>("UgeList")->currentText(), "20");
    EXPECT_EQ(c<QComboBox>("cboIndbUge")->currentText(), "20");
    // Valg -1 stands for the whole week, 2 in option 1 for all calculated races and 1 in option 4
    // for a print without points.
    const Udskriftsjob& job = udskriftsjob();
    EXPECT_EQ(job.Rapporttype, "Kapflyvningsresultat");
    EXPECT_EQ(job.Valg, "-1");
    EXPECT_EQ(CInt(job.Param1.value()), 2);
    EXPECT_EQ(CInt(job.Param4.value()), 1);
    EXPECT_EQ(reports.last().templateName(), "kapres.rpt");
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM Kapflyvninger WHERE Beregn", dao::RecordsetType::Snapshot)
                       .value(0)),
              0);
    EXPECT_EQ(forms::busyCount(), 0);
}

TEST_F(PrintForm, TypedLoftNumberCompletesWhenTheComboIsLeft)
{
    open(PrintFormRequest::raceEntries(1, Variant(), QString()));
    auto* combo = c<QComboBox>("DBCombo1");
    const struct {
        const char* typed;
        QString shown;
    } cases[] = {{"7", "7 - " + fx.loftName(7)}, {"007", "7 - " + fx.loftName(7)}, {"700", "700"}, {"Ole", "Ole"}};
    // Leaving the combo starts the completion, so the focus goes to another box in each round. `7`
    // and `007` both become loft 7; 700 has no loft and the last text is no number, so both stay
    // as typed.
    for (const auto& t : cases) {
        combo->setFocus();
        combo->setEditText(t.typed);
        c<QCheckBox>("VisAlleSlag")->setFocus();
        EXPECT_EQ(combo->currentText(), t.shown) << t.typed;
    }
}

// Its own list dropped and closed is a look, no leave: the typed number stays until the combo is
// left.
TEST_F(PrintForm, ALookIntoTheLoftListCompletesNothing)
{
    open(PrintFormRequest::raceEntries(1, Variant(), QString()));
    auto* combo = c<QComboBox>("DBCombo1");
    combo->setFocus();
    combo->setEditText("7");
    combo->showPopup();
    // The popup opens and closes through events, so the test waits for each step before it looks
    // at the text.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, test::kEventWaitMs));
    combo->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, test::kEventWaitMs));
    EXPECT_EQ(combo->currentText(), "7");
    c<QCheckBox>("VisAlleSlag")->setFocus();
    EXPECT_EQ(combo->currentText(), "7 - " + fx.loftName(7));
}

TEST(PrintFormRequests, LoftTextsSplitAtTheirFirstSeparator)
{
    // The number loses its zeros and the name may hold ` - ` itself. An empty text gives an empty
    // name, whereas a text without a separator gives no name at all, so callers can tell the two
    // apart.
    EXPECT_EQ(loftComboText(Variant("007"), "Ole - Hansen"), "7 - Ole - Hansen");
    EXPECT_EQ(*loftNameOf("7 - Ole - Hansen"), "Ole - Hansen");
    EXPECT_EQ(loftNumberOf("7 - Ole - Hansen"), "7");
    EXPECT_EQ(*loftNameOf(""), "");
    EXPECT_FALSE(loftNameOf("Ole Hansen").has_value());
    EXPECT_EQ(loftNumberOf("Ole Hansen"), "");
}

TEST_F(PrintForm, EntryTabBoxesExcludeEachOther)
{
    open();
    const auto state = [] {
        return QString("%1%2%3")
            .arg(c<QCheckBox>("KorrSkema")->isChecked() ? "K" : "-")
            .arg(c<QCheckBox>("TomtKorrSkema")->isChecked() ? "T" : "-")
            .arg(c<QCheckBox>("chkDeltListe")->isChecked() ? "D" : "-")
            .toStdString();
    };
    // The empty correction form is a variant of the correction form: ticking T ticks K as well,
    // and unticking K takes T with it. The participant list clears both.
    c<QCheckBox>("TomtKorrSkema")->click();
    EXPECT_EQ(state(), "KT-");
    c<QCheckBox>("chkDeltListe")->click();
    EXPECT_EQ(state(), "--D");
    c<QCheckBox>("KorrSkema")->click();
    EXPECT_EQ(state(), "K--");
    c<QCheckBox>("TomtKorrSkema")->click();
    c<QCheckBox>("KorrSkema")->click();
    EXPECT_EQ(state(), "---");
}

TEST_F(PrintForm, EntryButtonNeedsARaceAndALoft)
{
    ScriptedInteraction ui;
    open(PrintFormRequest::raceEntries(1, Variant(), QString()));
    const struct {
        const char* loft;
        bool all;
        const char* message; // nullptr: the print box opens
    } cases[] = {{"", false, "Der er ikke valgt noget slag."},
                 {"Ole Hansen", false, "Der er ikke valgt noget slag."},
                 {"Ole Hansen", true, nullptr},
                 {"7 - ", false, "Der er ikke valgt noget slag."}};
    // Ticking all lofts makes the loft text irrelevant, as the third case shows; a number with no
    // name after it counts as no loft.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.loft);
        c<QComboBox>("DBCombo1")->setEditText(t.loft);
        c<QCheckBox>("VisAlleSlag")->setChecked(t.all);
        ui.clear();
        if (t.message)
            ui.setNextAnswer(Answer::Ok);
        // Command1 closes the print box without printing; print() returns whether the box showed.
        const bool shown = print("Command10", "Command1");
        if (t.message) {
            ASSERT_EQ(ui.calls().size(), 1);
            EXPECT_EQ(ui.last().text, QString::fromUtf8(t.message));
            EXPECT_EQ(ui.last().icon, Icon::None);
            EXPECT_EQ(ui.last().title, "");
        }
        EXPECT_EQ(shown, t.message == nullptr);
    }
    // No race at all.
    fx.db.execute("DELETE FROM Kapflyvninger");
    open();
    // With all lofts ticked the missing race is the one thing left to refuse.
    c<QCheckBox>("VisAlleSlag")->setChecked(true);
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command10")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Der er ikke valgt nogen kapflyvning."));
}

TEST_F(PrintForm, EntryButtonFillsTheRequestForTheChosenKind)
{
    RecordingReportService reports;
    const QString l7 = fx.loftName(7);
    open(PrintFormRequest::raceEntries(2, Variant(7), l7));
    const struct {
        bool week;
        const char* regi;
        const char* box; // the kind's box, or nullptr
        const char* kind;
        const char* valg;
        const char* scope;
    } cases[] = {
        {false, "", nullptr, "Kapflyvningsanmeldelse", "2", "Kapflyvning"},
        {true, "", "chkDeltListe", "Deltagerliste", "20", "Uge"},
        {true, "Sektion", "TomtKorrSkema", "Korrektionsskema", "20", "Sektion"},
    };
    // Valg is the race key 2 for a single race and the week 20 for a whole week; the scope follows
    // the registry, or reads `Uge` when none is chosen.
    for (const auto& t : cases) {
        SCOPED_TRACE(t.kind);
        c<QCheckBox>("chkVisAlleKapflyvninger")->setChecked(t.week);
        c<QComboBox>("cboAnmRegi")->setEditText(t.regi);
        if (t.box)
            c<QCheckBox>(t.box)->click();
        EXPECT_TRUE(print("Command10"));
        const Udskriftsjob& job = udskriftsjob();
        EXPECT_EQ(job.Rapporttype, t.kind);
        EXPECT_EQ(job.Valg, t.valg);
        EXPECT_EQ(CStr(job.Param2.value()), t.scope);
        EXPECT_EQ(CStr(job.Param1.value()), l7);
        EXPECT_EQ(job.Flag, 0);
        EXPECT_EQ(reports.last().title, t.kind);
        // A second click unticks the box, so the next case starts without it. Param3 still reads
        // true after the last round, as it holds the value and not the box.
        if (t.box)
            c<QCheckBox>(t.box)->click();
    }
    EXPECT_TRUE(CBool(udskriftsjob().Param3.value())) << "Tomt";
}

TEST_F(PrintForm, DiverseOptionsShowTheirControls)
{
    open();
    // isVisible is false below a page that is not shown, so the tabs are put in front before the
    // controls are probed.
    c<QTabWidget>("MainTab")->setCurrentIndex(1);
    c<QTabWidget>("KapflTab")->setCurrentIndex(4);
    const auto shown = [] {
        QStringList out;
        for (const char* name : {"chkKapPlanQVN", "cboIndbUge", "cboStemplSlag", "cboStemplKapfl", "txtAntPlac",
                                 "chkSport"})
            if (c<QWidget>(name)->isVisible())
                out << name;
        return out.join(' ').toStdString();
    };
    EXPECT_EQ(shown(), "chkKapPlanQVN");
    const struct {
        const char* option;
        const char* shows;
    } cases[] = {{"optIndberetningsliste", "cboIndbUge"}, {"optBoxKontrol", "cboIndbUge"},
                 {"optStemplingsliste", "cboStemplSlag cboStemplKapfl"}, {"optForenvindere", "txtAntPlac chkSport"},
                 {"optKapflyvningsplan", "chkKapPlanQVN"}};
    // The last case goes back to the first option, which shows that the controls of the others are
    // hidden again.
    for (const auto& t : cases) {
        c<QRadioButton>(t.option)->click();
        EXPECT_EQ(shown(), t.shows) << t.option;
    }
    EXPECT_EQ(c<QLineEdit>("txtAntPlac")->text(), "1");
    auto* n = c<QLineEdit>("txtAntPlac");
    c<QRadioButton>("optForenvindere")->click();
    n->clear();
    n->setFocus();
    QTest::keyClicks(n, "2a3");
    EXPECT_EQ(n->text(), "23");
}

TEST_F(PrintForm, AccountsSortBoxesKeepExactlyOneTicked)
{
    open();
    auto* kfk = c<QCheckBox>("chkSorterKFK");
    auto* slag = c<QCheckBox>("chkSorterSlag");
    // The sort order counts for a whole week, so both boxes are disabled until that is ticked.
    EXPECT_FALSE(kfk->isEnabled());
    c<QCheckBox>("chkVisAlleKapflyvninger2")->click();
    EXPECT_TRUE(kfk->isEnabled() && slag->isEnabled());
    slag->click();
    EXPECT_TRUE(slag->isChecked());
    EXPECT_FALSE(kfk->isChecked());
    slag->click();
    EXPECT_TRUE(slag->isChecked()) << "a click never unticks";
    kfk->click();
    EXPECT_TRUE(kfk->isChecked());
    EXPECT_FALSE(slag->isChecked());

    RecordingReportService reports;
    EXPECT_TRUE(print("btnPrint6"));
    EXPECT_EQ(udskriftsjob().Valg, "20");
    EXPECT_EQ(CStr(udskriftsjob().Param1.value()), "KFK");
    EXPECT_EQ(reports.last().templateName(), "regnskf1.rpt");
}

TEST_F(PrintForm, StampingWeekRefillsTheRaceCombo)
{
    // The colour code already holds a station text; the combo still has to read `91 - Bremen`,
    // code and station name.
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Station, Beregn) VALUES (21, '91 - Bremen Kort', '2', False)");
    open();
    auto* races = c<QComboBox>("cboStemplKapfl");
    EXPECT_EQ(races->count(), 4) << "the load fills it for the current week";
    EXPECT_EQ(races->itemText(0), "88 - Hamborg");
    auto* week = c<QComboBox>("cboStemplUge");
    c<QRadioButton>("optStemplingsliste")->click();
    week->setFocus();
    week->setEditText("21");
    // Leaving the week combo refills the races, from the four of week 20 to the one of week 21.
    c<QComboBox>("cboStemplSlag")->setFocus();
    ASSERT_EQ(races->count(), 1);
    EXPECT_EQ(races->itemText(0), "91 - Bremen");
    races->setCurrentIndex(0);
    // Going in and out without a change must not refill, since that would lose the chosen race.
    week->setFocus();
    c<QComboBox>("cboStemplSlag")->setFocus();
    EXPECT_EQ(races->currentText(), "91 - Bremen") << "the same week leaves the race alone";
}

TEST_F(PrintForm, ClockListMovesTheRaceGridsToItsWeek)
{
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Station, Beregn) VALUES (23, '91', '2', False)");
    RecordingReportService reports;
    // The grid goes to the first race of the typed week or later, else to the last: 22 leads to
    // race 5 in week 23, 30 has nothing after it and gives race 5 too, 19 leads to race 1 in week
    // 20.
    const struct {
        const char* week;
        int race;
    } cases[] = {{"23", 5}, {"22", 5}, {"30", 5}, {"19", 1}};
    for (const auto& t : cases) // a clock of each week, for its list to print
        fx.db.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES (?, '1', ?)", dao::dbFailOnError,
                      dao::Parameters{Variant(fx.loftName(7)), Variant(QString::fromLatin1(t.week).toInt())});
    for (const auto& t : cases) {
        open();
        c<QComboBox>("UgeList")->setEditText(t.week);
        EXPECT_TRUE(print("Command5"));
        EXPECT_EQ(CInt(currentOf(form()->kapflyvningerData(), "RecordCounter")), t.race) << t.week;
        EXPECT_EQ(c<QComboBox>("cboIndbUge")->currentText(), t.week);
        EXPECT_EQ(reports.last().templateName(), "urliste.rpt");
    }
}

TEST_F(PrintForm, DiverseButtonFillsTheRequestOfTheChosenList)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    open();
    const auto printIt = [] { EXPECT_TRUE(print("Command17")); };
    // Without section races Valg changes from 0 to 1, and three of the four races remain, race 95
    // being the one in the Sektion registry.
    c<QCheckBox>("chkKapPlanSektion")->setChecked(false);
    printIt();
    EXPECT_EQ(udskriftsjob().Rapporttype, "Kapflyvningsplan");
    EXPECT_EQ(udskriftsjob().Valg, "1");
    EXPECT_EQ(reports.last().table1->rows.size(), 3) << "no section race";

    c<QRadioButton>("optBoxKontrol")->click();
    c<QComboBox>("cboIndbUge")->setEditText("");
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command17")->click();
    EXPECT_EQ(ui.last().text, "Angiv uge.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    c<QComboBox>("cboIndbUge")->setEditText("20");
    printIt();
    EXPECT_EQ(udskriftsjob().Rapporttype, "Box-kontrolliste");
    // The week typed for this list is carried over to the clock page.
    EXPECT_EQ(c<QComboBox>("UgeList")->currentText(), "20");

    c<QRadioButton>("optStemplingsliste")->click();
    c<QComboBox>("cboStemplSlag")->setEditText("7 - " + fx.loftName(7));
    // Index 1 is the second race of week 20, `91 - Bremen`; the request gets its number 91.
    c<QComboBox>("cboStemplKapfl")->setCurrentIndex(1);
    printIt();
    EXPECT_EQ(udskriftsjob().Valg, fx.loftName(7));
    EXPECT_EQ(CStr(udskriftsjob().Param1.value()), "20");
    EXPECT_EQ(CStr(udskriftsjob().Param2.value()), "91");

    c<QRadioButton>("optForenvindere")->click();
    printIt();
    EXPECT_EQ(udskriftsjob().Rapporttype, "Foreningsvindere");
    EXPECT_EQ(reports.last().templateName(), "KapfVind.rpt");
}

TEST_F(PrintForm, FormsTabNeedsAFormAndTakesTheLoftCombo)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    open();
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command22")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Vælg en blanket."));
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_FALSE(forms::IsFormLoaded("Udskrivbox"));
    // The name holds an ø, so it goes through UTF-8; the temporary bytes live to the end of the
    // statement, long enough for the look-up.
    c<QRadioButton>(QString::fromUtf8("optBlanketImportørReg").toUtf8().constData())->click();
    c<QComboBox>("cmbSlag3")->setEditText("12 - " + fx.loftName(12));
    EXPECT_TRUE(print("Command22"));
    EXPECT_EQ(reports.last().templateName(), "BlanReg.rpt");
    EXPECT_EQ(reports.last().table1->rows.size(), 1);
    EXPECT_EQ(forms::busyCount(), 0);

    // "Medlemmer/Labels" with no option chosen asks for one.
    for (const MemberListOption& o : memberListOptions()) {
        // The ticked radio button of an exclusive group cannot be unticked by setChecked(false),
        // so exclusiveness is lifted first to reach the state with nothing chosen.
        auto* option = form()->findChild<QRadioButton*>(o.objectName);
        option->setAutoExclusive(false);
        option->setChecked(false);
    }
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command16")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Vælg en udskrift."));
}

TEST_F(PrintForm, DistanceTabEnablesTheMatrixChoiceWithAllLofts)
{
    open();
    auto* all = c<QCheckBox>("VisAlleSlagIAfstand");
    auto* matrix = c<QCheckBox>("chkMatrix");
    EXPECT_TRUE(all->isChecked());
    // Set while the box is enabled, so there is a tick to survive when the all-lofts choice goes.
    matrix->setChecked(true);
    all->click();
    EXPECT_FALSE(matrix->isEnabled());
    EXPECT_TRUE(matrix->isChecked()) << "a disabled box keeps its value";
    all->click();
    EXPECT_TRUE(matrix->isEnabled());
}

TEST_F(PrintForm, VoucherDateBoxHelpsTypingAndRefusesANonDate)
{
    ScriptedInteraction ui;
    open();
    c<QCheckBox>("chkVaccSamleBilag")->click();
    auto* dato = c<QLineEdit>("VaccBilagDato");
    ASSERT_TRUE(dato->isEnabled());
    // Six digits get their dashes, a four-digit year is cut to two digits, and a text too short
    // for a full date stays as typed.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"050624", "05-06-24"}, {"05-06-2024", "05-06-24"}, {"5-6", "5-6"}};
    for (const auto& t : cases) {
        dato->clear();
        dato->setFocus();
        QTest::keyClicks(dato, t.typed);
        EXPECT_EQ(dato->text(), t.shown) << t.typed;
    }
    // Right in form but no day of the calendar, so the check has to go beyond the pattern.
    dato->setText("31-02-24");
    dato->setFocus();
    ui.setNextAnswer(Answer::Ok);
    // Moving the focus starts the check; after the message the focus is back in the date box.
    c<QLineEdit>("LastPosition")->setFocus();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Angiv dato i formatet DD-MM-ÅÅ."));
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_TRUE(dato->hasFocus());
    ui.clear();
    // A simulated mouse click, unlike click(), can move the focus to the button, which would start
    // the check on leaving the date box.
    QTest::mouseClick(c<QPushButton>("Command2"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui.calls().isEmpty()) << "Luk closes without the check";
    EXPECT_FALSE(forms::IsFormLoaded("Udskrift"));
}

// A wrong date may stand in the box when its check let it go (nothing can be stored, and the
// person went to another window): the voucher refuses it as it would be read.
TEST_F(PrintForm, VoucherRefusesADateThatGotPastItsBox)
{
    ScriptedInteraction ui;
    open();
    c<QCheckBox>("chkVaccSamleBilag")->click();
    // Put in by code, and the box is not left before the press, so the voucher itself has to catch
    // it.
    c<QLineEdit>("VaccBilagDato")->setText("31-02-24");
    ui.setNextAnswer(Answer::Ok);
    // False means that the print box never showed; the focus goes to the date box, where the text
    // can be mended.
    EXPECT_FALSE(print("Command1"));
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Angiv dato i formatet DD-MM-ÅÅ.")});
    EXPECT_TRUE(c<QLineEdit>("VaccBilagDato")->hasFocus());
}

TEST_F(PrintForm, InventoryButtonFillsTheRequestOfTheTickedSubKind)
{
    RecordingReportService reports;
    // An old bird not vaccinated: the control list has a line to print; a ring series the list of
    // series has.
    fx.db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-1299', ?, 'A')"),
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(12))});
    fx.db.execute("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, '25', '1201', '1299')", dao::dbFailOnError,
                  dao::Parameters{Variant(fx.loftName(12))});
    open(PrintFormRequest::loftInventory(12));
    const auto printIt = [] {
        EXPECT_TRUE(print("Command1"));
    };
    c<QCheckBox>("chkVaccinationsskema")->click();
    // Ticking the vaccination form has already chosen old pigeons and enabled this box, so the
    // print gets 2, 1 and 1 in options 2 to 4.
    c<QCheckBox>("optKontrolliste")->setChecked(true);
    printIt();
    // A reference to the shared request, so it also shows what the second print writes.
    const Udskriftsjob& job = udskriftsjob();
    EXPECT_EQ(job.Valg, fx.loftName(12));
    EXPECT_EQ(CInt(job.Param2.value()), 2) << "old birds";
    EXPECT_EQ(CInt(job.Param3.value()), 1);
    EXPECT_EQ(CInt(job.Param4.value()), 1);
    EXPECT_EQ(reports.last().templateName(), "vacc.rpt");
    // Ring series takes the place of the vaccination form: option 3 goes from 1 to 4 and the
    // template changes with it.
    c<QCheckBox>("chkRingserier")->click();
    printIt();
    EXPECT_EQ(CInt(job.Param3.value()), 4);
    EXPECT_EQ(reports.last().templateName(), "ringe.rpt");
}

TEST_F(PrintForm, SeasonPagesShowTheirChoicesAndRefuseAMissingOne)
{
    ScriptedInteraction ui;
    open();
    // isHidden looks at the control's own state and works on a page that is not in front, where
    // isVisible would be false in any case.
    EXPECT_TRUE(c<QComboBox>("cmbSlag")->isHidden());
    c<QRadioButton>("radSlag")->click();
    EXPECT_FALSE(c<QComboBox>("cmbSlag")->isHidden());
    c<QRadioButton>("radForening")->click();
    EXPECT_TRUE(c<QComboBox>("cmbSlag")->isHidden());

    EXPECT_TRUE(c<QWidget>("fraRapValg")->isHidden());
    // The refusals are met one by one: no kind of statistics, then a member without a loft, then a
    // club without an order.
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command13")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Der er ikke valgt statistikrapport."));
    c<QRadioButton>("radMedlStat")->click();
    EXPECT_FALSE(c<QWidget>("fraRapValg")->isHidden());
    EXPECT_FALSE(c<QComboBox>("cmbSlag2")->isHidden());
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command13")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Der er ikke angivet noget slag."));
    EXPECT_EQ(ui.last().title, "Fejl");
    c<QRadioButton>("radForeningStat")->click();
    EXPECT_TRUE(c<QComboBox>("cmbSlag2")->isHidden());
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command13")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Vælg alle duer eller kun duer med hjemkomst."));
    c<QRadioButton>("radAntDuer")->click();
    EXPECT_TRUE(c<QWidget>("fraRapValg")->isHidden());

    RecordingReportService reports;
    c<QRadioButton>("radForeningStat")->click();
    c<QRadioButton>("radDuerMedHjemk")->click();
    c<QCheckBox>("chkStatMedtagForenFlyvn")->setChecked(true); // the club's own races have arrivals
    EXPECT_TRUE(print("Command13"));
    EXPECT_EQ(udskriftsjob().Sortering, 3);
    EXPECT_EQ(reports.last().templateName(), "stat.rpt");
}

TEST_F(PrintForm, PerformanceCardPageChecksRingsAndNumbers)
{
    ScriptedInteraction ui;
    open();
    // The fields need a shown page to take the focus, and their checks run on losing it.
    c<QTabWidget>("MainTab")->setCurrentIndex(2);
    c<QTabWidget>("AndreTab")->setCurrentIndex(3);
    auto* rings = c<QLineEdit>("PræsKortRingnumre");
    rings->setFocus();
    // Nine digits are split 3-2-4; the dashes are in place at the latest when the field is left.
    QTest::keyClicks(rings, "123456789");
    c<QLineEdit>("QVNMinAfst")->setFocus();
    EXPECT_EQ(rings->text(), "123-45-6789");

    // The first ring is right and the second one digit short, so the second is selected, ready to
    // be typed over.
    rings->setText("111-22-3333,44-55-6666");
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command19")->click();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Ugyldigt ringnummer. Angiv ringnumre i formen ###-##-####"));
    EXPECT_EQ(rings->selectedText(), "44-55-6666");

    auto* fed = c<QLineEdit>("QVNMinAfst");
    fed->setFocus();
    fed->setText("1,5");
    c<QLineEdit>("SekMinAfst")->setFocus();
    EXPECT_TRUE(c<QLineEdit>("SekMinAfst")->hasFocus()) << "a Danish decimal is a number";
    auto* sec = c<QLineEdit>("SekMinAfst");
    sec->setText("x");
    ui.setNextAnswer(Answer::Ok);
    // Leaving the wrong field raises the message and the focus returns to it, so `fed` does not
    // keep the focus just given.
    fed->setFocus();
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Ugyldig talværdi."));
    EXPECT_TRUE(sec->hasFocus());
    ui.clear();
    QTest::mouseClick(c<QPushButton>("Command20"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ui.calls().isEmpty()) << "Luk closes without the check";
    EXPECT_FALSE(forms::IsFormLoaded("Udskrift"));
}

TEST_F(PrintForm, PerformanceCardButtonFillsTheRequest)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    open();
    // 0711 is placed first of 10 in the private race 97; 0701 is not in the inventory and is named.
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-0711', ?, 'H')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    // First of 10 is 10 %, inside the share of 25; the fixture's own total of 2 would make it 50 %
    // and leave the pigeon out.
    fx.db.execute("UPDATE Deltagere SET ForeningIalt = 10 WHERE KapflyvningREF = 4"); // within the 25 %
    ui.setNextAnswer(Answer::Ok);
    // The blanks around the comma are dropped and the rings quoted for the query. 0701 stays in
    // Valg although it is missing from the inventory; the message names it and the print goes on.
    c<QLineEdit>("PræsKortRingnumre")->setText("123-25-0701 , 123-25-0711");
    // Leaves federation and private races, hence `D P` in option 1.
    c<QCheckBox>("chkPræstationskortSektionsflyvninger")->setChecked(false);
    // Typed with a comma, it has to reach the SQL with a point: `1,5` in the query text would read
    // as two items.
    c<QLineEdit>("QVNMinAfst")->setText("1,5");
    EXPECT_TRUE(print("Command19"));
    const Udskriftsjob& job = udskriftsjob();
    EXPECT_EQ(job.Rapporttype, QString::fromUtf8("Præstationskort"));
    EXPECT_EQ(job.Valg, "'123-25-0701','123-25-0711'");
    EXPECT_EQ(CStr(job.Param1.value()), "D P");
    EXPECT_EQ(CStr(job.Param2.value()), "25");
    EXPECT_TRUE(fx.db.queryDef(QString::fromUtf8("Q_Print_Præstationskort")).sql().contains("Afstand >= 1.5"));
    EXPECT_EQ(reports.last().templateName(), QString::fromUtf8("præskort.rpt"));
    EXPECT_EQ(ui.texts(), QStringList{"Ringnummer 123-25-0701 findes ikke i duebestanden."});
}

TEST_F(PrintForm, StatisticsRecomputeTheOwnRacesFirstAndStopAtAFailure)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    open();
    c<QRadioButton>("radForeningStat")->click();
    c<QRadioButton>("radAlleDuer")->click();
    // The private race 97 is in no statistics: it is recomputed when own races are included.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    // Includes the club's own races, so race 4 is computed before the print and loses its mark,
    // while the federation race 1 keeps it.
    c<QCheckBox>("chkStatMedtagForenFlyvn")->setChecked(true);
    EXPECT_TRUE(print("Command13"));
    EXPECT_FALSE(CBool(fx.db.openRecordset("SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = 4",
                                           dao::RecordsetType::Snapshot)
                           .value(0)));
    EXPECT_TRUE(CBool(fx.db.openRecordset("SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = 1",
                                          dao::RecordsetType::Snapshot)
                          .value(0)))
        << "federation races are not recomputed";
    EXPECT_EQ(reports.records().size(), 1);
    // A private race that cannot be computed: its error is told and nothing is printed.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True, Farvekode = '86' WHERE RecordCounter = 4");
    ui.setNextAnswer(Answer::Ok);
    c<QPushButton>("Command13")->click();
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(reports.records().size(), 1);
    // A count left above 0 would keep the program marked as busy after the failure.
    EXPECT_EQ(forms::busyCount(), 0);
}

// The record the grid stands on, deleted by another window since the grid was read: "Udskriv"
// tells it gone, once, and prints nothing (no other row is taken in its place).
TEST_F(PrintForm, ARowDeletedInAnotherWindowSinceTheGridWasReadIsToldGone)
{
    fx.db.execute("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('B', 'Bedste slag', 'Point')");
    // The row just added has the highest counter, so Max gives its key.
    const int championship = CInt(fx.db.openRecordset("SELECT Max(Recordcounter) FROM Mesterskaber",
                                                      dao::RecordsetType::Snapshot).value(0));
    const struct {
        const char* name;
        PrintFormRequest request;
        const char* deletion;
        int key;
        const char* button;
    } cases[] = {
        {"championship", PrintFormRequest::championship(championship),
         "DELETE FROM Mesterskaber WHERE Recordcounter = ?", championship, "btnPrintMesterskab"},
        {"race accounts", PrintFormRequest::raceResult(4), "DELETE FROM Kapflyvninger WHERE RecordCounter = ?", 4,
         "btnPrint6"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        ScriptedInteraction ui;
        open(t.request);
        // The grid stands on the row while another window deletes it.
        fx.db.execute("DELETE FROM Deltagere WHERE KapflyvningREF = 4");
        // The race's entries went first, so its row goes with no entry referring to it; the form
        // still stands on the row it read before.
        fx.db.execute(QString::fromUtf8(t.deletion), dao::dbFailOnError, {Variant(t.key)});
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(c<QPushButton>(t.button), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Posten er slettet.")});
        // A second press acts on nothing either, and says nothing more.
        QTest::mouseClick(c<QPushButton>(t.button), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(ui.texts().size(), 1);
        forms::unloadForm(form());
    }
}
