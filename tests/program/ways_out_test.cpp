// A refusal, then each way out: after a box refused to be left (its message box up while the
// person lets go of the mouse) or a close check refused the close, the window still closes by its
// frame's close box, by "Luk" and at the program's end.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace pv::test {
namespace {

class WaysOut : public WholeProgram {
public:
    WaysOut()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // This week's private race, released at 14:00, opened from the race list by "Rediger".
    QWidget* openRace()
    {
        smallClub(1);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #14:00:00#)");
        appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
        QWidget* list = activeChild();
        if (!list)
            return nullptr;
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        QApplication::processEvents();
        QWidget* race = activeChild();
        EXPECT_NE(race, list);
        return race;
    }

    static QPoint closeBox(QWidget* w) { return person::closeBox(w); }

    // A press on `target` at `at` that a box refuses: its message box is answered, and the
    // release goes elsewhere (to the message box, while it was up).
    void refusedPress(QWidget* target, QPoint at)
    {
        ui->setNextAnswer(Answer::Ok);
        person::bringToFront(target);
        QTest::mouseMove(target, at); // a frame knows its button under the pointer from the move
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(appl.get(), Qt::LeftButton, {}, QPoint(2, appl->height() - 2));
    }


    enum class Way { CloseBox, Luk, ProgramEnd };

    static void clickCloseBox(QWidget* w) { person::clickCloseBox(w); }

