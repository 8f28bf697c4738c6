// The record a person left current stays the one the keys, buttons and commands meet after the
// window is read again: another writer moved it (a row above it went, or came) and they meet it
// where it now stands; another writer deleted it and the first of them tells "Posten er slettet."
// once and acts on nothing, no neighbour in its place. Keys and clicks come through the X server.
#include "printing/ui/Udskrivbox.h"
#include "tests/program_place/place_fixture.h"

#include <QPushButton>
#include <QTimer>

namespace pv::test {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

// What happens while the window lies behind: another writer deletes the record left current, or one
// above it, so that it moves up a row; or the program itself deletes it on its own connection (as
// another of its windows does), which also reads the row again for any value asked of it after; or
// another writer deletes it and puts another record under its row id, which SQLite gives again.
enum class Meanwhile { Deleted, MovedUp, DeletedByTheProgram, Replaced };

std::string nameOf(Meanwhile m)
{
    switch (m) {
    case Meanwhile::Deleted: return "Deleted";
    case Meanwhile::MovedUp: return "MovedUp";
    case Meanwhile::DeletedByTheProgram: return "DeletedByTheProgram";
    case Meanwhile::Replaced: return "Replaced";
    }
    return {};
}

bool deleted(Meanwhile m) { return m != Meanwhile::MovedUp; }

class LeftCurrent : public KeptPlace {
protected:
    // Behind the race list (Ctrl+K), the record of `c` left current on `grid`'s last row deleted or
    // moved by another writer, and back by Ctrl+F6: the record's texts.
    QStringList awayAndBack(forms::DataGrid* grid, const GridCase& c, Meanwhile meanwhile)
    {
        const QStringList current = record(grid, grid->row(), c.shows);
        raceListInFront();
        if (meanwhile == Meanwhile::DeletedByTheProgram) {
            exec(deleteOf(c, current));
        } else {
            EXPECT_NO_FATAL_FAILURE(deletedByAnotherWriter(
                c, meanwhile == Meanwhile::MovedUp ? record(grid, grid->row() - 1, c.shows) : current, meanwhile == Meanwhile::Replaced));
        }
        if (deleted(meanwhile))
            ui->setNextAnswer(Answer::Ok);
        EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
        settle();
        EXPECT_EQ(activeChild(), race) << "Ctrl+F6 did not bring the race window back";
        return current;
    }

    // The delete of the record of `c`'s grid that shows `texts`.
    static QString deleteOf(const GridCase& c, const QStringList& texts)
    {
        QString sql = QString::fromUtf8(c.deleted);
        for (const QString& text : texts)
            sql = sql.arg(text);
        return sql;
    }
};

// ---- A key in each of the race window's grids -------------------------------------------------

class KeysAfterARead : public LeftCurrent, public ::testing::WithParamInterface<std::tuple<GridCase, Meanwhile>> {};

// The cursor left on the grid's last row; after the re-read the keys typed go to that record, or,
// where it went, are told once and stored nowhere.
TEST_P(KeysAfterARead, GoToTheRecordLeftOrAreToldOnce)
{
    const auto& [c, meanwhile] = GetParam();
    forms::DataGrid* grid = gridAtItsEnd(c);
    ASSERT_NE(grid, nullptr);
    const QStringList current = awayAndBack(grid, c, meanwhile);
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(c.keys)));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    if (deleted(meanwhile)) {
        EXPECT_EQ(ui->texts(), QStringList{kGone});
        EXPECT_EQ(rows(QString::fromUtf8(c.landed)), Rows());
    } else {
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(rows(QString::fromUtf8(c.landed)), Rows{current});
    }
}

