// The loft window's pigeon buttons as a person meets them when events wait before their press.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <utility>

namespace pv::test {
namespace {

const QString kVaccinationDateForm =
    QString::fromUtf8("Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc.");

class LoftWindow : public WholeProgram {
protected:
    LoftWindow()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }
};

// "Slet" and "Fortryd" on "Duebestand" let the events waiting before them run first. When one of
// those closes the loft window (a Ctrl+F4 sent as the program sends keys), the button does nothing
// more: no pigeon goes from a closed window, and its closed grid is not touched.
TEST_F(LoftWindow, APigeonButtonDoesNothingOnceTheEventsBeforeItClosedTheWindow)
{
    start();
    smallClub(1);
    for (int n = 1; n <= 3; ++n)
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1)").arg(n));
    const Rows pigeons = rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr");
    ASSERT_EQ(pigeons.size(), 3u);

    for (const char* button : {"SletDue", "btnUndo"}) {
        SCOPED_TRACE(button);
        QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
        ASSERT_FALSE(loft.isNull());
        ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
        person::showTab(loft, QStringLiteral("Duebestand"));
        auto* grid = person::find<QTableView>(loft, QStringLiteral("DBGrid2"));
        ASSERT_NE(grid, nullptr);
        person::clickRowSelector(grid, 1);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && loft->isAncestorOf(focus));
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier));
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier));
        person::click(person::find(loft, QString::fromLatin1(button)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(loft.isNull()) << "the window closed";
        EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr"), pigeons);
        EXPECT_EQ(ui->texts(), QStringList());
    }
}

// "Slet" and "Fortryd" take no focus: a click on them leaves a half-typed ring in "Duebestand"
// unchecked and unsaved, though the loft window's frame takes the keyboard for that click and
// gives it back.
TEST_F(LoftWindow, APigeonButtonIsNoLeaveOfTheGrid)
{
    start();
    smallClub(1);
    for (const char* button : {"SletDue", "btnUndo"}) {
        SCOPED_TRACE(button);
        QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
        ASSERT_FALSE(loft.isNull());
        person::showTab(loft, QStringLiteral("Duebestand"));
        auto* grid = person::find<QTableView>(loft, QStringLiteral("DBGrid2"));
        ASSERT_NE(grid, nullptr);
        person::clickCell(grid, grid->model()->rowCount() - 1, 0);
        typeKeys(QStringLiteral("2172"));
        ui->clear();
        person::click(person::find(loft, QString::fromLatin1(button)));
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand"), Rows());
        person::leave(appl.get(), loft, person::WayOut::CtrlF4);
        ASSERT_TRUE(loft.isNull());
    }
}

// The vaccination date typed in full moves on by itself. An impossible date is refused once for
// each leave of the box, which keeps it: the message box and the keyboard coming back to the loft
// window tell nothing more. A close by the keyboard checks the box first and stays open on its
// refusal; a good date then moves on silently.
TEST_F(LoftWindow, AVaccinationDateIsRefusedOnceForEachLeave)
{
    start();
    smallClub(1);
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* box = person::find<QLineEdit>(loft, QStringLiteral("vacDato"));
    auto* controller = person::find<QLineEdit>(loft, QStringLiteral("vacKontrollant"));
    ASSERT_TRUE(box && controller);
    const auto keyboardIn = [](QWidget* w) {
        return waitForEvent([w] { return QApplication::focusWidget() == w; });
    };

    const auto refusedOnce = [&](const char* how, const std::function<void()>& leave) {
        SCOPED_TRACE(how);
        ui->clear();
        ui->setNextAnswer(Answer::Ok);
        leave();
        // The full date's own Enter comes as a posted key.
        EXPECT_TRUE(waitForEvent([this] { return !ui->texts().isEmpty(); }));
        EXPECT_TRUE(keyboardIn(box)) << "the keyboard is in " << focusedName().toStdString();
        EXPECT_EQ(ui->texts(), QStringList{kVaccinationDateForm});
        EXPECT_EQ(box->text(), QStringLiteral("31-02-26"));
        ASSERT_FALSE(loft.isNull());
    };
    refusedOnce("typed in full", [&] {
        person::click(box);
        person::key(Qt::Key_A, Qt::ControlModifier);
        typeKeys(QStringLiteral("3102")); // the year completes it
    });
    refusedOnce("Tab", [] { person::key(Qt::Key_Tab); });
    refusedOnce("a click", [&] { person::click(controller); });
    refusedOnce("Ctrl+F4", [&] { person::leave(appl.get(), loft, person::WayOut::CtrlF4); });

    ui->clear();
    person::key(Qt::Key_A, Qt::ControlModifier);
    typeKeys(QStringLiteral("0103"));
    EXPECT_TRUE(keyboardIn(controller)) << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("01-03-26"));
    EXPECT_EQ(ui->texts(), QStringList());
}

