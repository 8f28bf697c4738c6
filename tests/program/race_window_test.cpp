// The race window as a person meets it through the main window: what it leaves behind when it
// closes, its boxes' checks as they are left, and the entries tab's loft box typed over.
#include "core/session.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/windows.h"
#include "races/ui/NyKapfl.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace pv::test {
namespace {

class RaceWindow : public WholeProgram {
public:
    using WholeProgram::activeChild;
    using WholeProgram::appl;
    using WholeProgram::exec;
    using WholeProgram::registry;
    using WholeProgram::rows;
    using WholeProgram::smallClub;
    using WholeProgram::ui;

    RaceWindow()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // Lets the closed windows go, as the event loop does after a click.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Ctrl+K: the race list.
    QWidget* raceList()
    {
        person::bringToFront(appl.get());
        QTest::keyClick(appl.get(), Qt::Key_K, Qt::ControlModifier);
        QWidget* list = activeChild();
        EXPECT_TRUE(list && list->objectName() == QStringLiteral("KapflyvningerList"));
        return list;
    }

    // "Rediger" on the race list's row `row`: the race's window.
    QWidget* editRace(int row)
    {
        QWidget* list = raceList();
        auto* grid = list ? person::find<QTableView>(list, QStringLiteral("DBGrid")) : nullptr;
        if (!grid)
            return nullptr;
        person::clickCell(grid, row, 1);
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        QApplication::processEvents();
        QWidget* race = activeChild();
        EXPECT_TRUE(race && race->objectName() == QStringLiteral("KapflyvningerDialog"));
        return race == list ? nullptr : race;
    }

    // Ctrl+K, "Ny", week 20, colour code 82 and Enter: the new private race's window.
    QWidget* newRace()
    {
        QWidget* list = raceList();
        if (!list)
            return nullptr;
        person::whenModal<races::NyKapfl>([](races::NyKapfl*) {
            person::typeKeys(QStringLiteral("20"));
            person::typeKeys(QStringLiteral("82"));
            person::key(Qt::Key_Return);
        });
        person::click(person::find(list, QStringLiteral("cmdNew")));
        QApplication::processEvents();
        QWidget* race = activeChild();
        EXPECT_TRUE(race && race->objectName() == QStringLiteral("KapflyvningerDialog"));
        return race;
    }

    // Next week's federation race, its station not chosen yet, beside a private race of this
    // week, opened from the race list by "Rediger".
    QWidget* federationRace()
    {
        smallClub(0);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '81 - Privat', 'Privat', '001')");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU) VALUES (21, '91', 'Qvn', 'L')");
        QWidget* race = editRace(1);
        EXPECT_EQ(session().AktuelUge.numberValue(), 21);
        return race;
    }
};

// A race window opened and closed by "Luk" leaves nothing the print form trips over: Filer >
// Udskriv opens the form without a word, and again after the form was closed.
void closeThenPrint(RaceWindow& t, QPointer<QWidget> race)
{
    ASSERT_FALSE(race.isNull());
    person::click(person::find(race, QStringLiteral("Command1")));
    RaceWindow::settle();
    EXPECT_TRUE(race.isNull()) << "the race window went when it closed";
    t.ui->clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        person::menu(t.appl.get(), 'f', 'u');
        QApplication::processEvents();
        EXPECT_EQ(t.ui->texts(), QStringList());
        QPointer<QWidget> form = t.activeChild();
        ASSERT_FALSE(form.isNull());
        EXPECT_EQ(form->objectName(), QStringLiteral("Udskrift"));
        forms::unloadForm(form);
        RaceWindow::settle();
        EXPECT_TRUE(form.isNull());
    }
}

// A race window closed by Ctrl+F4 and unloaded in the same turn of events (the program's end right
// after it) closes nothing a second time: its frame is on its way out, and a second close ran the
// window's close handler inside the frame's own close, whose events deleted the frame under it.
TEST_F(RaceWindow, AWindowClosedByItsOwnWayIsNotClosedAgainBeforeItGoes)
{
    start();
    smallClub(0);
    exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '81 - Privat', 'Privat', '001')");
    const QPointer<QWidget> race = editRace(0);
    ASSERT_FALSE(race.isNull());
    person::key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(waitForEvent([race] { return race.isNull() || !race->isVisible(); })) << "Ctrl+F4 did not close the race window";
    ASSERT_FALSE(race.isNull()) << "gone before the test could unload it";
    EXPECT_TRUE(forms::unloadForm(race));
    EXPECT_FALSE(forms::loadedForms().contains(race.data()));
    settle();
    EXPECT_TRUE(race.isNull()) << "the race window went with its frame";
    EXPECT_EQ(ui->texts(), QStringList());
}

TEST_F(RaceWindow, ThePrintFormOpensAfterANewRacesWindowWasClosed)
{
    start();
    closeThenPrint(*this, newRace());
}

TEST_F(RaceWindow, ThePrintFormOpensAfterAFederationRacesWindowWasClosed)
{
    start();
    closeThenPrint(*this, federationRace());
}