std::string keysCaseName(const ::testing::TestParamInfo<std::tuple<GridCase, Meanwhile>>& info)
{
    return std::string(std::get<0>(info.param).name) + nameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(RaceGrids, KeysAfterARead,
                         ::testing::Combine(::testing::ValuesIn(kGrids), ::testing::Values(Meanwhile::Deleted, Meanwhile::MovedUp)),
                         keysCaseName);

// The record replaced under its row id: the grids whose table gives ids again.
INSTANTIATE_TEST_SUITE_P(RaceGridsReplaced, KeysAfterARead,
                         ::testing::Combine(::testing::Values(kGrids[0], kGrids[2], kGrids[3]),
                                            ::testing::Values(Meanwhile::Replaced)),
                         keysCaseName);

// The program's own deletes are written in its dialect: the grids whose delete reads the same there.
INSTANTIATE_TEST_SUITE_P(RaceGridsByTheProgram, KeysAfterARead,
                         ::testing::Combine(::testing::Values(kGrids[0], kGrids[2], kGrids[3]),
                                            ::testing::Values(Meanwhile::DeletedByTheProgram)),
                         keysCaseName);

// A value typed into a prize line's open cell ("Antal"); another program takes the keyboard,
// another writer deletes the line, and a click on the race window's title gives the keyboard back
// to the cell, still open: Up tells the line gone once, naming the value lost, stored nowhere.
TEST_F(LeftCurrent, AValueInAnOpenCellOfAGoneRecordIsNamedLost)
{
    const GridCase& prizes = kGrids[3];
    forms::DataGrid* grid = gridAtItsEnd(prizes);
    ASSERT_NE(grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    ASSERT_TRUE(grid->editActive());
    auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QPoint title = frame->mapToGlobal(QPoint(frame->width() / 2, frame->widget()->y() / 2));
    const QRect screen = frame->screen()->geometry();
    {
        OtherProgram other(QPoint(screen.left() + 50, title.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
        ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(prizes, record(grid, grid->row(), prizes.shows)));
        ASSERT_TRUE(clickOnDesktop(title));
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
    }
    settle();
    ASSERT_TRUE(grid->editActive()) << "the return closed the open cell";
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    ASSERT_NO_FATAL_FAILURE(expectGoneToldNaming(ui->texts(), QStringLiteral("7")));
    EXPECT_EQ(rows(QString::fromUtf8(prizes.landed)), Rows());
}

class GoneInFront : public LeftCurrent, public ::testing::WithParamInterface<Meanwhile> {};

// The window in front: another writer deletes the entry left current (or puts another entry under
// its row id); a click into its "Sek. A", a digit and Up tell it once, in one box, and store
// nothing.
TEST_P(GoneInFront, AGoneEntryIsToldOnceWhateverKeysFollow)
{
    const GridCase& entries = kGrids[0];
    forms::DataGrid* grid = gridAtItsEnd(entries);
    ASSERT_NE(grid, nullptr);
    const int column = grid->col();
    ASSERT_NO_FATAL_FAILURE(
        deletedByAnotherWriter(entries, record(grid, grid->row(), entries.shows), GetParam() == Meanwhile::Replaced));
    ui->setNextAnswer(Answer::Ok);
    const QRect cell = grid->visualRect(grid->model()->index(grid->row(), column));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("1")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    ASSERT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Deltagere WHERE Forening = '1'"), Rows());
}

INSTANTIATE_TEST_SUITE_P(DeletedOrReplaced, GoneInFront, ::testing::Values(Meanwhile::Deleted, Meanwhile::Replaced),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) { return nameOf(info.param); });

// ---- "Slet" on the entries and the clocks ----------------------------------------------------------

struct DeleteCase {
    const GridCase* grid;
    const char* button; // empty: the Delete key after Ctrl+F6
    const char* count;  // the records of the grid's table
    Meanwhile meanwhile;
};

const DeleteCase kDeletes[] = {
    {&kGrids[0], "cmdSletAnmeldelse", "SELECT Count(*) FROM Deltagere", Meanwhile::Deleted},
    {&kGrids[0], "cmdSletAnmeldelse", "SELECT Count(*) FROM Deltagere", Meanwhile::MovedUp},
    {&kGrids[0], "", "SELECT Count(*) FROM Deltagere", Meanwhile::Deleted},
    {&kGrids[0], "", "SELECT Count(*) FROM Deltagere", Meanwhile::DeletedByTheProgram},
    {&kGrids[0], "cmdSletAnmeldelse", "SELECT Count(*) FROM Deltagere", Meanwhile::Replaced},
    {&kGrids[0], "", "SELECT Count(*) FROM Deltagere", Meanwhile::Replaced},
    {&kGrids[1], "cmdSletUr", "SELECT Count(*) FROM Uroplysninger", Meanwhile::Deleted},
    {&kGrids[1], "cmdSletUr", "SELECT Count(*) FROM Uroplysninger", Meanwhile::MovedUp},
};

class DeleteAfterARead : public LeftCurrent, public ::testing::WithParamInterface<DeleteCase> {};

// The last entry (clock) current; behind the race list another writer (or the program itself)
// deletes it, or one above it; "Slet" on the window behind (or Delete after Ctrl+F6) deletes the
// record left current or, where it went, tells so once and deletes nothing.
TEST_P(DeleteAfterARead, DeletesTheRecordLeftOrNothing)
{
    const DeleteCase& d = GetParam();
    const GridCase& c = *d.grid;
    forms::DataGrid* grid = gridAtItsEnd(c);
    ASSERT_NE(grid, nullptr);
    const QStringList current = record(grid, grid->row(), c.shows);
    const int before = rows(QString::fromUtf8(d.count)).value(0).value(0).toInt();
    if (QString::fromUtf8(d.button).isEmpty()) {
        awayAndBack(grid, c, d.meanwhile);
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Delete"), Qt::Key_Delete));
    } else {
        raceListInFront();
        ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(
            c, d.meanwhile == Meanwhile::MovedUp ? record(grid, grid->row() - 1, c.shows) : current, d.meanwhile == Meanwhile::Replaced));
        if (deleted(d.meanwhile))
            ui->setNextAnswer(Answer::Ok);
        QWidget* button = person::find(race, QString::fromUtf8(d.button));
        ASSERT_TRUE(clickOnDesktopAndWait(button, button->rect().center())) << "the click never came";
    }
    settle();
    // Another writer's delete, and the program's when the record was still there; a replaced
    // record stays, as the one put in its place is not the one left current.
    const int gone = d.meanwhile == Meanwhile::Replaced ? 0 : deleted(d.meanwhile) ? 1 : 2;
    EXPECT_EQ(rows(QString::fromUtf8(d.count)), Rows{{QString::number(before - gone)}});
    if (deleted(d.meanwhile)) {
        EXPECT_EQ(ui->texts(), QStringList{kGone});
    } else {
        EXPECT_EQ(ui->texts(), QStringList());
        for (int r = 0; r < grid->recordsetModel()->storedRows(); ++r)
            EXPECT_NE(record(grid, r, c.shows), current) << "the record left current was not deleted";
    }
}

INSTANTIATE_TEST_SUITE_P(EntriesAndClocks, DeleteAfterARead, ::testing::ValuesIn(kDeletes),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) {
                             const std::string how = *info.param.button ? "Slet" : "DeleteKey";
                             return std::string(info.param.grid->name) + how + nameOf(info.param.meanwhile);
                         });

