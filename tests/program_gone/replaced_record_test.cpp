// A record the person chose from a list is known by what the list showed, not by a number that can
// come back: another writer deletes the loft shown and makes another that SQLite gives its place
// (the table's last row deleted, its rowid given again), or renumbers lofts so that the number
// shown is another loft's. Opening, deleting, printing, ">", "<" and the loft game then tell
// "Posten er slettet." once and act on no other loft.
#include "printing/ui/Udskrivbox.h"
#include "tests/program_gone/gone_record.h"

#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace pv::test {
namespace {

class ReplacedRecord : public GoneRecord {
protected:
    // Lofts 1 and 2 of the small club, and loft 12 "Lars Mogensen" (made here) as the file's
    // last loft.
    void loftsUpToLars()
    {
        start();
        smallClub(2);
        exec("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (12, 'Lars Mogensen', True, '55555555')");
    }

    // Another writer deletes Lars Mogensen's loft and makes loft 13 "Mads Nør" with a pigeon;
    // the new loft takes the deleted one's place in the table.
    void larsReplacedByMads()
    {
        const qint64 place = placeOfLoft(12);
        anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 12"));
        anotherWriter(QString::fromUtf8("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (13, 'Mads Nør', -1)"));
        anotherWriter(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('217-26-0099', 'Mads Nør', 'A')"));
        EXPECT_EQ(placeOfLoft(13), place) << "the new loft did not take the old one's place";
    }

    // The rowid of loft `kodenr`, read by a connection of its own; -1 when there is none.
    qint64 placeOfLoft(int kodenr)
    {
        sqlite3* db = nullptr;
        qint64 rowid = -1;
        if (sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("data.mdb"))).constData(), &db) == SQLITE_OK) {
            dao::prepareOutsideConnection(db);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT rowid FROM Slag WHERE Kodenr = ?", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_int(st, 1, kodenr);
                if (sqlite3_step(st) == SQLITE_ROW)
                    rowid = sqlite3_column_int64(st, 0);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rowid;
    }

    // Lofts 5 "Erik Fog" and 6 "Finn Gram" besides the small club's three.
    void erikAndFinn()
    {
        start();
        smallClub(3);
        exec("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (5, 'Erik Fog', False, '55555555')");
        exec("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (6, 'Finn Gram', False, '66666666')");
    }

    // Another writer renumbers Erik Fog 5 to 50 and Finn Gram 6 to 5.
    void erikAndFinnRenumbered()
    {
        anotherWriter(QStringLiteral("UPDATE Slag SET Kodenr = 50 WHERE Kodenr = 5"));
        anotherWriter(QStringLiteral("UPDATE Slag SET Kodenr = 5 WHERE Kodenr = 6"));
    }

    static int rowShowing(const QAbstractItemView* view, const QString& text, int column = 0)
    {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, column).data().toString() == text)
                return r;
        return -1;
    }

    static QStringList texts(const QAbstractItemView* view)
    {
        QStringList all;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            all << view->model()->index(r, 0).data().toString();
        return all;
    }

    // A click on row `row`, column `column` of `view` through the X server.
    static void clickRow(QAbstractItemView* view, int row, int column = 0)
    {
        ASSERT_GE(row, 0);
        const QRect cell = view->visualRect(view->model()->index(row, column));
        ASSERT_TRUE(clickOnDesktopAndWait(view->viewport(), cell.center())) << "the click never came";
        settle();
    }

    Rows lofts() { return rows("SELECT Kodenr, Navn FROM Slag ORDER BY Kodenr"); }

    // The print boxes that came up while `press` ran, each closed from inside its own loop.
    static int printBoxesDuring(const std::function<void()>& press)
    {
        int boxes = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<printing::Udskrivbox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                ++boxes;
                box->close();
            }
        });
        closer.start(5);
        press();
        closer.stop();
        return boxes;
    }
};

// ---- The lofts list ------------------------------------------------------------------------------