// Every way a person leaves the vaccination date box, by the desktop's keys and clicks. An
// impossible date (32-05-26, the year completing "3205", whose own Enter is refused first) is
// refused once for each leave, naming the form and Esc; the box keeps it with the keyboard, on its
// tab, and the control the person aimed at does nothing. Esc brings back the date the box held
// before, the keyboard staying there; the same leave then goes through without a word.
struct DateBoxLeave {
    const char* name;
    // Leaves the box as a person does; `refusal` is whether a refusal is awaited.
    std::function<void(QWidget* loft, const std::function<bool()>& refusal)> leave;
};

QPoint middleOnScreen(const QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

QPoint tabOnScreen(QWidget* loft, int tab)
{
    const QTabBar* bar = person::find<QTabWidget>(loft, QStringLiteral("SSTab1"))->tabBar();
    return bar->mapToGlobal(bar->tabRect(tab).center());
}

void pressKeys(std::initializer_list<std::pair<const char*, Qt::Key>> keys)
{
    for (const auto& [key, pressed] : keys)
        ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(key), pressed)) << key << " never came";
}

const DateBoxLeave kDateBoxLeaves[] = {
    {"Tab", [](QWidget*, const auto&) { pressKeys({{"Tab", Qt::Key_Tab}}); }},
    {"ShiftTab", [](QWidget*, const auto&) { pressKeys({{"shift+Tab", Qt::Key_Backtab}}); }},
    {"ClickOnKontrollant",
     [](QWidget* loft, const auto& refusal) {
         (void)clickOnDesktopAndWaitFor(middleOnScreen(person::find(loft, QStringLiteral("vacKontrollant"))), refusal);
     }},
    {"ClickOnAnotherTab", [](QWidget* loft, const auto& refusal) { (void)clickOnDesktopAndWaitFor(tabOnScreen(loft, 0), refusal); }},
    {"CtrlPgDn", [](QWidget*, const auto&) { pressKeys({{"ctrl+Next", Qt::Key_PageDown}}); }},
    // "&Slet ikke vaccinerede": a refused leave presses nothing; a passed one asks its question.
    {"AltS", [](QWidget*, const auto&) { pressKeys({{"alt+s", Qt::Key_S}}); }},
    // A look into the menu "Filer", closed by Esc, leaves the menu bar holding the keyboard.
    {"MenuThenShiftTab",
     [](QWidget*, const auto&) { pressKeys({{"alt+f", Qt::Key_F}, {"Escape", Qt::Key_Escape}, {"shift+Tab", Qt::Key_Backtab}}); }},
    {"CtrlF4", [](QWidget*, const auto&) { pressKeys({{"ctrl+F4", Qt::Key_F4}}); }},
    {"Luk",
     [](QWidget* loft, const auto& refusal) {
         (void)clickOnDesktopAndWaitFor(middleOnScreen(person::find(loft, QStringLiteral("Command1"))), refusal);
     }},
};

class VaccinationDateLeave : public LoftWindow, public ::testing::WithParamInterface<int> {};