// ---- A typing aid's move past a gone entry ---------------------------------------------------------

class AidPastAGoneEntry : public LeftCurrent, public ::testing::WithParamInterface<lists::Changer> {};

// "Sek. A" open to the class game, the third entry's cell current; the window in front, the entry
// below it is deleted (by another writer, or by the program on its own connection): a class typed
// there is stored in the entry current and tells nothing, and the cell's move on goes past the gone
// entry to the one now below.
TEST_P(AidPastAGoneEntry, StoresTheClassAndMovesOn)
{
    club();
    exec("UPDATE Indskud SET A_Klasse1 = 5");
    forms::DataGrid* grid = openRaceOn(kGrids[0]);
    ASSERT_NE(grid, nullptr);
    int sekA = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).caption == QStringLiteral("Sek. A"))
            sekA = c;
    ASSERT_GE(sekA, 0);
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), grid->visualRect(grid->model()->index(2, sekA)).center()));
    settle();
    if (grid->editActive()) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    }
    ASSERT_EQ(grid->row(), 2);
    ASSERT_EQ(grid->col(), sekA);
    ASSERT_NO_FATAL_FAILURE(lists::change(GetParam(), QStringLiteral("DELETE FROM Deltagere WHERE [Ring nummer] = '217-26-0004'"),
                                          folder.filePath(QStringLiteral("data.mdb"))));
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("1")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Deltagere WHERE [Sektion A] = 1"), Rows{{"217-26-0003"}});
    EXPECT_EQ(shown(grid, grid->row(), 0), QStringLiteral("217-26-0005"));
}