// A race of this week released at 14:00 from Bad Oldesloe, whose one arrival (13:00) is booked;
// a second station beside it. Opened from the race list by "Rediger".
QWidget* raceWithAnArrival(RaceWindow& t)
{
    t.smallClub(1);
    t.exec(QString::fromUtf8("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('002', 'Hamburg', False)"));
    t.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '002', 180.5)");
    t.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
           "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #14:00:00#)");
    t.exec(QString::fromUtf8("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                             "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES ('Jens Hansen', '01', 20, #2026-05-15#, "
                             "#20:00:00#, #2026-05-17#, #20:00:00#, True, 0)"));
    t.exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) "
                             "VALUES ('217-26-0001', 'Jens Hansen', 'A', 'X', 1)"));
    t.exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Lnr, [Ur nr], Døgn, "
                             "Hjemkomst) SELECT '217-26-0001', RecordCounter, 20, 'Jens Hansen', 'A', 1, '01', 1, "
                             "#13:00:00# FROM Kapflyvninger"));
    return t.editRace(0);
}

// Leaving the release time or the station with a changed value recomputes the race once: its
// arrival before the release is asked about once per leave.
TEST_F(RaceWindow, ALeftReleaseBoxRecomputesTheRaceOnce)
{
    const QString question = QString::fromUtf8("Slag: Jens Hansen, Ringnummer: 217-26-0001. Hjemkomst ligger før sliptid.");
    const struct {
        const char* box;
        std::function<void()> change;
    } cases[] = {
        {"SlipTid", [] { person::typeKeys(QStringLiteral("1500")); }},
        {"DBCombo2",
         [] {
             person::key(Qt::Key_Down);
             person::key(Qt::Key_Tab);
         }},
    };
    start();
    QWidget* race = raceWithAnArrival(*this);
    ASSERT_NE(race, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ui->clear();
        person::type(person::find(race, QString::fromUtf8(c.box)), QString());
        ui->setNextAnswer(Answer::Yes);
        c.change();
        EXPECT_EQ(ui->texts().size(), 1) << ui->texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(ui->texts().value(0).startsWith(question)) << ui->texts().value(0).toStdString();
        EXPECT_NE(QApplication::focusWidget(), person::find(race, QString::fromUtf8(c.box))) << "the box was left";
    }
}

// A federation race of this week with a sport-pigeon quota of 2, two lofts with a herd number,
// and three pigeons of the first loft; the race's window on its entries tab, loft 001 shown.
QWidget* federationEntries(RaceWindow& t)
{
    t.smallClub(2);
    t.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, SlipTid, MaxAntSport) "
           "VALUES (20, '91', 'Qvn', 'L', '001', #2026-05-16#, #08:00:00#, 2)");
    for (int n = 1; n <= 3; ++n)
        t.exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) "
                                 "VALUES ('217-26-000%1', 'Jens Hansen', 'A', 'X', %1)")
                   .arg(n));
    for (int n = 1; n <= 2; ++n)
        t.exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) "
                                 "VALUES ('217-26-001%1', 'Karl Jensen', 'A', 'X', 1%1)")
                   .arg(n));
    QWidget* race = t.editRace(0);
    if (!race)
        return nullptr;
    person::showTab(race, QStringLiteral("Anmeldelse af duer"));
    EXPECT_EQ(focusedName(), QStringLiteral("DBCombo1"));
    person::typeKeys(QStringLiteral("001"));
    return race;
}

// README's entries step in a federation race: a pigeon entered by its serial, then the next
// loft's number typed over the loft box and Tab. The sport-pigeon question comes once, after the
// typing (keys typed after the click go into the box, none into a question), and "Ja" or "Nej"
// goes on to the loft typed, "Annuller" stays with the loft shown.
TEST_F(RaceWindow, TheNextLoftTypedOverTheLoftBoxIsShownAfterTheSportQuestion)
{
    const QString question = QString::fromUtf8(
        "Der er kun markeret 0 sportsduer. Det er tilladt at tilmelde 2. Skal alle duer automatisk markeres som sportsduer.");
    const struct {
        Answer answer;
        const char* loftShown;
        const char* sport; // the entered pigeon's Sportsdue afterwards
    } cases[] = {
        {Answer::Yes, "002 - Karl Jensen", "X"},
        {Answer::No, "002 - Karl Jensen", "NULL"},
        {Answer::Cancel, "001 - Jens Hansen", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        start();
        QWidget* race = federationEntries(*this);
        ASSERT_NE(race, nullptr);
        person::type(person::find(race, QStringLiteral("TastLnr")), QStringLiteral("0001"));
        person::key(Qt::Key_Return);
        ASSERT_EQ(ui->texts(), QStringList());

        auto* loftBox = person::find<QComboBox>(race, QStringLiteral("DBCombo1"));
        person::type(loftBox, QStringLiteral("002"));
        EXPECT_EQ(ui->texts(), QStringList()) << "nothing comes between the click and the typing";
        EXPECT_EQ(loftBox->currentText(), QString::fromUtf8("002 - Karl Jensen"));
        ui->setNextAnswer(c.answer);
        person::key(Qt::Key_Tab);
        EXPECT_EQ(ui->texts(), QStringList{question});
        EXPECT_EQ(loftBox->currentText(), QString::fromUtf8(c.loftShown));
        auto* pigeons = person::find<QListWidget>(race, QStringLiteral("DBList1"));
        ASSERT_GT(pigeons->count(), 0);
        EXPECT_EQ(pigeons->item(0)->text(),
                  c.answer == Answer::Cancel ? QStringLiteral("217-26-0002") : QStringLiteral("217-26-0011"));
        dao::Recordset rs = session().Db.openRecordset(QStringLiteral("SELECT Sportsdue FROM Deltagere"),
                                                       dao::RecordsetType::Snapshot);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.value(0).isNull() ? QStringLiteral("NULL") : rs.value(0).rawText(), QString::fromUtf8(c.sport));
        ui->clear();
        if (c.answer == Answer::Cancel)
            ui->setNextAnswer(Answer::No); // the close reviews the loft again
        unloadAllForms();
        RaceWindow::settle();
        appl.reset();
        exec("DELETE FROM Deltagere");
        exec("DELETE FROM Duebestand");
        exec("DELETE FROM Kapflyvninger");
        exec("DELETE FROM Afstandsliste");
        exec("DELETE FROM Stationer");
        exec("DELETE FROM Slag");
    }
}

