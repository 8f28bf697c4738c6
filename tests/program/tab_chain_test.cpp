// Tab through every dialog as a person does: each stop is a control the person can see and use, on
// the page shown (every page, pages within pages too), and the stops come in reading order (down a
// column, or on to a column to the right; never back up and to the left until the chain starts
// over). Where a layout makes that check too loose, a window's chain is given stop by stop.
#include "backup/ui/Backup.h"
#include "core/window_kinds.h"
#include "platform/value/dates.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "races/ui/NyKapfl.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class TabChain : public WholeProgram {
protected:
    TabChain()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    void open()
    {
        start();
        exec("UPDATE Generelt SET Forening = '217'");
        exec(QString::fromUtf8("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (1, 'Søren Østergaard', False, '48213')"));
        exec(QString::fromUtf8("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('102', 'Rendsburg', False)"));
        exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '102', 156.413)");
        session().Db.execute(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, Sliptid, Slagspil_S) "
                                               "VALUES (20, '82 - Privat', 'Privat', '102', ?, ?, True)"),
                             dao::dbFailOnError,
                             {Variant::date(DateSerial(2026, 5, 16)), Variant::date(TimeSerial(8, 0, 0))});
        exec(QString::fromUtf8("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')"));
    }

public:
    // The stops of the Tab chain of `window` from the control that has the focus, by the Tab key,
    // until the chain comes back to where it started. A grid takes Tab for its cells: the walk goes
    // on from the control after it, as a click there would. Each stop is checked.
    static QStringList walk(QWidget* window, const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        QApplication::processEvents();
        QWidget* first = QApplication::focusWidget();
        if (!first || !window->isAncestorOf(first)) {
            ADD_FAILURE() << "nothing of the window has the focus";
            return {};
        }
        QStringList stops{name(first)};
        QWidget* previous = first;
        for (int step = 0; step < 80; ++step) {
            if (qobject_cast<QAbstractItemView*>(previous)) {
                QWidget* next = nextStop(window, previous);
                if (!next)
                    return stops; // the grid is the window's only stop
                next->setFocus(Qt::TabFocusReason);
            } else {
                QTest::keyClick(previous, Qt::Key_Tab);
            }
            QApplication::processEvents();
            QWidget* now = QApplication::focusWidget();
            if (now == first || (stops.contains(name(now)) && now != previous))
                return stops;
            if (!now || !window->isAncestorOf(now)) {
                ADD_FAILURE() << "Tab leaves the window from " << name(previous).toStdString();
                return stops;
            }
            if (now == previous) {
                ADD_FAILURE() << "Tab stays on " << name(previous).toStdString();
                return stops;
            }
            const QString stop = name(now);
            EXPECT_TRUE(now->isEnabled()) << stop.toStdString() << " cannot be used";
            EXPECT_FALSE(now->visibleRegion().isEmpty()) << stop.toStdString() << " cannot be seen";
            EXPECT_TRUE(inReadingOrder(window, previous, now))
                << stop.toStdString() << " comes up and to the left of " << name(previous).toStdString();
            stops << stop;
            previous = now;
        }
        ADD_FAILURE() << "the chain does not come back: " << stops.join(QStringLiteral(", ")).toStdString();
        return stops;
    }

    static QString name(QWidget* w)
    {
        // A combo box's own line edit stands for its box.
        if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && static_cast<QWidget*>(combo->lineEdit()) == w)
            w = combo;
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }

    // The control Tab goes to after `from` within `window`, as Qt's own chain does.
    static QWidget* nextStop(QWidget* window, QWidget* from)
    {
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && window->isAncestorOf(w)
                && !w->focusProxy())
                return w;
        return nullptr;
    }

    // Below the previous stop (rows may share a line), or a column further right.
    static bool inReadingOrder(QWidget* window, QWidget* previous, QWidget* now)
    {
        if (qobject_cast<QTabBar*>(now))
            return true; // the tabs head the window: the chain starts over there
        const QRect a(previous->mapTo(window, QPoint(0, 0)), previous->size());
        const QRect b(now->mapTo(window, QPoint(0, 0)), now->size());
        return b.top() >= a.top() - 4 || b.left() >= a.right() - 4 || b.left() > a.left() + 4;
    }

    // The tab widgets in `under` that lie in no other tab widget of `under`.
    static QList<QTabWidget*> outerTabs(QWidget* under)
    {
        QList<QTabWidget*> outer;
        for (QTabWidget* tabs : under->findChildren<QTabWidget*>()) {
            QWidget* p = tabs->parentWidget();
            while (p != under && !qobject_cast<QTabWidget*>(p))
                p = p->parentWidget();
            if (p == under)
                outer << tabs;
        }
        return outer;
    }

    // Each page of `tabs` (a page with tabs of its own, each of its pages), shown by a click on its
    // tab, walked from the control the page gives the focus to. False when no page opens.
    static bool walkTabs(QWidget* window, QTabWidget* tabs, const QString& where)
    {
        bool paged = false;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            if (tabs->currentIndex() != i)
                continue; // a page that refuses to open without its data
            paged = true;
            QWidget* page = tabs->widget(i);
            const QString there = where + QStringLiteral(" / ") + tabs->tabText(i);
            if (auto* inner = qobject_cast<QTabWidget*>(page); inner && walkTabs(window, inner, there))
                continue;
            if (walkPages(window, page, there))
                continue;
            if (!page->isAncestorOf(QApplication::focusWidget()))
                if (QWidget* stop = nextStop(window, tabs->tabBar()); stop && page->isAncestorOf(stop))
                    stop->setFocus(Qt::TabFocusReason);
            walk(window, there);
        }
        return paged;
    }

    // The pages of every tab widget in `under`; false when there are none.
    static bool walkPages(QWidget* window, QWidget* under, const QString& where)
    {
        bool paged = false;
        for (QTabWidget* tabs : outerTabs(under))
            paged = walkTabs(window, tabs, where) || paged;
        return paged;
    }

    static void walkPages(QWidget* window, const QString& where)
    {
        if (!walkPages(window, window, where))
            walk(window, where);
    }
};