INSTANTIATE_TEST_SUITE_P(Changer, AidPastAGoneEntry, ::testing::Values(lists::Changer::AnotherWriter, lists::Changer::TheProgram),
                         [](const ::testing::TestParamInfo<lists::Changer>& info) {
                             return info.param == lists::Changer::TheProgram ? "TheProgram" : "AnotherWriter";
                         });

// ---- The season's windows -------------------------------------------------------------------------

class ChampionshipInFront : public SeasonWindows {};

// The championship window in front, its last enrolled race (week 29) current; another writer takes
// the race out of the championship, the race itself staying: Delete tells once that it went, takes
// out no other race, and no row is current.
TEST_F(ChampionshipInFront, DeleteOnAnEnrolmentGoneTellsItOnce)
{
    forms::DataGrid* grid = enrolledRacesAtTheEnd();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(shown(grid, grid->row(), 0), QStringLiteral("29"));
    anotherWriter("DELETE FROM Mesterskabsdeltagere WHERE Recordcounter IN (SELECT RecordCounter FROM Kapflyvninger "
                  "WHERE Uge = 29)");
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Delete"), Qt::Key_Delete));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT Count(*) FROM Mesterskabsdeltagere"), Rows{{"19"}});
    EXPECT_EQ(grid->row(), -1);
}

class SeasonLeftCurrent : public SeasonWindows, public ::testing::WithParamInterface<Meanwhile> {
protected:
    void changeRows(const QString& sql) { lists::change(lists::Changer::AnotherWriter, sql, folder.filePath(QStringLiteral("data.mdb"))); }
};

// The championship's last enrolled race (week 29) current; behind the race list another writer
// takes it (or week 28) out of the championship; "Slet" on the window behind takes week 29 out, or
// tells that it went and takes out no other.
TEST_P(SeasonLeftCurrent, TheChampionshipsSletMeetsTheRaceLeftCurrent)
{
    forms::DataGrid* grid = enrolledRacesAtTheEnd();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(shown(grid, grid->row(), 0), QStringLiteral("29"));
    raceListInFront();
    changeRows(QStringLiteral("DELETE FROM Mesterskabsdeltagere WHERE Recordcounter IN (SELECT RecordCounter FROM "
                              "Kapflyvninger WHERE Uge = %1)")
                   .arg(GetParam() == Meanwhile::Deleted ? 29 : 28));
    if (GetParam() == Meanwhile::Deleted)
        ui->setNextAnswer(Answer::Ok);
    QWidget* slet = person::find(championship, QStringLiteral("cmdSlet"));
    ASSERT_TRUE(clickOnDesktopAndWait(slet, slet->rect().center())) << "the click never came";
    settle();
    const Rows out = rows("SELECT Uge FROM Kapflyvninger WHERE RecordCounter NOT IN (SELECT Recordcounter FROM "
                          "Mesterskabsdeltagere) ORDER BY Uge");
    if (GetParam() == Meanwhile::Deleted) {
        EXPECT_EQ(ui->texts(), QStringList{kGone});
        EXPECT_EQ(out, Rows{{"29"}});
    } else {
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(out, (Rows{{"28"}, {"29"}}));
    }
}

// The keyboard on a "DM" mark; behind the race list another writer adds a race above it (or
// deletes its race); Space after Ctrl+F6 ticks the race the keyboard was left on, or tells that it
// went and ticks none.
TEST_P(SeasonLeftCurrent, TheDmSpaceTicksTheRaceLeftCurrent)
{
    nationalRaces();
    QWidget* stakes = dmChoiceScrolledDown();
    ASSERT_NE(stakes, nullptr);
    const int row = 4;
    auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(row));
    // The keyboard to the mark by two clicks: ticked, and unticked again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
        settle();
    }
    ASSERT_TRUE(mark->hasFocus());
    ASSERT_FALSE(mark->isChecked());
    const QString aimed = person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(row))->text();
    const QString above = person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(row - 1))->text();
    raceListInFront();
    if (GetParam() == Meanwhile::Deleted)
        changeRows(QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = %1").arg(aimed));
    else
        changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '90', 'Qvn', '001')").arg(above));
    if (GetParam() == Meanwhile::Deleted)
        ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    settle();
    ASSERT_EQ(activeChild(), stakes) << "Ctrl+F6 did not bring the stakes window back";
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("space"), Qt::Key_Space));
    settle();
    const QStringList ticked = tickedWeeks(stakes);
    if (GetParam() == Meanwhile::Deleted) {
        EXPECT_EQ(ui->texts(), QStringList{kGone});
        EXPECT_EQ(ticked, QStringList());
    } else {
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(ticked, QStringList{aimed});
    }
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