    // Takes `way` out of `window`, whose "Luk" is `luk`.
    void leave(QWidget* window, QWidget* luk, Way way)
    {
        switch (way) {
        case Way::CloseBox:
            clickCloseBox(window);
            break;
        case Way::Luk:
            person::click(luk);
            break;
        case Way::ProgramEnd:
            EXPECT_TRUE(appl->close());
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The race window's release time refuses "14" as the way out is clicked; the refusal's box is
    // answered, and the same way out then closes the window.
    void refuseThenLeave(Way way)
    {
        start();
        QPointer<QWidget> race = openRace();
        ASSERT_NE(race, nullptr);
        auto* sliptid = person::find<QLineEdit>(race, QStringLiteral("SlipTid"));
        auto* luk = person::find(race, QStringLiteral("Command1"));
        ASSERT_TRUE(sliptid && luk);
        person::type(sliptid, QStringLiteral("14"));
        if (way == Way::Luk)
            refusedPress(luk, luk->rect().center());
        else
            refusedPress(race->parentWidget(), closeBox(race));
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Indtast sliptid på formen TTMM")});
        EXPECT_EQ(sliptid->text(), QStringLiteral("14:00"));
        ASSERT_FALSE(race.isNull()) << "the refused click closed nothing";
        ui->clear();

        leave(race, luk, way);
        EXPECT_TRUE(race.isNull()) << "the race window closed";
        EXPECT_EQ(ui->texts(), QStringList());
    }
};

TEST_F(WaysOut, TheRaceWindowsCloseBoxAfterARefusedReleaseTime) { refuseThenLeave(Way::CloseBox); }
TEST_F(WaysOut, TheRaceWindowsLukAfterARefusedReleaseTime) { refuseThenLeave(Way::Luk); }
TEST_F(WaysOut, TheProgramsEndAfterARefusedReleaseTime) { refuseThenLeave(Way::ProgramEnd); }

// The program's end with "14" typed over the release time, no click in between: the box's own
// check refuses the end as the close box's click does, and nothing half-typed is stored (no
// conversion error); the next end closes the window without a word.
TEST_F(WaysOut, TheProgramsEndChecksAHalfTypedReleaseTimeFirst)
{
    start();
    QPointer<QWidget> race = openRace();
    ASSERT_NE(race, nullptr);
    auto* sliptid = person::find<QLineEdit>(race, QStringLiteral("SlipTid"));
    ASSERT_NE(sliptid, nullptr);
    person::type(sliptid, QStringLiteral("14"));
    ui->setNextAnswer(Answer::Ok);
    EXPECT_FALSE(appl->close());
    EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Indtast sliptid på formen TTMM")});
    ASSERT_FALSE(race.isNull()) << "the refused end closed nothing";
    EXPECT_EQ(sliptid->text(), QStringLiteral("14:00"));
    EXPECT_EQ(focusedName(), QStringLiteral("SlipTid"));
    ui->clear();

    EXPECT_TRUE(appl->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(race.isNull());
    EXPECT_EQ(ui->texts(), QStringList()) << "nothing asked after the window closed";
    dao::Recordset rs = session().Db.openRecordset(QStringLiteral("SELECT Format(SlipTid, 'hh:nn') FROM Kapflyvninger"),
                                                   dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(0).rawText(), QStringLiteral("14:00"));
}

// The race window opened on a race whose game and prize fields are empty, as a new race's are:
// each of their boxes shows unticked, none the grey third state; a click ticks it, and "Luk"
// stores the ticked box and leaves the untouched ones empty.
TEST_F(WaysOut, EmptyGameAndPrizeFieldsShowUntickedBoxes)
{
    start();
    QWidget* race = openRace();
    ASSERT_NE(race, nullptr);
    for (const char* name : {"KLP", "KLE", "KLZ", "Slagspil", "Check4", "Check5"}) {
        auto* box = person::find<QCheckBox>(race, QString::fromUtf8(name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->checkState(), Qt::Unchecked) << name;
    }
    auto* kontant = person::find<QCheckBox>(race, QStringLiteral("Check4"));
    person::bringToFront(kontant);
    QTest::mouseClick(kontant, Qt::LeftButton, {}, QPoint(kontant->height() / 2, kontant->height() / 2)); // on its square
    EXPECT_EQ(kontant->checkState(), Qt::Checked);
    person::click(person::find(race, QStringLiteral("Command1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dao::Recordset rs = session().Db.openRecordset(
        QString::fromUtf8("SELECT Kontantpræmier, Slagpræmier, Kl_Z FROM Kapflyvninger"), dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_NE(rs.value(0).numberValue(), 0) << "the ticked box is stored";
    EXPECT_TRUE(rs.value(1).isNull()) << "an untouched box leaves its field empty";
    EXPECT_TRUE(rs.value(2).isNull());
}


// The other windows whose checks can refuse: how a person gets the refusal, what it says, and what
// each way out then asks before the window closes (answered as given).
struct Refusal {
    const char* name;
    // Opens the window from the main window and brings about the refusal; returns the window.
    std::function<QWidget*(class RefusalThenWayOut&)> refuse;
    QStringList refused;   // the messages of the refusal
    QStringList askedOnce; // what a way out asks afterwards, answered by `answer`
    Answer answer = Answer::Ok;
    const char* luk; // the window's close button, found from the window's focus
};

class RefusalsClub : public WaysOut {
public:
    using WholeProgram::activeChild;
    using WholeProgram::appl;
    using WholeProgram::ui;
    // Two lofts whose names hold "sen", a federation long race each can fly, a private race of the
    // week with a sport-pigeon quota of 2, and pigeons of the first loft to enter.
    void club()
    {
        smallClub(2);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', 'O', '001', #2026-05-16#, #14:00:00#)");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station) VALUES (21, '91', 'Qvn', 'L', '001')");
        exec("UPDATE Kapflyvninger SET MaxAntSport = 2");
        for (int n = 1; n <= 3; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) "
                                   "VALUES ('217-26-000%1', 'Jens Hansen', 'A', 'X', %1)")
                     .arg(n));
    }

    // The window of a main-window entry: Alt, the menu's letter and the entry's.
    QWidget* fromMenu(char menu, char entry)
    {
        person::menu(appl.get(), menu, entry);
        QApplication::processEvents();
        return activeChild();
    }
};

class RefusalThenWayOut : public RefusalsClub, public ::testing::WithParamInterface<std::tuple<int, WaysOut::Way>> {};

const Refusal kRefusals[] = {
    {"the race window's sport-pigeon check",
     [](RefusalThenWayOut& t) -> QWidget* {
         QWidget* race = t.fromMenu('v', 'k');
         person::click(person::find(race, QStringLiteral("cmdEdit")));
         race = t.activeChild();
         person::showTab(race, QStringLiteral("Anmeldelse af duer"));
         auto* pigeons = person::find<QListWidget>(race, QStringLiteral("DBList1"));
         const QPoint at = pigeons->visualItemRect(pigeons->item(0)).center();
         QTest::mouseClick(pigeons->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(pigeons->viewport(), Qt::LeftButton, {}, at);
         t.ui->setNextAnswer(Answer::Cancel);
         WaysOut::clickCloseBox(race);
         return race;
     },
     {QString::fromUtf8("Der er kun markeret 0 sportsduer. Det er tilladt at tilmelde 2. Skal alle duer automatisk "
                        "markeres som sportsduer.")},
     {QString::fromUtf8("Der er kun markeret 0 sportsduer. Det er tilladt at tilmelde 2. Skal alle duer automatisk "
                        "markeres som sportsduer.")},
     Answer::No, "Command1"},
    {"the stakes window's DM loft box",
     [](RefusalThenWayOut& t) -> QWidget* {
         QWidget* stakes = t.fromMenu('v', 'i');
         person::showTab(stakes, QStringLiteral("DM"));
         person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("sen"));
         t.ui->setNextAnswer(Answer::Ok);
         person::key(Qt::Key_Tab);
         return stakes;
     },
     {QStringLiteral("Slag er ikke defineret.")}, {}, Answer::Ok, "Command1"},
    {"the stakes window's unsaved DM marks",
     [](RefusalThenWayOut& t) -> QWidget* {
         QWidget* stakes = t.fromMenu('v', 'i');
         person::showTab(stakes, QStringLiteral("DM"));
         person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("01"));
         auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(0)"));
         QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(mark->height() / 2, mark->height() / 2)); // on its square
         t.ui->setNextAnswer(Answer::Cancel);
         WaysOut::clickCloseBox(stakes);
         return stakes;
     },
     {QString::fromUtf8("DM-markeringer for slag 01 - Jens Hansen er ikke gemt. Ønsker du at gemme markeringerne?")},
     {QString::fromUtf8("DM-markeringer for slag 01 - Jens Hansen er ikke gemt. Ønsker du at gemme markeringerne?")},
     Answer::No, "Command1"},
    {"the print form's vaccination date",
     [](RefusalThenWayOut& t) -> QWidget* {
         QWidget* form = t.fromMenu('f', 'u');
         person::showTab(form, QStringLiteral("Duebestand"));
         person::click(person::find(form, QStringLiteral("chkVaccSamleBilag")));
         person::type(person::find(form, QStringLiteral("VaccBilagDato")), QStringLiteral("3213"));
         t.ui->setNextAnswer(Answer::Ok);
         person::key(Qt::Key_Tab);
         return form;
     },
     {QString::fromUtf8("Angiv dato i formatet DD-MM-ÅÅ.")}, {}, Answer::Ok, "Command2"},
};

// The refusal is answered; then the way out closes the window, after asking again only what the
// window's close check asks of unsaved work.
TEST_P(RefusalThenWayOut, ClosesTheWindow)
{
    const auto& [index, way] = GetParam();
    const Refusal& c = kRefusals[index];
    SCOPED_TRACE(c.name);
    start();
    club();
    QPointer<QWidget> window = c.refuse(*this);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(ui->texts(), c.refused);
    ASSERT_FALSE(window.isNull()) << "the refusal closed nothing";
    ASSERT_TRUE(window->isVisible());
    // The close button of the page the person is on, once the keyboard is back from the question.
    waitForKeyboard();
    QWidget* page = QApplication::focusWidget();
    while (page && !page->findChild<QWidget*>(QString::fromUtf8(c.luk)))
        page = page->parentWidget();
    QWidget* luk = page ? page->findChild<QWidget*>(QString::fromUtf8(c.luk)) : nullptr;
    ASSERT_NE(luk, nullptr);
    ui->clear();

    for (int i = 0; i < c.askedOnce.size(); ++i)
        ui->setNextAnswer(c.answer);
    leave(window, luk, way);
    EXPECT_TRUE(window.isNull()) << "the window closed";
    EXPECT_EQ(ui->texts(), c.askedOnce);
}

std::string caseName(const ::testing::TestParamInfo<RefusalThenWayOut::ParamType>& info)
{
    static const char* const windows[] = {"RaceSportCheck", "StakesDmLoftBox", "StakesUnsavedDmMarks", "PrintFormDate"};
    static const char* const ways[] = {"CloseBox", "Luk", "ProgramEnd"};
    return std::string(windows[std::get<0>(info.param)]) + "_" + ways[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EachWindowAndWay, RefusalThenWayOut,
                         ::testing::Combine(::testing::Range(0, int(std::size(kRefusals))),
                                            ::testing::Values(WaysOut::Way::CloseBox, WaysOut::Way::Luk,
                                                              WaysOut::Way::ProgramEnd)),
                         caseName);

// ---- The program's end refused by one of several windows ----------------------------------------

// The windows open as the end is asked for, each holding something of the person's: the race
// window a pigeon entered (its sport-pigeon question), the stakes window a DM mark not stored (its
// question), the loft window a postal code typed.
enum class EndWindow { Race, Stakes, Loft };

struct EndCase {
    const char* name;
    QList<EndWindow> windows; // in the order they are opened; the last is active
    EndWindow refuses;        // its question is answered "Annuller", every other one "Nej"
};

const EndCase kEnds[] = {
    {"TwoTheRaceRefuses", {EndWindow::Race, EndWindow::Stakes}, EndWindow::Race},
    {"TwoTheStakesRefuse", {EndWindow::Race, EndWindow::Stakes}, EndWindow::Stakes},
    {"ThreeTheRaceRefuses", {EndWindow::Race, EndWindow::Stakes, EndWindow::Loft}, EndWindow::Race},
    {"ThreeTheStakesRefuse", {EndWindow::Race, EndWindow::Stakes, EndWindow::Loft}, EndWindow::Stakes},
};

class EndRefused : public RefusalsClub, public ::testing::WithParamInterface<int> {};

// Every window is asked before any closes: a refusal leaves each as it was, what was typed in it,
// and the next end asks what is still open and closes them all.
TEST_P(EndRefused, ClosesNoWindow)
{
    const EndCase& c = kEnds[GetParam()];
    const QString sport = QString::fromUtf8("Der er kun markeret 0 sportsduer. Det er tilladt at tilmelde 2. Skal alle duer "
                                            "automatisk markeres som sportsduer.");
    const QString dm = QString::fromUtf8("DM-markeringer for slag 01 - Jens Hansen er ikke gemt. Ønsker du at gemme markeringerne?");
    start();
    club();
    QPointer<QWidget> race, stakes, loft;
    QCheckBox* mark = nullptr;
    QLineEdit* postnr = nullptr;
    for (EndWindow w : c.windows) {
        switch (w) {
        case EndWindow::Race: {
            person::click(person::find(fromMenu('v', 'k'), QStringLiteral("cmdEdit")));
            race = activeChild();
            person::showTab(race, QStringLiteral("Anmeldelse af duer"));
            auto* pigeons = person::find<QListWidget>(race, QStringLiteral("DBList1"));
            const QPoint at = pigeons->visualItemRect(pigeons->item(0)).center();
            QTest::mouseClick(pigeons->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(pigeons->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case EndWindow::Stakes:
            stakes = fromMenu('v', 'i');
            person::showTab(stakes, QStringLiteral("DM"));
            person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("01"));
            mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(0)"));
            QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(mark->height() / 2, mark->height() / 2)); // on its square
            ASSERT_TRUE(mark->isChecked());
            break;
        case EndWindow::Loft:
            person::click(person::find(fromMenu('v', 's'), QStringLiteral("cmdEdit")));
            loft = activeChild();
            ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
            postnr = person::find<QLineEdit>(loft, QStringLiteral("Postnr"));
            person::type(postnr, QStringLiteral("7100"));
            break;
        }
    }
    ASSERT_EQ(ui->texts(), QStringList());
    const QList<QPointer<QWidget>> windows = {race, stakes, loft};
    const int open = int(appl->mdiArea()->subWindowList().size());

    // The record windows are asked first, then the lists (the stakes window among them).
    QStringList asked{sport};
    ui->setNextAnswer(c.refuses == EndWindow::Race ? Answer::Cancel : Answer::No);
    if (c.refuses == EndWindow::Stakes) {
        asked << dm;
        ui->setNextAnswer(Answer::Cancel);
    }
    EXPECT_FALSE(appl->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), asked);
    EXPECT_EQ(int(appl->mdiArea()->subWindowList().size()), open) << "no window closed";
    for (const QPointer<QWidget>& w : windows) {
        if (w) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        }
    }
    ASSERT_FALSE(stakes.isNull() || (postnr && loft.isNull())) << "no window closed";
    EXPECT_TRUE(mark->isChecked()) << "the DM mark stays";
    if (postnr) {
        EXPECT_EQ(postnr->text(), QStringLiteral("7100"));
    }
    ui->clear();

    // The race's answer "Nej" was given for good; the stakes window asks again.
    const QStringList again = c.refuses == EndWindow::Race ? QStringList{sport, dm} : QStringList{dm};
    for (int i = 0; i < again.size(); ++i)
        ui->setNextAnswer(Answer::No);
    EXPECT_TRUE(appl->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), again);
    for (const QPointer<QWidget>& w : windows)
        EXPECT_TRUE(w.isNull());
    if (postnr) {
        EXPECT_EQ(rows("SELECT Postnummer FROM Slag WHERE Kodenr = 1"), Rows{{"7100"}});
    }
}

INSTANTIATE_TEST_SUITE_P(EachRefusal, EndRefused, ::testing::Range(0, int(std::size(kEnds))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kEnds[info.param].name); });

} // namespace
} // namespace pv::test