TEST_F(TabChain, EveryChildWindowAndRecordDialogTabsThroughWhatCanBeSeenInReadingOrder)
{
    open();
    for (const char* entry : {"Slag", "Kapflyvninger", "Mesterskaber", "mnuStationer", "mnuRinge", "Indskud", "Udskriv"}) {
        appl->menuEntry(QString::fromLatin1(entry))->trigger();
        QWidget* window = activeChild();
        ASSERT_NE(window, nullptr) << entry;
        walkPages(window, QString::fromLatin1(entry));
    }
    for (const char* kommando : {"Show_SlagList", "Show_KapflyvningList", "Show_MesterskaberList"}) {
        QWidget* dialog = openRecordDialog(kommando);
        ASSERT_NE(dialog, nullptr) << kommando;
        walkPages(dialog, dialog->objectName());
    }
}

TEST_F(TabChain, EveryDialogOfTheMenusTabsThroughWhatCanBeSeenInReadingOrder)
{
    open();
    for (const char* entry : {"ImporterResultater", "Importer", "Eksporter", "mnuEksporterSlagadm", "mnuMedlWeb",
                              "mnuGemBackup", "mnuLæsBackup", "mnuPassword"}) {
        QAction* action = appl->menuEntry(QString::fromUtf8(entry));
        ASSERT_NE(action, nullptr) << entry;
        bool seen = false;
        person::whenModal<QDialog>([&](QDialog* d) {
            seen = true;
            walkPages(d, QString::fromUtf8(entry));
            d->reject();
        });
        action->trigger();
        EXPECT_TRUE(seen) << entry;
        ui->clear();
    }
}