TEST_P(VaccinationDateLeave, IsRefusedNamingEscWhichBringsTheLastDateBack)
{
    const DateBoxLeave& way = kDateBoxLeaves[GetParam()];
    start();
    smallClub(1);
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-0001', 'Jens Hansen', 'A', 1)"));
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    auto* tabs = person::find<QTabWidget>(loft, QStringLiteral("SSTab1"));
    ASSERT_TRUE(clickOnDesktopAndWait(tabs->tabBar(), tabs->tabBar()->tabRect(2).center()));
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Vaccination"));
    auto* box = person::find<QLineEdit>(loft, QStringLiteral("vacDato"));
    waitForKeyboard();
    ASSERT_EQ(QApplication::focusWidget(), box) << "the tab's entry put the keyboard in " << focusedName().toStdString();
    ASSERT_EQ(box->selectedText(), QStringLiteral("16-05-26"));

    ui->setNextAnswer(Answer::Ok);
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("3205")));
    ASSERT_TRUE(waitForEvent([this] { return ui->texts().size() == 1; })) << "the completed date's Enter was not refused";
    waitForKeyboard();
    way.leave(loft, [this] { return ui->texts().size() > 1; });
    waitForKeyboard();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_FALSE(loft.isNull()) << "the window closed";
    EXPECT_EQ(ui->texts(), (QStringList{kVaccinationDateForm, kVaccinationDateForm})) << "the refusal told once for each";
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Vaccination"));
    EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(box->selectedText(), QStringLiteral("32-05-26"));

    ui->clear();
    pressKeys({{"Escape", Qt::Key_Escape}});
    EXPECT_EQ(box->text(), QStringLiteral("16-05-26"));
    EXPECT_EQ(QApplication::focusWidget(), box) << "Esc moved the keyboard to " << focusedName().toStdString();
    EXPECT_EQ(ui->texts(), QStringList());

    // Now the leave goes through; "&Slet ikke vaccinerede" asks its question, answered "Nej".
    if (std::string_view(way.name) == "AltS")
        ui->setNextAnswer(Answer::No);
    way.leave(loft, [] { return false; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(loft.isNull() || QApplication::focusWidget() != box) << "the keyboard stayed in the box";
    for (const QString& text : ui->texts())
        EXPECT_NE(text, kVaccinationDateForm);
}

INSTANTIATE_TEST_SUITE_P(EachWay, VaccinationDateLeave, ::testing::Range(0, int(std::size(kDateBoxLeaves))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kDateBoxLeaves[info.param].name); });

// Each entry into a check tab puts the keyboard in its date box, its text selected, so the date
// typed next replaces it: a click on the tab, and Ctrl+PgDn and Ctrl+PgUp from the other check tab's
// grid.
TEST_F(LoftWindow, EachEntryIntoACheckTabPutsTheKeyboardInItsDateBox)
{
    start();
    smallClub(1);
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-0001', 'Jens Hansen', 'A', 1)"));
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('218-26-0001', 'Jens Hansen', 'A', 2)"));
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    auto* tabs = person::find<QTabWidget>(loft, QStringLiteral("SSTab1"));
    auto* vaccination = person::find<QLineEdit>(loft, QStringLiteral("vacDato"));
    auto* ownership = person::find<QLineEdit>(loft, QStringLiteral("ejerDato"));
    const auto entered = [&](QLineEdit* box, const char* how) {
        SCOPED_TRACE(how);
        waitForKeyboard();
        EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard is in " << focusedName().toStdString();
        EXPECT_EQ(box->selectedText(), box->text());
    };
    ASSERT_TRUE(clickOnDesktopAndWait(tabs->tabBar(), tabs->tabBar()->tabRect(2).center()));
    entered(vaccination, "a click on \"Vaccination\"");
    person::clickCell(person::find<QTableView>(loft, QStringLiteral("dbgVac")), 0, 1);
    pressKeys({{"ctrl+Next", Qt::Key_PageDown}});
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Fremmede duer"));
    entered(ownership, "Ctrl+PgDn to \"Fremmede duer\"");
    person::clickCell(person::find<QTableView>(loft, QStringLiteral("dbgEjer")), 0, 1);
    pressKeys({{"ctrl+Prior", Qt::Key_PageUp}});
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Vaccination"));
    entered(vaccination, "Ctrl+PgUp back to \"Vaccination\"");
    pressKeys({{"1", Qt::Key_1}});
    EXPECT_EQ(vaccination->text(), QStringLiteral("1"));
    pressKeys({{"Escape", Qt::Key_Escape}});
    EXPECT_EQ(vaccination->text(), QStringLiteral("16-05-26"));
}

