#pragma once

// The whole program with a club whose windows are read again: the race window's four grids
// scrolled to their ends, the season's windows, the lists of a window lying behind, and the ways
// away from a window and back, each through the X server as a person's keys and clicks come.
#include "platform/dao/dialect.h"
#include "platform/forms/data_grid.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/other_program.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>

namespace pv::test {


enum class Away { BehindTheRaceList, InAnotherProgram };
// Where a click on a row comes: on its cell, or on its selector (the row header).
enum class Press { OnItsCell, OnItsSelector };

// One grid of the race window: its tab, the column clicked to put the cursor in the column typed
// into, the keys typed, and what tells where they landed: the grid's columns that show the
// record, and a query for the same texts of the rows that hold the typed value; and another
// writer's delete of a record, by those texts (%1, %2).
struct GridCase {
    const char* name;
    const char* tab;
    const char* grid;
    int clicked;
    int typedInto;
    const char* keys;
    QList<int> shows;
    const char* landed;
    const char* deleted;
    // Another record put in its place: the record deleted and another inserted under its row id,
    // as SQLite gives the id of a table's last row again (nullptr: the table's ids never come back).
    const char* replaced = nullptr;
};

// Another entry of the same race and loft under the row id of the entry of ring %1, so the
// window's re-read reads it too.
constexpr const char* kEntryReplaced =
    "CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM Deltagere WHERE [Ring nummer] = '%1';"
    "DELETE FROM Deltagere WHERE [Ring nummer] = '%1';"
    "INSERT INTO Deltagere (rowid, [Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
    "SELECT id, '217-26-0099', KapflyvningREF, Uge, SlagRef, 99, [Ur nr], Døgn FROM kept";

const GridCase kGrids[] = {
    {"Entries", "Anmeldelse af duer", "DBGrid1", 3, 12, "7", {0},
     "SELECT [Ring nummer] FROM Deltagere WHERE Forening = '7'", "DELETE FROM Deltagere WHERE [Ring nummer] = '%1'",
     kEntryReplaced},
    {"Clocks", "Uroplysninger", "DBGrid2", 4, 4, "193000", {1, 2},
     "SELECT Format(Slag.Kodenr, '000') & ' - ' & Slag.Navn, [Ur nr] FROM Uroplysninger INNER JOIN Slag ON "
     "Uroplysninger.Slag = Slag.Navn WHERE Format([Start tid], 'hh:nn:ss') = '19:30:00'",
     "DELETE FROM Uroplysninger WHERE Slag = substr('%1', 7) AND [Ur nr] = '%2'"},
    {"Arrivals", "Hjemk. og plac.", "DBGrid3", 9, 9, "102510", {0},
     "SELECT [Ring nummer] FROM Deltagere WHERE Format(HjemKomst, 'hh:nn:ss') = '10:25:10'",
     "DELETE FROM Deltagere WHERE [Ring nummer] = '%1'", kEntryReplaced},
    {"Prizes", "Præmier", "KPramieGrid", 0, 0, "7", {1},
     "SELECT Format(Værdi, '0') FROM KontantPræmier WHERE Antal = 7", "DELETE FROM KontantPræmier WHERE Værdi = %1",
     "CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM KontantPræmier WHERE Værdi = %1;"
     "DELETE FROM KontantPræmier WHERE Værdi = %1;"
     "INSERT INTO KontantPræmier (rowid, KapRef, Række, Antal, Værdi, UdbetalesIkke) "
     "SELECT id, KapRef, 41, 1, 5, 0 FROM kept"},
};

class KeptPlace : public WholeProgram {
protected:
    KeptPlace()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // This week's private race, released at 08:00: 32 pigeons of loft 1 entered on its clock 01,
    // three clocks of each of 12 lofts, and 40 cash prize lines: each grid scrolls.
    void club()
    {
        start();
        smallClub(1);
        for (int n = 2; n <= 12; ++n)
            exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (%1, 'Slag %1', False, '1234%1')")
                     .arg(n));
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
        for (const char* clock : {"01", "02", "03"})
            exec(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                                "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) SELECT Navn, '%1', 20, #2026-05-15#, "
                                "#20:00:00#, #2026-05-17#, #20:00:00#, #20:00:00#, True, 0 FROM Slag")
                     .arg(QLatin1String(clock)));
        for (int n = 1; n <= 32; ++n) {
            const QString ring = QStringLiteral("217-26-%1").arg(n, 4, 10, QLatin1Char('0'));
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('%1', 'Jens Hansen', 'A', %2)")
                     .arg(ring)
                     .arg(n));
            exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
                                   "SELECT '%1', RecordCounter, 20, 'Jens Hansen', %2, '01', 1 FROM Kapflyvninger")
                     .arg(ring)
                     .arg(n));
        }
        for (int n = 1; n <= 40; ++n)
            exec(QString::fromUtf8("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                   "SELECT RecordCounter, %1, 1, %2, False FROM Kapflyvninger")
                     .arg(n)
                     .arg(1000 - 10 * n));
    }

    // The race window from the race list's "Rediger", on `tab`; nullptr when none came.
    QWidget* raceOn(const char* tab)
    {
        person::menu(appl.get(), 'v', 'k');
        QApplication::processEvents();
        list = activeChild();
        if (!list)
            return nullptr;
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        race = activeChild();
        if (race == list)
            return nullptr;
        person::showTab(race, QString::fromUtf8(tab));
        return race;
    }

    // The race window from the race list's "Rediger", on `c`'s tab; its grid.
    forms::DataGrid* openRaceOn(const GridCase& c)
    {
        if (!raceOn(c.tab))
            return nullptr;
        if (QString::fromUtf8(c.tab) == QStringLiteral("Hjemk. og plac."))
            person::type(person::find(race, QStringLiteral("DB_Slag")), QStringLiteral("001"));
        return person::find<forms::DataGrid>(race, QString::fromUtf8(c.grid));
    }

    // The cursor on the grid's last row in `c`'s column, the grid scrolled there.
    void cursorToTheEnd(forms::DataGrid* grid, const GridCase& c)
    {
        person::clickCell(grid, 0, c.clicked);
        ASSERT_EQ(grid->col(), c.typedInto);
        // A click on the current cell opens it: Esc closes it, keeping the cursor there.
        if (grid->editActive()) {
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        }
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+End"), Qt::Key_End));
        settle();
        ASSERT_EQ(grid->row(), grid->recordsetModel()->storedRows() - 1);
        ASSERT_GT(grid->rowAt(0), 0) << "the grid shows every row: nothing to scroll";
    }

    // The club, and the race window on `c`'s tab, its grid's cursor on the last row: the grid, or
    // nullptr after a failure.
    forms::DataGrid* gridAtItsEnd(const GridCase& c)
    {
        club();
        forms::DataGrid* grid = openRaceOn(c);
        if (grid)
            cursorToTheEnd(grid, c);
        return grid && !HasFatalFailure() ? grid : nullptr;
    }

    // The lowest row in view above the cursor whose cell in `column` (or its selector) no window
    // covers.
    static int rowInView(const QTableView* grid, int column, const QRect& covered, Press press = Press::OnItsCell)
    {
        for (int r = grid->currentIndex().row() - 2; r >= 0 && r >= grid->rowAt(0); --r) {
            const QRect cell = grid->visualRect(grid->model()->index(r, column));
            if (grid->viewport()->rect().contains(cell.center()) && !covered.contains(pressedAt(grid, r, column, press)))
                return r;
        }
        return -1;
    }

    // Where on the screen a click on row `r` comes: the centre of its cell in `column`, or of its
    // selector.
    static QPoint pressedAt(const QTableView* grid, int r, int column, Press press)
    {
        const QPoint cell = grid->visualRect(grid->model()->index(r, column)).center();
        if (press == Press::OnItsCell)
            return grid->viewport()->mapToGlobal(cell);
        const QWidget* selectors = grid->verticalHeader()->viewport();
        return selectors->mapToGlobal(QPoint(selectors->width() / 2, cell.y()));
    }

    static QString shown(const QTableView* grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    static QStringList record(const QTableView* grid, int row, const QList<int>& columns)
    {
        QStringList texts;
        for (int c : columns)
            texts << shown(grid, row, c);
        return texts;
    }

    // The race list brought in front by Ctrl+K, and dragged by its title bar down to the bottom of
    // the area, so that the window behind shows; the place on the screen it covers.
    QRect raceListInFront()
    {
        EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+k"), Qt::Key_K));
        settle();
        QMdiSubWindow* front = appl->mdiArea()->activeSubWindow();
        EXPECT_TRUE(front && front->widget()->objectName() == QStringLiteral("KapflyvningerList"))
            << "the race list is not in front";
        return front ? dragToTheBottom(front) : QRect();
    }

    // The child window `front` dragged by its title bar down to the bottom of the area, so that
    // the windows behind show; the place on the screen it covers.
    QRect dragToTheBottom(QMdiSubWindow* front)
    {
        const QPoint from = front->mapToGlobal(QPoint(front->width() / 2, front->widget()->y() / 2));
        const QPoint was = front->pos();
        const int down = appl->mdiArea()->height() - 2 * front->widget()->y() - front->y();
        EXPECT_TRUE(dragOnDesktop(from, from + QPoint(0, down), 3,
                                  [front, from, was](QPoint at) { return ((front->pos() - was) - (at - from)).manhattanLength() <= 4; }))
            << front->widget()->objectName().toStdString() << " did not follow the drag";
        settle();
        return QRect(front->mapToGlobal(QPoint(0, 0)), front->size());
    }

    // Another program, its window clear of the race window's title, takes the keyboard, and a click
    // on that title gives it back.
    void backByTitleFromAnotherProgram(QMdiSubWindow* frame)
    {
        const QPoint title = frame->mapToGlobal(QPoint(frame->width() / 2, frame->widget()->y() / 2));
        const QRect screen = frame->screen()->geometry();
        OtherProgram other(QPoint(screen.left() + 50, title.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
        ASSERT_TRUE(clickOnDesktop(title));
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
    }

    // Another writer (a second connection to the club file) deletes the entry of `ring`.
    void deletedByAnotherWriter(const QString& ring) { deletedByAnotherWriter(kGrids[0], {ring}); }

    // Another writer deletes the record of `c`'s grid that shows `texts`, or, `replacing`, puts
    // another record in its place under its row id.
    void deletedByAnotherWriter(const GridCase& c, const QStringList& texts, bool replacing = false)
    {
        QString sql = QString::fromUtf8(replacing ? c.replaced : c.deleted);
        for (const QString& text : texts)
            sql = sql.arg(text);
        anotherWriter(sql);
    }

    void typeOnDesktop(const QString& keys)
    {
        for (const QChar k : keys)
            ASSERT_TRUE(pressOnDesktopAndWait(QString(k), Qt::Key(k.unicode())));
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QWidget* list = nullptr;
    QWidget* race = nullptr;
};

// The club with 20 national races, the stakes window and the championship window.
class SeasonWindows : public KeptPlace {
protected:
    // 20 national races, weeks 10 to 29.
    void nationalRaces()
    {
        start();
        smallClub(1);
        for (int week = 10; week < 30; ++week)
            exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '88', 'Qvn', '001')")
                     .arg(week));
    }

    // The championship "KM" with every race enrolled, its window on "Tildeling af kapflyvninger",
    // the cursor on the last race (week 29): the enrolled races' grid, or nullptr after a failure.
    forms::DataGrid* enrolledRacesAtTheEnd()
    {
        nationalRaces();
        exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
        exec("INSERT INTO Mesterskabsdeltagere (MesterskabsREF, Recordcounter) SELECT Mesterskaber.Recordcounter, "
             "Kapflyvninger.RecordCounter FROM Mesterskaber, Kapflyvninger");
        championship = openRecordDialog("Show_MesterskaberList");
        if (!championship)
            return nullptr;
        person::showTab(championship, QStringLiteral("Tildeling af kapflyvninger"));
        auto* grid = person::find<forms::DataGrid>(championship, QStringLiteral("DBGrid1"));
        person::clickCell(grid, 0, 0);
        EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+End"), Qt::Key_End));
        settle();
        EXPECT_EQ(grid->row(), 19);
        return HasFailure() ? nullptr : grid;
    }

    QWidget* championship = nullptr;

    // The weeks of the "DM" marks ticked in view.
    static QStringList tickedWeeks(QWidget* stakes)
    {
        QStringList weeks;
        for (int r = 0; r < 9; ++r)
            if (person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(r))->isChecked())
                weeks << person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(r))->text();
        return weeks;
    }

    // The stakes window on "DM", loft 1's choice shown and scrolled down; nullptr after a failure.
    QWidget* dmChoiceScrolledDown()
    {
        person::menu(appl.get(), 'v', 'i');
        QApplication::processEvents();
        QWidget* stakes = activeChild();
        if (!stakes)
            return nullptr;
        person::showTab(stakes, QStringLiteral("DM"));
        person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("J")); // finds "01 - Jens Hansen"
        auto* scroll = person::find<QScrollBar>(stakes, QStringLiteral("vscrlDM"));
        QTest::mouseClick(scroll, Qt::LeftButton, {}, QPoint(scroll->width() / 2, scroll->height() * 3 / 4));
        EXPECT_GT(scroll->value(), 0);
        settle();
        return stakes;
    }
};