// The main dialogs' chains, stop by stop.
TEST_F(TabChain, TheBackupDialogTakesWeekFolderAndButtonsInTurn)
{
    open();
    QStringList chain;
    person::whenModal<backup::Backup>([&](backup::Backup* d) {
        chain = walk(d, QStringLiteral("Backup"));
        d->reject();
    });
    appl->menuEntry(QStringLiteral("mnuGemBackup"))->trigger();
    EXPECT_EQ(chain, (QStringList{"Uge", "txtDestination", "cmdBrowse", "cmdGem", "cmdLuk"}));
}

TEST_F(TabChain, TheNewRaceDialogTakesWeekColourCodeAndCreateInTurn)
{
    open();
    appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
    QStringList chain;
    person::whenModal<races::NyKapfl>([&](races::NyKapfl* d) {
        chain = walk(d, QStringLiteral("NyKapfl"));
        d->reject();
    });
    person::click(person::find(activeChild(), QStringLiteral("cmdNew")));
    EXPECT_EQ(chain, (QStringList{"Uge", "Farvekode", "cmdOpret", "cmdAnnuller"}));
}

// The race window opens on the release date. Tab goes on to the time, then down the fees and
// limits and the boxes beside them. A whole date typed goes on to the time by itself, and a whole
// time to the fees, so a person who types them needs no Tab.
TEST_F(TabChain, TheRaceWindowTakesReleaseDateTimeAndFeesInTurn)
{
    open();
    QWidget* race = openRecordDialog("Show_KapflyvningList");
    ASSERT_NE(race, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(name(QApplication::focusWidget()), QStringLiteral("Slipdato"));
    EXPECT_EQ(walk(race, QStringLiteral("KapflyvningerDialog")),
              (QStringList{"Slipdato", "SlipTid", "Text3", "GebyrSlag", "Text4", "Text5", "MaxAntDuer", "MaxAntSport",
                           "GratisDuer", "LMU", "KLP", "KLE", "KLZ", "Slagspil", "Check4", "Check5",
                           "EnKontPræmiePrSlag", "Command1", "qt_tabwidget_tabbar", "Combo0", "Farvekode", "DBCombo2"}));
    ASSERT_EQ(name(QApplication::focusWidget()), QStringLiteral("Slipdato"));
    typeKeys(QStringLiteral("160526"));
    EXPECT_EQ(name(QApplication::focusWidget()), QStringLiteral("SlipTid"));
    typeKeys(QStringLiteral("0800"));
    EXPECT_EQ(name(QApplication::focusWidget()), QStringLiteral("Text3"));
    EXPECT_EQ(ui->texts(), QStringList());
}

// The print form's "Præst.kort": each kind of race, then the distance on its row.
TEST_F(TabChain, ThePerformanceCardTakesEachRaceKindWithItsDistance)
{
    open();
    appl->menuEntry(QStringLiteral("Udskriv"))->trigger();
    QWidget* form = activeChild();
    ASSERT_NE(form, nullptr);
    QTabWidget* shown = nullptr;
    for (const char* page : {"Mesterskaber/Statistik", "Præst.kort"})
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isVisible() && tabs->tabText(i) == QString::fromUtf8(page)) {
                    tabs->setCurrentIndex(i);
                    shown = tabs;
                }
    ASSERT_NE(shown, nullptr);
    QApplication::processEvents();
    nextStop(form, shown->tabBar())->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(form, QStringLiteral("Præst.kort")),
              (QStringList{"optPræstationskort", "PræsKortRingnumre", "chkPræstationskortQVNflyvninger", "QVNMinAfst",
                           "chkPræstationskortSektionsflyvninger", "SekMinAfst", "chkPræstationskortPrivatflyvninger",
                           "PrivMinAfst", "PræsKortProc", "Command19", "Command20", "qt_tabwidget_tabbar"}));
}

} // namespace
} // namespace pv::test