// Another writer replaces "12 Lars Mogensen" by loft 13 in its place while the loft list shows it.
// A double-click on its row, or a click on it and "Rediger" or "Slet", each tell it gone once and
// open, ask and delete nothing of loft 13 ("Rediger" opens the record the refused click left
// current).
class ReplacedInTheLoftList : public ReplacedRecord, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReplacedInTheLoftList, TellsItOnceAndTouchesNoOtherLoft)
{
    loftsUpToLars();
    session().Kommando = QStringLiteral("Show_SlagList");
    registry.runCommand(commands::DoCommand);
    settle();
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    auto* grid = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    const int lars = rowShowing(grid, QStringLiteral("Lars Mogensen"), 1);
    ASSERT_NE(grid->currentIndex().row(), lars);
    const QStringList windows = childWindows();
    larsReplacedByMads();
    const Rows before = lofts();
    const Rows pigeons = rows("SELECT [Ring nummer], SlagRef FROM Duebestand");

    // The person chooses the row the list shows for Lars Mogensen (on its number: a press where
    // the last test's double-click came would make a double-click).
    ui->setNextAnswer(Answer::Ok);
    const QString how = QString::fromUtf8(GetParam());
    if (how == QStringLiteral("doubleClick")) {
        doubleClickRow(grid, lars, 1);
    } else {
        clickRow(grid, lars, 0);
        clickOn(person::find(list, how));
    }
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    // The press on the replaced row is told and leaves the cursor on the record left current, so
    // "Rediger" may open that one (loft 1); never the loft put in the replaced one's place.
    for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
        EXPECT_FALSE(sub->windowTitle().contains(QStringLiteral("Mads"))) << "the replacing loft's window opened";
    if (how != QStringLiteral("cmdEdit")) {
        EXPECT_EQ(childWindows(), windows) << "a window opened";
    }
    EXPECT_EQ(lofts(), before);
    EXPECT_EQ(rows("SELECT [Ring nummer], SlagRef FROM Duebestand"), pigeons);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ReplacedInTheLoftList, ::testing::Values("doubleClick", "cmdEdit", "cmdDelete"));

// ---- The loft game and the championship's lofts --------------------------------------------------

// A loft list of the race window's "Slagspil" or of the championship's "Deltagende slag" shows
// "5 - Erik Fog"; another writer renumbers Erik Fog 5 to 50 and Finn Gram 6 to 5 behind it. The
// person's double-click on the row, or a click on it and the button, tells it gone once and joins,
// stores or takes out no loft: Finn Gram has number 5 now. Where the command reads its list again
// after the refusal, the list shows the lofts as they are.
struct RenumberedChoice {
    const char* name;
    bool race;           // the race window; else the championship window
    const char* list;    // the list the person chooses from
    const char* button;  // pressed after a click on the row; nullptr: a double-click on it
    const char* before;  // SQL: the lofts already in the loft game or the championship
    const char* stays;   // SQL: the rows that must stay as they were
    bool readAgain;      // the list is read again after the refusal
};

void PrintTo(const RenumberedChoice& c, std::ostream* os)
{
    *os << c.name;
}

const RenumberedChoice kRenumberedChoices[] = {
    {"join the loft game", true, "DBList4", nullptr, "", "SELECT KapRef, SlagRef FROM Slagspil ORDER BY SlagRef", true},
    {"leave the loft game", true, "DBList5", nullptr,
     "INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) SELECT RecordCounter, Kodenr, True FROM Kapflyvninger, Slag "
     "WHERE Kodenr IN (5, 6)",
     "SELECT KapRef, SlagRef FROM Slagspil ORDER BY SlagRef", true},
    {"choose for the championship", false, "lstIkkeDeltagendeSlag", "cmdVælg", "",
     "SELECT Mesterskab, Slag FROM MesterskaberSlag ORDER BY Slag", false},
    {"leave out of the championship", false, "lstDeltagendeSlag", "cmdFravælg",
     "INSERT INTO MesterskaberSlag (Mesterskab, Slag) SELECT Recordcounter, Kodenr FROM Mesterskaber, Slag "
     "WHERE Kodenr IN (5, 6)",
     "SELECT Mesterskab, Slag FROM MesterskaberSlag ORDER BY Slag", false},
};

class RenumberedLoftChosen : public ReplacedRecord, public ::testing::WithParamInterface<RenumberedChoice> {};