// A ring too short in the pigeon grid or the vaccination grid is refused as a click on another tab
// leaves it, told once; the tab stays, with the keyboard in the refused cell.
TEST_F(LoftWindow, ATabClickFromARefusedCellIsRefusedOnce)
{
    start();
    smallClub(1);
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-0001', 'Jens Hansen', 'A', 1)"));
    for (const auto& [tab, gridName] : {std::pair{"Duebestand", "DBGrid2"}, std::pair{"Vaccination", "dbgVac"}}) {
        SCOPED_TRACE(tab);
        QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
        ASSERT_FALSE(loft.isNull());
        person::showTab(loft, QString::fromUtf8(tab));
        auto* tabs = person::find<QTabWidget>(loft, QStringLiteral("SSTab1"));
        auto* grid = person::find<QTableView>(loft, QString::fromUtf8(gridName));
        ASSERT_TRUE(tabs && grid);
        const int shown = tabs->currentIndex();
        person::clickCell(grid, 0, 0);
        typeKeys(QStringLiteral("12"));
        ui->clear();
        ui->setNextAnswer(Answer::Ok);
        ASSERT_TRUE(clickOnDesktopAndWaitFor(tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(0).center()),
                                             [this] { return !ui->texts().isEmpty(); }))
            << "the click brought no refusal; the tab shown is " << tabs->currentIndex();
        waitForKeyboard();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Indtast ni-cifret ringnummer.")});
        EXPECT_EQ(tabs->currentIndex(), shown) << "the refused cell's tab stays";
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the keyboard is in " << focusedName().toStdString();
        EXPECT_EQ(editor->text(), QStringLiteral("12"));
        ui->clear();
        person::key(Qt::Key_Escape);
        person::key(Qt::Key_Escape);
        person::leave(appl.get(), loft, person::WayOut::CtrlF4);
        EXPECT_TRUE(loft.isNull());
        EXPECT_EQ(ui->texts(), QStringList());
    }
}

// A loft made here gets a new name and a new number by its boxes; its number then goes to the
// next loft "Ny" makes, with its old name. Ctrl+Z in the name box takes back only the typing since
// the name was stored, as in the number box: it never brings back the old name, now the new
// loft's, which every way out would then try to store and be refused with the engine's duplicate
// message, nothing left to undo.
TEST_F(LoftWindow, CtrlZInTheNameBoxStopsAtTheStoredName)
{
    start();
    smallClub(1);
    person::menu(appl.get(), 'v', 's');
    QApplication::processEvents();
    QPointer<QWidget> list = activeChild();
    ASSERT_FALSE(list.isNull());
    person::click(person::find(list, QStringLiteral("cmdNew")));
    QPointer<QWidget> loft = activeChild();
    ASSERT_TRUE(loft && loft != list);
    ASSERT_EQ(loft->windowTitle(), QStringLiteral("Slag 2 (Slag 2)"));
    auto* name = person::find<QLineEdit>(loft, QStringLiteral("Navn"));
    auto* number = person::find<QLineEdit>(loft, QStringLiteral("Kodenr"));
    person::type(name, QStringLiteral("Nordlys"));
    person::key(Qt::Key_Tab);
    person::type(number, QStringLiteral("12"));
    person::key(Qt::Key_Tab);
    ASSERT_EQ(loft->windowTitle(), QStringLiteral("Slag 12 (Nordlys)"));

    person::click(person::find(list, QStringLiteral("cmdNew")));
    QPointer<QWidget> next = activeChild();
    ASSERT_TRUE(next && next != loft && next != list);
    EXPECT_EQ(next->windowTitle(), QStringLiteral("Slag 2 (Slag 2)"));
    person::leave(appl.get(), next, person::WayOut::CtrlF4);
    ASSERT_TRUE(next.isNull());

    person::click(name);
    for (int press = 0; press < 5; ++press)
        person::key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Nordlys"));
    ui->clear();
    person::leave(appl.get(), loft, person::WayOut::CtrlF4);
    EXPECT_TRUE(loft.isNull()) << "the window stays";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Kodenr, Navn FROM Slag ORDER BY Kodenr"),
              (Rows{{"1", "Jens Hansen"}, {"2", "Slag 2"}, {"12", "Nordlys"}}));
}