// The keyboard left on a "DM" mark by a click, then the rows scrolled by the scroll bar's arrow,
// so that mark shows another race; behind the race list another writer adds a race above. Space
// after Ctrl+F6 ticks the race the mark showed as the window was left, not the one clicked.
TEST_F(SeasonWindows, TheDmSpaceTicksTheRaceTheMarkShowedAfterAScroll)
{
    nationalRaces();
    QWidget* stakes = dmChoiceScrolledDown();
    ASSERT_NE(stakes, nullptr);
    auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(4)"));
    auto* week = person::find<QLabel>(stakes, QStringLiteral("DMuge(4)"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
        settle();
    }
    ASSERT_TRUE(mark->hasFocus());
    const QString clicked = week->text();
    auto* scroll = person::find<QScrollBar>(stakes, QStringLiteral("vscrlDM"));
    const int from = scroll->value();
    ASSERT_TRUE(clickOnDesktopAndWait(scroll, QPoint(scroll->width() / 2, 4))) << "the click never came";
    settle();
    ASSERT_EQ(scroll->value(), from - 1) << "the arrow did not scroll the rows";
    ASSERT_TRUE(mark->hasFocus()) << "the keyboard left the mark";
    const QString shown = week->text();
    ASSERT_NE(shown, clicked);
    raceListInFront();
    ASSERT_NO_FATAL_FAILURE(anotherWriter(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (5, '90', 'Qvn', '001')")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    settle();
    ASSERT_EQ(activeChild(), stakes) << "Ctrl+F6 did not bring the stakes window back";
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("space"), Qt::Key_Space));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(tickedWeeks(stakes), QStringList{shown});
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

// A list of "DM" races too short to scroll, the keyboard on its last tick, the choice being edited
// ("Gem" enabled); behind the race list another writer deletes that race, and its tick hides as
// Ctrl+F6 reads the races again, or adds a race above it, which moves it a row down: the keyboard
// stays on the page ("Gem" never gets it), where Space tells once that the race went, ticking and
// storing nothing, or ticks the race it was left on.
struct ShortDmList {
    const char* name;
    int races;
    Meanwhile meanwhile;
};

const ShortDmList kShortDmLists[] = {
    {"ItsLastRaceDeleted", 5, Meanwhile::Deleted},
    {"ItsOnlyRaceDeleted", 1, Meanwhile::Deleted},
    {"ARaceAddedAbove", 5, Meanwhile::MovedUp},
};

class ShortDmListRead : public SeasonWindows, public ::testing::WithParamInterface<ShortDmList> {};

TEST_P(ShortDmListRead, SpaceAfterCtrlF6MeetsTheRaceLeftOrIsTold)
{
    start();
    smallClub(1);
    const ShortDmList& c = GetParam();
    const bool deleted = c.meanwhile == Meanwhile::Deleted;
    for (int week = 10; week < 10 + c.races; ++week)
        exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '88', 'Qvn', '001')").arg(week));
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QWidget* stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    person::showTab(stakes, QStringLiteral("DM"));
    person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("J")); // "01 - Jens Hansen"
    settle();
    auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(c.races - 1));
    // The keyboard to the mark by two clicks: ticked, and unticked again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
        settle();
    }
    ASSERT_TRUE(mark->hasFocus());
    ASSERT_TRUE(person::find(stakes, QStringLiteral("cmdDMgem"))->isEnabled());
    const QString left = QString::number(10 + c.races - 1);
    raceListInFront();
    ASSERT_NO_FATAL_FAILURE(anotherWriter(
        deleted ? QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = %1").arg(left)
                : QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (10, '87', 'Qvn', '001')")));
    if (deleted)
        ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    settle();
    ASSERT_EQ(activeChild(), stakes) << "Ctrl+F6 did not bring the stakes window back";
    if (deleted) {
        ASSERT_FALSE(mark->isVisible()) << "the gone race's tick still shows";
    }
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(keyboard), nullptr) << "the keyboard went to " << keyboard->objectName().toStdString();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("space"), Qt::Key_Space));
    settle();
    const QStringList ticked = tickedWeeks(stakes);
    EXPECT_EQ(ui->texts(), deleted ? QStringList{kGone} : QStringList());
    EXPECT_EQ(ticked, deleted ? QStringList() : QStringList{left});
    EXPECT_EQ(rows("SELECT Count(*) FROM DMKapflyvningerSlag"), Rows{{"0"}});
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