TEST_P(RenumberedLoftChosen, TellsItOnceAndTouchesNoOtherLoft)
{
    const RenumberedChoice& c = GetParam();
    erikAndFinn();
    if (c.race)
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid, Slagspil_S) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#, True)");
    else
        exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
    if (*c.before)
        exec(c.before);
    QWidget* window = c.race ? raceWindowOn("Slagspil") : openRecordDialog("Show_MesterskaberList");
    ASSERT_NE(window, nullptr);
    if (!c.race)
        person::showTab(window, QStringLiteral("Deltagende slag"));
    settle();
    auto* list = person::find<QAbstractItemView>(window, QString::fromUtf8(c.list));
    const int erik = rowShowing(list, QStringLiteral("5 - Erik Fog"));
    ASSERT_GE(erik, 0);
    if (c.button) {
        clickRow(list, erik);
        ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
    }
    const Rows before = rows(c.stays);
    erikAndFinnRenumbered();

    ui->setNextAnswer(Answer::Ok);
    if (c.button)
        clickOn(person::find(window, QString::fromUtf8(c.button)));
    else
        doubleClickRow(list, erik);
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(rows(c.stays), before);
    if (c.readAgain) {
        EXPECT_FALSE(texts(list).contains(QStringLiteral("5 - Erik Fog"))) << "the loft gone is still listed";
    }
}

INSTANTIATE_TEST_SUITE_P(EachList, RenumberedLoftChosen, ::testing::ValuesIn(kRenumberedChoices));

// ---- The print form ------------------------------------------------------------------------------

// The lofts up to Lars Mogensen, and the print form from Filer > Udskriv on the "Slag" tab's `page`;
// nullptr when the form did not come.
class PrintFormReplaced : public ReplacedRecord {
protected:
    QWidget* printFormOnLoftPage(const char* page)
    {
        loftsUpToLars();
        person::menu(appl.get(), 'f', 'u');
        settle();
        QWidget* form = activeChild();
        if (!form || form->objectName() != QStringLiteral("Udskrift"))
            return nullptr;
        person::showTab(form, QStringLiteral("Slag"));
        person::showTab(form, QString::fromUtf8(page));
        return form;
    }
};

// The print form's "Duebestand" with Lars Mogensen chosen, replaced by Mads Nør in its place:
// "Udskriv" tells it gone once and prints nothing, also when pressed again.
TEST_F(PrintFormReplaced, ThePrintFormPrintsNoOtherLoftsInventory)
{
    QWidget* form = printFormOnLoftPage("Duebestand");
    ASSERT_NE(form, nullptr);
    auto* grid = person::find<QTableView>(form, QStringLiteral("SlagList"));
    clickRow(grid, rowShowing(grid, QStringLiteral("Lars Mogensen"), 1), 1);
    larsReplacedByMads();

    ui->setNextAnswer(Answer::Ok);
    const int boxes = printBoxesDuring([&] {
        clickOn(person::find(form, QStringLiteral("Command1")));
        clickOn(person::find(form, QStringLiteral("Command1")));
    });
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(boxes, 0) << "the print box opened for another loft";
}

// "Blanketter" with "12 - Lars Mogensen" chosen in its loft box, replaced by Mads Nør in its place:
// "Udskriv" tells it gone once, prints nothing, and the box no longer names the loft.
TEST_F(PrintFormReplaced, ThePrintFormsLoftBoxNamesNoLoftGone)
{
    QWidget* form = printFormOnLoftPage("Blanketter");
    ASSERT_NE(form, nullptr);
    auto* brevduehold = person::find<QRadioButton>(form, QStringLiteral("optBlanketBrevduehold"));
    ASSERT_TRUE(clickOnDesktopAndWait(brevduehold, QPoint(8, brevduehold->height() / 2)));
    ASSERT_TRUE(brevduehold->isChecked());
    auto* loft = person::find<QComboBox>(form, QStringLiteral("cmbSlag3"));
    person::type(loft, QStringLiteral("12 - Lars Mogensen"));
    ASSERT_EQ(loft->currentText(), QStringLiteral("12 - Lars Mogensen"));
    larsReplacedByMads();

    ui->setNextAnswer(Answer::Ok);
    const int boxes = printBoxesDuring([&] { clickOn(person::find(form, QStringLiteral("Command22"))); });
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(boxes, 0) << "the print box opened for a loft gone";
    EXPECT_EQ(loft->currentText(), QString());
}

} // namespace
} // namespace pv::test
