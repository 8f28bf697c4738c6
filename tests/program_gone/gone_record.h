#pragma once

#include "platform/dao/dialect.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QFile>
#include <QMdiSubWindow>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace pv::test {

inline const QString kGone = QStringLiteral("Posten er slettet.");

// The whole program on a small club, whose file another writer (a connection of its own) changes
// while the program's windows stand open; the person's clicks and keys come through the X server.
class GoneRecord : public WholeProgram {
protected:
    GoneRecord()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // A click on `w`'s centre through the X server.
    static void clickOn(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(clickOnDesktopAndWait(w, w->rect().center())) << w->objectName().toStdString() << ": the click never came";
        settle();
    }

    // A double-click on row `row` of `view` through the X server.
    static void doubleClickRow(QAbstractItemView* view, int row, int column = 0)
    {
        ASSERT_NE(view, nullptr);
        const QRect cell = view->visualRect(view->model()->index(row, column));
        ASSERT_TRUE(cell.isValid()) << "row " << row << " is not in view";
        ASSERT_TRUE(doubleClickOnDesktopAndWait(view->viewport(), cell.center())) << "the double-click never came";
        settle();
    }

    // The child windows of the main window, by their objectName.
    QStringList childWindows() const
    {
        QStringList names;
        for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
            if (sub->widget())
                names << sub->widget()->objectName();
        return names;
    }

    // This week's private race, released, with loft 1's pigeons 217-26-0001 to 0003 active and
    // 0001 entered; `lofts` lofts.
    void raceWeek(int lofts)
    {
        start();
        smallClub(lofts);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
        for (int n = 1; n <= 3; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) "
                                   "VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1, 'X')")
                     .arg(n));
        exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
                               "SELECT '217-26-0001', RecordCounter, 20, 'Jens Hansen', 1, '01', 1 FROM Kapflyvninger"));
    }

    // The race list by "Vis", then the race window by its "Rediger", on `tab`; nullptr after a failure.
    QWidget* raceWindowOn(const char* tab)
    {
        person::menu(appl.get(), 'v', 'k');
        settle();
        QWidget* list = activeChild();
        if (!list)
            return nullptr;
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        settle();
        QWidget* race = activeChild();
        if (!race || race == list)
            return nullptr;
        person::showTab(race, QString::fromUtf8(tab));
        return race;
    }

    // The championship "KM" (of `lofts` lofts, weeks 17 and 18 national races) and its window
    // from the list's "Rediger", on `tab`; nullptr after a failure.
    QWidget* championshipOn(const char* tab, int lofts = 3)
    {
        start();
        smallClub(lofts);
        for (int week : {17, 18})
            exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '88', 'Qvn', '001')").arg(week));
        exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
        QWidget* championship = openRecordDialog("Show_MesterskaberList");
        if (!championship)
            return nullptr;
        person::showTab(championship, QString::fromUtf8(tab));
        settle();
        return championship;
    }

    void championshipGone() { anotherWriter(QStringLiteral("DELETE FROM Mesterskaber WHERE Kode = 'KM'")); }

    // What was stored for any championship: races, lofts and pigeons.
    Rows championshipRows()
    {
        return rows("SELECT (SELECT Count(*) FROM Mesterskabsdeltagere) & '/' & (SELECT Count(*) FROM MesterskaberSlag) & "
                    "'/' & (SELECT Count(*) FROM MesterskaberDuer) & '/' & (SELECT Count(*) FROM Mesterskaber)");
    }
};

} // namespace pv::test