INSTANTIATE_TEST_SUITE_P(ShortLists, ShortDmListRead, ::testing::ValuesIn(kShortDmLists),
                         [](const ::testing::TestParamInfo<ShortDmList>& info) { return std::string(info.param.name); });

// The keyboard on a "DM" mark of the window in front, read nothing again; another writer deletes
// its race: Space asks the file, tells once that it went, ticks nothing, and the race leaves the page.
TEST_F(SeasonWindows, TheDmSpaceOnARaceGoneUnreadIsTold)
{
    nationalRaces();
    QWidget* stakes = dmChoiceScrolledDown();
    ASSERT_NE(stakes, nullptr);
    auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(4)"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
        settle();
    }
    ASSERT_TRUE(mark->hasFocus());
    const QString aimed = person::find<QLabel>(stakes, QStringLiteral("DMuge(4)"))->text();
    ASSERT_NO_FATAL_FAILURE(anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = %1").arg(aimed)));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("space"), Qt::Key_Space));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    QStringList weeks;
    for (int r = 0; r < 9; ++r) {
        EXPECT_FALSE(person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(r))->isChecked()) << "tick " << r;
        weeks << person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(r))->text();
    }
    EXPECT_FALSE(weeks.contains(aimed)) << "the race gone still shows: " << weeks.join(u' ').toStdString();
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

// "Mestersk.res." of the print form with the third championship chosen; behind the race list another
// writer deletes it (or adds one that sorts above it); "Udskriv" prints the championship chosen, or
// tells that it went and prints none.
TEST_P(SeasonLeftCurrent, ThePrintFormPrintsTheChampionshipChosen)
{
    start();
    smallClub(1);
    for (const char* code : {"M1", "M2", "M3"})
        exec(QStringLiteral("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('%1', 'Mesterskab %1', 'Point')")
                 .arg(QLatin1String(code)));
    person::menu(appl.get(), 'f', 'u');
    QApplication::processEvents();
    QWidget* form = activeChild();
    ASSERT_TRUE(form && form->objectName() == QStringLiteral("Udskrift"));
    person::showTab(form, QStringLiteral("Mesterskaber/Statistik"));
    person::showTab(form, QStringLiteral("Mestersk.res."));
    auto* grid = person::find<forms::DataGrid>(form, QStringLiteral("dbgMesterskaber"));
    ASSERT_EQ(shown(grid, 2, 0), QStringLiteral("M3"));
    person::clickCell(grid, 2, 0);
    settle();
    raceListInFront();
    if (GetParam() == Meanwhile::Deleted)
        changeRows(QStringLiteral("DELETE FROM Mesterskaber WHERE Kode = 'M3'"));
    else
        changeRows(QStringLiteral("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('M0', 'Mesterskab M0', 'Point')"));
    if (GetParam() == Meanwhile::Deleted)
        ui->setNextAnswer(Answer::Ok);
    // A print box that comes up is noted and closed from inside its own loop.
    bool boxCame = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxCame] {
        if (auto* box = qobject_cast<printing::Udskrivbox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            boxCame = true;
            box->close();
        }
    });
    closer.start(5);
    QWidget* print = person::find(form, QStringLiteral("btnPrintMesterskab"));
    ASSERT_TRUE(clickOnDesktopAndWait(print, print->rect().center())) << "the click never came";
    settle();
    closer.stop();
    if (GetParam() == Meanwhile::Deleted) {
        EXPECT_EQ(ui->texts(), QStringList{kGone});
        EXPECT_FALSE(boxCame) << "the print box opened for another championship";
    } else {
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_TRUE(boxCame) << "no print box";
        EXPECT_EQ(shown(grid, grid->row(), 0), QStringLiteral("M3"));
    }
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, SeasonLeftCurrent, ::testing::Values(Meanwhile::Deleted, Meanwhile::MovedUp),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) { return nameOf(info.param); });

} // namespace
} // namespace pv::test