// A paste longer than a box's or a cell's field is cut to what the field holds, so the window's
// Luk stores it and closes without the engine's "Feltet er for lille" naming no box; a ring typed
// in the vaccination grid passes the pigeon list's nine-digit rule.
TEST_F(LoftWindow, ABoxOrCellTakesNoMoreThanItsFieldHolds)
{
    start();
    smallClub(1);
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-0001', 'Jens Hansen', 'A', 1)"));
    const dao::TableDef slag = session().Db.tableDef(QStringLiteral("Slag"));
    const QString pasted(330, QLatin1Char('x'));
    QGuiApplication::clipboard()->setText(pasted);
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    const struct {
        const char* box;
        const char* field;
    } boxes[] = {{"Adresse", "Adreese"}, {"Postnr", "Postnummer"}, {"By", "By"},
                 {"Telefon", "Telefon"}, {"Fax", "Fax"},         {"Email", "Email"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        auto* box = person::find<QLineEdit>(loft, QString::fromUtf8(b.box));
        ASSERT_NE(box, nullptr);
        const int size = slag.field(QString::fromUtf8(b.field)).size();
        ASSERT_GT(size, 0);
        ASSERT_LT(size, pasted.size());
        person::click(box);
        person::key(Qt::Key_A, Qt::ControlModifier);
        person::key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), pasted.left(size));
    }

    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* grid = person::find<QTableView>(loft, QStringLiteral("dbgVac"));
    ASSERT_NE(grid, nullptr);
    const int kontrollant = 3, ring = 0;
    person::clickCell(grid, 0, kontrollant);
    typeKeys(QStringLiteral("y"));
    person::key(Qt::Key_V, Qt::ControlModifier);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell's editor has the keyboard";
    EXPECT_EQ(editor->text(), QStringLiteral("y") + pasted.left(24));
    person::key(Qt::Key_Escape);
    person::key(Qt::Key_Escape);

    // "12" in "Ringnummer" is no ring: refused as in the pigeon list, the cell keeps it.
    person::clickCell(grid, 0, ring);
    typeKeys(QStringLiteral("12"));
    ui->setNextAnswer(Answer::Ok);
    person::key(Qt::Key_Tab);
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Indtast ni-cifret ringnummer.")});
    ui->clear();
    person::key(Qt::Key_Escape);
    person::key(Qt::Key_Escape);

    // "Slet ikke vaccinerede", answered No: the keyboard is back in the grid, not on the button.
    ui->setNextAnswer(Answer::No);
    person::click(person::find(loft, QStringLiteral("cmdSletEjVacc")));
    EXPECT_EQ(ui->texts().size(), 1);
    EXPECT_TRUE(waitForEvent([] { return focusedName() == QStringLiteral("dbgVac"); })) << "the keyboard is on " << focusedName().toStdString();
    ui->clear();

    person::click(person::find(loft, QStringLiteral("Command1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_TRUE(loft.isNull()) << "Luk closes";
    EXPECT_EQ(rows("SELECT Len(Adreese), Len(Email) FROM Slag"),
              (Rows{{QString::number(slag.field(QStringLiteral("Adreese")).size()), QString::number(slag.field(QStringLiteral("Email")).size())}}));
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand"), Rows{{"217-26-0001"}});
}

} // namespace
} // namespace pv::test