// ---- A press on a list of a window lying behind ---------------------------------------------------

namespace lists {

// Who changes the rows the list shows while its window lies behind the race list: another writer
// of the club file (a connection of its own), or the program itself, as another of its windows
// writes through the program's own connection.
enum class Changer { AnotherWriter, TheProgram };

inline void change(Changer changer, const QString& sql, const QString& file)
{
    if (changer == Changer::TheProgram) {
        session().Db.execute(sql, dao::dbFailOnError);
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    dao::prepareOutsideConnection(db);
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The lowest item in view of `list` that no window covers and that has an item in view above it.
inline int itemInView(const QListView* list, const QRect& covered)
{
    const QModelIndex top = list->indexAt(QPoint(4, 4));
    for (int r = list->model()->rowCount() - 1; top.isValid() && r > top.row(); --r) {
        const QRect item = list->visualRect(list->model()->index(r, 0));
        if (list->viewport()->rect().contains(item) && !covered.contains(list->viewport()->mapToGlobal(item.center())))
            return r;
    }
    return -1;
}

inline QString textOf(const QListView* list, int row)
{
    return list->model()->index(row, 0).data().toString();
}

} // namespace lists

class ListBehind : public SeasonWindows, public ::testing::WithParamInterface<lists::Changer> {
protected:
    void changeRows(const QString& sql) { lists::change(GetParam(), sql, folder.filePath(QStringLiteral("data.mdb"))); }

    // This week's private race, released, with the loft game; `pigeons` active pigeons of loft 1
    // (Lnr 2 onwards), `lofts` lofts, each in the loft game.
    void raceWeek(int pigeons, int lofts)
    {
        start();
        smallClub(1);
        for (int n = 2; n <= lofts; ++n)
            exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (%1, 'Slag %1', False, '1234%1')").arg(n));
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid, Slagspil_S) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#, True)");
        exec("INSERT INTO Slagspil (KapRef, SlagRef) SELECT Kapflyvninger.RecordCounter, Slag.Kodenr FROM Kapflyvninger, Slag");
        for (int n = 1; n <= pigeons; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) "
                                   "VALUES ('217-26-%1', 'Jens Hansen', 'A', %2, 'X')")
                     .arg(n, 4, 10, QLatin1Char('0'))
                     .arg(n + 1));
    }

    // The race list in front, an item of `view` in view behind it aimed at: its row, or -1.
    int aimBehindTheRaceList(QListView* view)
    {
        view->scrollToBottom();
        settle();
        const QRect covered = raceListInFront();
        return lists::itemInView(view, covered);
    }

    QPoint centreOf(const QListView* view, int row) const { return view->visualRect(view->model()->index(row, 0)).center(); }

    // A loft of a loft list aimed at: its row (-1: none), number and place in the list.
    struct AimedLoft {
        QListView* list = nullptr;
        int row = -1;
        QString number;
        QPoint at;
    };

    // The race window on "Slagspil", a loft of its list `name` (of the 30 lofts of raceWeek(0, 30))
    // aimed at behind the race list; none where the window did not open or the race list covers
    // the lofts in view.
    AimedLoft loftBehind(const char* name)
    {
        AimedLoft aimed;
        if (!raceOn("Slagspil"))
            return aimed;
        aimed.list = person::find<QListView>(race, QString::fromUtf8(name));
        EXPECT_EQ(aimed.list->model()->rowCount(), 30);
        aimed.row = aimBehindTheRaceList(aimed.list);
        if (aimed.row >= 0) {
            aimed.number = lists::textOf(aimed.list, aimed.row).section(QLatin1Char(' '), 0, 0);
            aimed.at = centreOf(aimed.list, aimed.row);
        }
        return aimed;
    }

    // The national races and a championship, its window on "Tildeling af kapflyvninger": its
    // possible races, or nullptr where the window did not open.
    QListView* possibleRaces()
    {
        nationalRaces();
        exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
        championship = openRecordDialog("Show_MesterskaberList");
        EXPECT_NE(championship, nullptr);
        if (!championship)
            return nullptr;
        person::showTab(championship, QStringLiteral("Tildeling af kapflyvninger"));
        return person::find<QListView>(championship, QStringLiteral("DBList1"));
    }
};

// What was told is one message, "Posten er slettet." naming the typed `value` lost.
inline void expectGoneToldNaming(const QStringList& told, const QString& value)
{
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Posten er slettet."))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("\"%1\"").arg(value))) << told[0].toStdString();
}

} // namespace pv::test