// Two private races, week 20 and week 21, beside the loft list; the week 20 race's window open
// from the race list, which then stands on that race again. Gives the two races' keys.
std::pair<int, int> twoRacesOneOpen(RaceWindow& t)
{
    t.smallClub(1);
    t.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (20, '81 - Privat', 'Privat')");
    t.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (21, '81 - Privat', 'Privat')");
    const Rows keys = t.rows(QStringLiteral("SELECT RecordCounter FROM Kapflyvninger ORDER BY Uge"));
    session().Kommando = QStringLiteral("Show_SlagList");
    t.registry.runCommand(commands::DoCommand);
    EXPECT_NE(t.editRace(0), nullptr);
    QWidget* list = t.raceList();
    if (list)
        person::clickCell(person::find<QTableView>(list, QStringLiteral("DBGrid")), 0, 1);
    return {keys.value(0).value(0).toInt(), keys.value(1).value(0).toInt()};
}

// "Slet" on the race list deletes the race whose window is open and stands the list on the next
// race, though another list window takes the activation while the race's window closes (the
// window system hands it on as it likes): "Rediger" then opens that next race, not the deleted one.
TEST_F(RaceWindow, TheRaceListStandsOnTheNextRaceAfterADeletion)
{
    start();
    const auto [deleted, next] = twoRacesOneOpen(*this);
    QWidget* list = activeChild();
    ASSERT_TRUE(list && list->objectName() == QStringLiteral("KapflyvningerList"));
    QMdiSubWindow* loftList = nullptr;
    for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
        if (sub->widget()->objectName() == QStringLiteral("SlagList"))
            loftList = sub;
    ASSERT_NE(loftList, nullptr);
    ui->setShowOnScreen([this, loftList](const ScriptedInteraction::Call& call) {
        if (call.text == QString::fromUtf8("Ønsker du at slette posten?"))
            QTimer::singleShot(0, appl.get(), [this, loftList] { appl->mdiArea()->setActiveSubWindow(loftList); });
    });
    ui->setNextAnswer(Answer::Yes);
    person::click(person::find(list, QStringLiteral("cmdDelete")));
    settle();

    EXPECT_EQ(rows(QStringLiteral("SELECT RecordCounter FROM Kapflyvninger")), Rows({{QString::number(next)}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Kodenr FROM Slag")), Rows({{QStringLiteral("1")}})) << "no loft goes";
    ui->clear();
    appl->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    person::click(person::find(list, QStringLiteral("cmdEdit")));
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_NE(shell::findRecordWindow(kinds::KapflyvningerDialog, next), nullptr);
    EXPECT_EQ(shell::findRecordWindow(kinds::KapflyvningerDialog, deleted), nullptr);
}

// A race window whose race is no longer stored lets the person go: "Luk" tells once that the
// edit cannot be stored, naming what was typed, and the window closes, the edit dropped, where it
// used to refuse for ever.
TEST_F(RaceWindow, AWindowWhoseRaceIsGoneCloses)
{
    start();
    smallClub(1);
    exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (20, '81 - Privat', 'Privat')");
    QPointer<QWidget> race = editRace(0);
    ASSERT_FALSE(race.isNull());
    person::showTab(race, QStringLiteral("Diverse"));
    person::type(person::find(race, QStringLiteral("Text6")), QStringLiteral("Sen kurv"));
    exec("DELETE FROM Kapflyvninger");
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    person::click(person::find(race, QStringLiteral("Command1")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.\r\n\r\nDet indtastede er ikke gemt: Kommentarer \"Sen kurv\"")));
    EXPECT_TRUE(race.isNull());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Kapflyvninger")), Rows());
}

} // namespace
} // namespace pv::test
