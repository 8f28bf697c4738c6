// Every window of the program as a person first sees it: on the screen, its columns and tabs in
// view. With PEL_WINDOW_SHOTS set to a folder, each window is also saved there as a picture.
#include "core/ui/program_icon.h"
#include "core/ui/Splash.h"
#include "core/ui/startup_windows.h"
#include "lofts/ring_chooser.h"
#include "platform/forms/window_registry.h"
#include "races/ui/Uroplysn.h"
#include "core/window_kinds.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "printing/ui/Udskrivbox.h"
#include "timing_import/ui/IMPORT_RESULTATER.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QCursor>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace pv::test {
namespace {

class WindowLayout : public WholeProgram {
protected:
    WindowLayout()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // The main window at a size of an ordinary screen, on a club with the long names clubs have;
    // `asStarted` sees the main window as it opened.
    void open(const std::function<void()>& asStarted = {})
    {
        start();
        if (asStarted)
            asStarted();
        appl->resize(1024, 740);
        exec("UPDATE Generelt SET Forening = '217'");
        const char* lofts[] = {"Jens Hansen og Søn", "Hanne og Per Lund", "Søren Østergaard Christensen"};
        for (int i = 0; i < 3; ++i)
            exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (%1, '%2', False, '12345678')")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(lofts[i])));
        exec(QString::fromUtf8("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('001', 'Bad Oldesloe Autobahn', False)"));
        exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '001', 210.12)");
        exec(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '81 - Privat', 'Privat', '001')"));
        exec(QString::fromUtf8("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('A', 'Klubmesterskab gamle duer', 'Point')"));
    }

    // Saves a picture of `w` when asked to, under `name`, and one of each page of its outer tabs.
    static void shoot(QWidget* w, const QString& name)
    {
        const QString shots = qEnvironmentVariable("PEL_WINDOW_SHOTS");
        if (shots.isEmpty())
            return;
        w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                w->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2-%3.png").arg(name, tabs->objectName()).arg(i)));
            }
            tabs->setCurrentIndex(shown);
        }
    }

    // What a person would misread in a child window as it opened: a frame outside the client
    // area, a column whose caption is cut or that lies outside the grid while the window could be
// wider, tabs behind scroll arrows.
    void expectShowsItself(QWidget* window, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        QApplication::processEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(QRect(QPoint(0, 0), appl->mdiArea()->viewport()->size()).contains(sub->geometry()))
            << "the window lies inside the main window";
        EXPECT_EQ(sub->windowIcon().pixmap(16).toImage(), programIcon().pixmap(16).toImage())
            << "the frame carries the program's icon";
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible())
                continue;
            QTabBar* bar = tabs->tabBar();
            const QRect last = bar->tabRect(bar->count() - 1);
            EXPECT_LE(last.right(), bar->width()) << "tab " << bar->tabText(bar->count() - 1).toStdString() << " in view";
        }
        for (QTableView* grid : window->findChildren<QTableView*>()) {
            if (!grid->isVisible() || !grid->model())
                continue;
            QHeaderView* header = grid->horizontalHeader();
            int right = 0;
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                right = std::max(right, header->sectionViewportPosition(c) + header->sectionSize(c));
                const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(caption) + 8;
                EXPECT_GE(header->sectionSize(c), needed)
                    << grid->objectName().toStdString() << ": caption " << caption.toStdString() << " whole";
            }
            // A list with more columns than the screen holds opens as wide as the main window.
            if (sub->width() < appl->mdiArea()->viewport()->width()) {
                EXPECT_LE(right, grid->viewport()->width()) << grid->objectName().toStdString() << ": every column in view";
            }
        }
        shoot(window, name);
    }

    // No column of `grid` cuts the text of one of its cells: each is at least as wide as its
    // widest text in the grid's font, with the margins a cell draws its text within; and where
    // the main window has room, every column is in view.
    void expectCellsWhole(QTableView* grid)
    {
        ASSERT_NE(grid, nullptr);
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_TRUE(grid->isVisible());
        const QAbstractItemModel* model = grid->model();
        ASSERT_GT(model->rowCount(), 0) << "the grid shows rows";
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            QString widest;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->data(model->index(r, c)).toString();
                if (grid->fontMetrics().horizontalAdvance(text) > grid->fontMetrics().horizontalAdvance(widest))
                    widest = text;
            }
            EXPECT_GE(header->sectionSize(c), grid->fontMetrics().horizontalAdvance(widest) + margins)
                << "\"" << widest.toStdString() << "\" whole in column "
                << model->headerData(c, Qt::Horizontal).toString().toStdString();
        }
        if (frameOf(grid)->width() < appl->mdiArea()->viewport()->width()) {
            EXPECT_LE(header->length(), grid->viewport()->width()) << "every column in view";
        }
    }

    // Shows the tab of that caption of `tabs` by a click on it.
    static void chooseTab(QTabWidget* tabs, const QString& caption)
    {
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                QApplication::processEvents();
                ASSERT_EQ(tabs->currentIndex(), i) << caption.toStdString();
                return;
            }
        }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }

    // Every tab of the window's outer tab control chosen in turn: every grid it shows with
    // rows shows its cells whole. Returns the names of the grids checked.
    QStringList expectEveryTabsCellsWhole(QWidget* window)
    {
        QStringList checked;
        auto* tabs = person::find<QTabWidget>(window, QStringLiteral("SSTab1"));
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            chooseTab(tabs, tabs->tabText(i));
            for (QTableView* grid : tabs->widget(i)->findChildren<QTableView*>()) {
                if (grid->isVisible() && grid->model()->rowCount() > 0) {
                    expectCellsWhole(grid);
                    checked << grid->objectName();
                }
            }
        }
        return checked;
    }

    // Waits until the window `w` stands in the middle of its screen in its frame; fails the test
    // when it never does.
    static void expectInTheMiddleOfTheScreen(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        const auto off = [w] { return w->frameGeometry().center() - w->screen()->availableGeometry().center(); };
        // Placed as it shows, and once more when its frame is round it.
        const bool waits = waitsLeft();
        if (!waitForEvent([&] { return w->isVisible() && off().manhattanLength() <= 2; }) && !waits) {
            ADD_FAILURE() << "not checked: an earlier wait of this test failed";
            return;
        }
        EXPECT_LE(off().manhattanLength(), 2) << "off by " << off().x() << "," << off().y();
    }

    // Opens the dialog named `name` by `open` (set up before it, as a person's click or key is),
    // expects it in the middle of the screen and closes it by its cancel.
    static void expectDialogInTheMiddle(const QString& name, const std::function<void()>& open)
    {
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (seen || !d || d->objectName() != name || !d->isVisible())
                return;
            seen = true;
            expectInTheMiddleOfTheScreen(d);
            d->reject();
        });
        look.start(5);
        open();
        look.stop();
        EXPECT_TRUE(seen) << name.toStdString() << " never came up";
    }

    // The frame around a child window; its size is the window's opening size until a person
    // changes it.
    static QSize frameSize(QWidget* window) { return window->parentWidget()->size(); }
    // The frame around the child window holding `w`.
    static QMdiSubWindow* frameOf(QWidget* w)
    {
        for (; w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
                return sub;
        return nullptr;
    }
};

// Grids that lie on a tab page a person chooses later, or are filled as it is chosen, show their
// cells whole as the page comes up, with texts as long as clubs have ("91 - Orange skema",
// "102 - Rendsburg", long loft and station names); the window keeps the size it opened with.
TEST_F(WindowLayout, GridsOnLaterTabsShowTheirCellsWhole)
{
    open();
    exec(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('102', 'Rendsburg', False)"));
    exec(QStringLiteral("UPDATE Kapflyvninger SET SlipDato = #2026-05-16#, Sliptid = #08:00:00#, Slagspil_S = True"));
    exec(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, Sliptid) VALUES "
                           "(20, '91 - Orange skema', 'QVN', '102', #2026-05-16#, #08:00:00#)"));
    exec(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, Sliptid) VALUES "
                           "(20, '95 - Blå skema', 'Sektion', '102', #2026-05-16#, #08:30:00#)"));
    exec(QString::fromUtf8("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) "
                           "SELECT RecordCounter, (SELECT Max(Recordcounter) FROM Mesterskaber), Uge, Farvekode "
                           "FROM Kapflyvninger WHERE Station = '102'"));
    exec(QString::fromUtf8("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) SELECT Navn, '1', 20 FROM Slag"));
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv) "
                           "SELECT Format(Kodenr, '217-26-0000'), Navn, 'H', 'X' FROM Slag"));
    exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn) "
                           "SELECT [Ring nummer], (SELECT RecordCounter FROM Kapflyvninger WHERE Farvekode = '81 - Privat'), "
                           "20, SlagRef, 'H' FROM Duebestand"));

    registry.runCommand(commands::Udskriv);
    QWidget* printForm = activeChild();
    ASSERT_EQ(printForm->objectName(), QStringLiteral("Udskrift"));
    const QSize printFormOpened = frameSize(printForm);
    chooseTab(person::find<QTabWidget>(printForm, QStringLiteral("MainTab")), QStringLiteral("Kapflyvninger"));
    auto* raceTabs = person::find<QTabWidget>(printForm, QStringLiteral("KapflTab"));
    const std::pair<const char*, const char*> raceGrids[] = {
        {"Kapflyvn.res.", "DBGrid"}, {"Kapflyvningsanm.", "KapAnm_DBGrid"}, {"Foren. kap.regns.", "DBGrid6"}};
    for (const auto& [tab, grid] : raceGrids) {
        chooseTab(raceTabs, QString::fromUtf8(tab));
        expectCellsWhole(person::find<QTableView>(printForm, QString::fromLatin1(grid)));
    }
    EXPECT_EQ(frameSize(printForm), printFormOpened);

    // The championship's races, the race window's clocks, entries and arrivals, the loft's
    // pigeons and distances: each grid as its tab is chosen.
    const std::pair<const char*, QStringList> windows[] = {
        {"Show_MesterskaberList", {"DBGrid1"}},
        {"Show_KapflyvningList", {"DBGrid1", "DBGrid2", "DBGrid3"}},
        {"Show_SlagList", {"DBGrid2", "dbgVac", "DBGrid1"}}};
    for (const auto& [kommando, grids] : windows) {
        QWidget* window = openRecordDialog(kommando);
        ASSERT_NE(window, nullptr) << kommando;
        SCOPED_TRACE(window->objectName().toStdString());
        const QSize opened = frameSize(window);
        EXPECT_EQ(expectEveryTabsCellsWhole(window), grids);
        EXPECT_EQ(frameSize(window), opened);
    }
    EXPECT_EQ(ui->texts(), QStringList());
}

TEST_F(WindowLayout, EveryListWindowOpensShowingItsColumnsAndTabs)
{
    open();
    for (const char* entry : {"Slag", "Kapflyvninger", "Mesterskaber", "mnuStationer", "mnuRinge", "Indskud"}) {
        appl->menuEntry(QString::fromLatin1(entry))->trigger();
        QWidget* window = activeChild();
        ASSERT_NE(window, nullptr) << entry;
        expectShowsItself(window, QString::fromLatin1(entry));
    }
    registry.runCommand(commands::Udskriv);
    expectShowsItself(activeChild(), QStringLiteral("Udskrift"));
}

TEST_F(WindowLayout, EveryRecordWindowOpensShowingItsColumnsAndTabs)
{
    open();
    for (const char* kommando : {"Show_SlagList", "Show_KapflyvningList", "Show_MesterskaberList"}) {
        QWidget* dialog = openRecordDialog(kommando);
        ASSERT_NE(dialog, nullptr) << kommando;
        expectShowsItself(dialog, dialog->objectName());
    }
}

// Every window that centres itself opens in the middle: the record and list windows in the main
// window's area (on a small screen and a wide one, the main window at their sizes, a loft opened
// while another stands open), the main window, the splash and the dialogs on the screen, each as
// a person opens it.
TEST_F(WindowLayout, EveryWindowThatCentresItselfOpensInTheMiddle)
{
    folder.write(QStringLiteral("QVN.INI"), "[Import]\r\nKelvorRemoteStrike=True\r\nSystem=Kelvor\r\n");
    {
        // The splash as start-up shows it.
        WindowStartupUi startup;
        startup.showSplash(QStringLiteral("DK"), QString());
        expectInTheMiddleOfTheScreen(startup.splash());
        startup.closeSplash();
    }
    open([this] { expectInTheMiddleOfTheScreen(appl.get()); });
    exec("UPDATE Generelt SET KelvorVersion = 2");
    // The main window was centred as it opened; moved into a corner, a dialog over it that is
    // not centred itself would stand in its middle, not the screen's.
    appl->move(0, 0);
    ASSERT_TRUE(waitForEvent([&] { return appl->frameGeometry().topLeft() == QPoint(0, 0); }));

    const auto inTheMiddleOfTheArea = [this](QWidget* window, const QSize& screen) {
        SCOPED_TRACE(window->objectName().toStdString());
        QMdiSubWindow* frame = frameOf(window);
        ASSERT_NE(frame, nullptr);
        const QPoint middle = QRect(QPoint(0, 0), appl->mdiArea()->viewport()->size()).center();
        // The window is placed as it shows and once more when it has opened.
        const bool waits = waitsLeft();
        if (!waitForEvent([&] { return (frame->geometry().center() - middle).manhattanLength() <= 2; }) && !waits) {
            ADD_FAILURE() << screen.width() << "x" << screen.height() << ": not checked: an earlier wait of this test failed";
            return;
        }
        const QPoint off = frame->geometry().center() - middle;
        EXPECT_LE(off.manhattanLength(), 2) << screen.width() << "x" << screen.height() << ": off by " << off.x()
                                            << "," << off.y();
    };
    for (const QSize& screen : {QSize(1024, 768), QSize(1280, 800)}) {
        appl->resize(screen);
        ASSERT_TRUE(waitForEvent([&] { return appl->size() == screen; }));
        // Two lofts, the second opened while the first stands open, the race, the championship.
        for (const auto& [list, rows] : {std::pair{"Slag", 2}, std::pair{"Kapflyvninger", 1}, std::pair{"Mesterskaber", 1}}) {
            appl->menuEntry(QString::fromLatin1(list))->trigger();
            QWidget* listWindow = activeChild();
            ASSERT_NE(listWindow, nullptr) << list;
            QList<QWidget*> opened;
            for (int row = 0; row < rows; ++row) {
                person::clickCell(person::find<QTableView>(listWindow, QStringLiteral("DBGrid")), row, 1);
                person::click(person::find(listWindow, QStringLiteral("cmdEdit")));
                QWidget* record = activeChild();
                ASSERT_TRUE(record && record != listWindow && !opened.contains(record)) << list;
                inTheMiddleOfTheArea(record, screen);
                opened << record;
            }
            for (QWidget* record : opened)
                forms::unloadForm(record);
            forms::unloadForm(listWindow);
            QApplication::processEvents();
        }
        // The stakes window and the print form.
        appl->menuEntry(QStringLiteral("Indskud"))->trigger();
        QWidget* stakes = activeChild();
        ASSERT_NE(stakes, nullptr);
        inTheMiddleOfTheArea(stakes, screen);
        forms::unloadForm(stakes);
        registry.runCommand(commands::Udskriv);
        QWidget* printForm = activeChild();
        ASSERT_NE(printForm, nullptr);
        inTheMiddleOfTheArea(printForm, screen);
        forms::unloadForm(printForm);
        QApplication::processEvents();
    }

    // The dialogs, each left by its cancel at once.
    expectDialogInTheMiddle(QStringLiteral("NyKapfl"), [&] {
        appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
        person::click(person::find(activeChild(), QStringLiteral("cmdNew")));
    });
    unloadAllForms();
    expectDialogInTheMiddle(QStringLiteral("Udskrivbox"), [&] {
        registry.runCommand(commands::Udskriv);
        QWidget* printForm = activeChild();
        auto* tabs = person::find<QTabWidget>(printForm, QStringLiteral("MainTab"));
        QWidget* raceTab = person::find(printForm, QStringLiteral("KapflTab"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(raceTab)).center());
        QApplication::processEvents();
        person::clickCell(person::find<QTableView>(raceTab, QStringLiteral("DBGrid")), 0, 1);
        person::click(person::find(raceTab, QStringLiteral("Command7")));
    });
    unloadAllForms();
    expectDialogInTheMiddle(QStringLiteral("IMPORT_RESULTATER"), [&] { person::menu(appl.get(), 'f', 'd'); });
    // The remote-strike dialog, over the timing import.
    bool remoteAsked = false;
    person::whenModal<timing::IMPORT_RESULTATER>([&](timing::IMPORT_RESULTATER* d) {
        person::type(person::find<QComboBox>(d, QStringLiteral("Uge"))->lineEdit(), QStringLiteral("20"));
        expectDialogInTheMiddle(QStringLiteral("KelvorRemoteStrikeDialog"),
                                [&] { person::click(person::find(d, QStringLiteral("btnOk(1)"))); });
        remoteAsked = true;
        d->reject();
    });
    person::menu(appl.get(), 'f', 'd');
    EXPECT_TRUE(remoteAsked);
    expectDialogInTheMiddle(QStringLiteral("INDLAES_DATA"), [&] { person::menu(appl.get(), 'f', 'i'); });
    expectDialogInTheMiddle(QStringLiteral("UDLAES_DATA"), [&] { person::menu(appl.get(), 'f', 'e'); });
    const std::pair<QString, QString> entries[] = {{commands::mnuEksporterSlagadm, QStringLiteral("EksportSlagadm")},
                                                   {commands::mnuMedlWeb, QStringLiteral("MedlWeb")},
                                                   {commands::mnuGemBackup, QStringLiteral("Backup")}};
    for (const auto& [entry, name] : entries)
        expectDialogInTheMiddle(name, [&] { appl->menuEntry(entry)->trigger(); });
    // The ring chooser, as the race window's entry by serial asks it, and the clock's details, as
    // its arrivals ask them, over the race window.
    expectDialogInTheMiddle(QString::fromUtf8("VælgRingnummer"), [&] {
        (void)registry.host<lofts::RingNumberChooser>().choose({QStringLiteral("217-26-0001"), QStringLiteral("217-25-0001")});
    });
    QWidget* race = openRecordDialog("Show_KapflyvningList");
    ASSERT_NE(race, nullptr);
    expectDialogInTheMiddle(QStringLiteral("Uroplysn"), [&] {
        races::Uroplysn ask(QStringLiteral("Jens Hansen og Søn"), QStringLiteral("1"), Variant(20), race);
        ask.exec();
    });
    EXPECT_EQ(ui->texts(), QStringList());
}

// The main window un-maximised to a small size: the stakes window (Ctrl+I), larger than the
// area, opens at the size it was made with, whole in its frame and its caption in view; the area
// shows scroll bars, and by clicks on them a person brings "Luk" into view and closes the window.
TEST_F(WindowLayout, AWindowLargerThanTheAreaIsReachedByTheAreasScrollBars)
{
    start();
    appl->showNormal();
    appl->resize(560, 400);
    ASSERT_TRUE(waitForEvent([&] { return appl->size() == QSize(560, 400); }));
    person::key(Qt::Key_I, Qt::ControlModifier);
    QPointer<QWidget> stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    QMdiSubWindow* frame = frameOf(stakes);
    ASSERT_TRUE(waitForEvent([&] { return stakes->isVisible() && frame->isVisible(); }));
    QApplication::processEvents();

    QWidget* viewport = appl->mdiArea()->viewport();
    ASSERT_FALSE(QRect(QPoint(0, 0), viewport->size()).contains(QRect(QPoint(0, 0), stakes->size())))
        << "the window is larger than the area";
    EXPECT_EQ(stakes->size(), stakes->size().expandedTo(stakes->minimumSizeHint())) << "not squeezed below its controls";
    EXPECT_TRUE(frame->rect().contains(stakes->geometry())) << "whole in its frame, not cut off by it";
    EXPECT_GE(frame->x(), 0) << "its caption in view";
    EXPECT_GE(frame->y(), 0) << "its caption in view";

    QScrollBar* across = appl->mdiArea()->horizontalScrollBar();
    QScrollBar* down = appl->mdiArea()->verticalScrollBar();
    EXPECT_EQ(across->isVisible(), frame->geometry().right() >= viewport->width()) << "a bar across where it reaches past";
    EXPECT_EQ(down->isVisible(), frame->geometry().bottom() >= viewport->height()) << "a bar down where it reaches past";
    QWidget* luk = person::find(stakes, QStringLiteral("Command1"));
    ASSERT_NE(luk, nullptr);
    const auto lukInView = [&] {
        return viewport->rect().contains(QRect(luk->mapTo(viewport, QPoint(0, 0)), luk->size()));
    };
    EXPECT_FALSE(lukInView());
    // Clicks on each bar's track past its handle, a page at a time, to its end.
    for (QScrollBar* bar : {across, down}) {
        const QPoint end = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - bar->height() - 2, bar->height() / 2)
                                                                : QPoint(bar->width() / 2, bar->height() - bar->width() - 2);
        for (int page = 0; page < 20 && bar->isVisible() && bar->value() < bar->maximum(); ++page) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, end);
            QApplication::processEvents();
        }
    }
    EXPECT_TRUE(lukInView()) << "\"Luk\" scrolled into view";
    person::click(luk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(stakes.isNull()) << "\"Luk\" closed the window";
    EXPECT_EQ(ui->texts(), QStringList());
}

// The main window made small and grown again by a person's hand on openbox's frame, the lists
// open as wide as the area was: scrolled while small, the area keeps no scroll bars and no offset
// once every child fits again.
class SmallMainWindow : public WindowLayout {
protected:
    QScrollBar* across() const { return appl->mdiArea()->horizontalScrollBar(); }
    QScrollBar* down() const { return appl->mdiArea()->verticalScrollBar(); }

    // The main window at its ordinary size, maximised by openbox first where `openMaximised`
    // says so, with the race, loft and championship lists open, filling the area as it is then.
    void openLists(bool openMaximised)
    {
        start();
        appl->showNormal();
        appl->resize(1024, 740);
        ASSERT_TRUE(waitForEvent([&] { return appl->size() == QSize(1024, 740); }));
        if (openMaximised) {
            ASSERT_TRUE(doubleClickTitle(true));
        }
        for (Qt::Key list : {Qt::Key_K, Qt::Key_S, Qt::Key_M}) {
            person::key(list, Qt::ControlModifier);
            ASSERT_TRUE(waitForEvent([&] { return activeChild() && activeChild()->isVisible(); }));
        }
        ASSERT_EQ(frameOf(activeChild())->width(), appl->mdiArea()->viewport()->width()) << "a list as wide as the area";
        if (openMaximised) {
            ASSERT_TRUE(doubleClickTitle(false));
        }
    }

    // The frame's top-left corner dragged through openbox until the main window is `size`.
    bool resizeByCorner(QSize size)
    {
        const QPoint corner = appl->frameGeometry().topLeft();
        const QSize from = appl->size();
        const QSize change = from - size;
        QPoint last;
        const bool done = dragOnDesktop(corner, corner + QPoint(change.width(), change.height()), 12, [&](QPoint at) {
            last = at;
            const QPoint moved = at - corner;
            return appl->size() == from - QSize(moved.x(), moved.y());
        });
        if (!done)
            ADD_FAILURE() << "dragged from " << corner.x() << "," << corner.y() << " (frame "
                          << appl->frameGeometry().x() << "," << appl->frameGeometry().y() << " "
                          << appl->frameGeometry().width() << "x" << appl->frameGeometry().height() << ", window "
                          << appl->geometry().x() << "," << appl->geometry().y() << " " << appl->width() << "x"
                          << appl->height() << ") to " << last.x() << "," << last.y() << ", pointer at "
                          << QCursor::pos().x() << "," << QCursor::pos().y();
        return done;
    }

    // openbox's maximise (or its undoing): a double click on the main window's title.
    bool doubleClickTitle(bool maximised)
    {
        if (maximised)
            normalFrame_ = appl->frameGeometry();
        const QPoint title(appl->frameGeometry().center().x(), (appl->frameGeometry().top() + appl->geometry().top()) / 2);
        const bool sent = QProcess::execute(QStringLiteral("xdotool"),
                                            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(title.x()),
                                             QString::number(title.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")})
                          == 0;
        const QRect screen = appl->screen()->availableGeometry();
        return sent && waitForEvent([&] {
                   // Back where it was, its frame too: the window's size may come before its
                   // place, and a drag by the corner needs both.
                   return maximised ? appl->isMaximized() && appl->frameGeometry() == screen
                                    : !appl->isMaximized() && appl->size() == QSize(1024, 740)
                                          && appl->frameGeometry() == normalFrame_;
               });
    }
    QRect normalFrame_;

    // Clicks on each bar's track past its handle, a page at a time, to its end.
    void scrollToTheEnds()
    {
        for (QScrollBar* bar : {across(), down()}) {
            const QPoint end = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - bar->height() - 2, bar->height() / 2)
                                                                    : QPoint(bar->width() / 2, bar->height() - bar->width() - 2);
            for (int page = 0; page < 20 && bar->isVisible() && bar->value() < bar->maximum(); ++page) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, end);
                QApplication::processEvents();
            }
        }
        ASSERT_GT(across()->value(), 0);
        ASSERT_GT(down()->value(), 0);
    }

    // Every child as it was placed, none scrolled, and the area without bars.
    void expectUnscrolled(const QMap<QString, QPoint>& placed)
    {
        QApplication::processEvents(); // the area shows or hides its bars a turn after their range changed
        for (QScrollBar* bar : {across(), down()})
            EXPECT_FALSE(bar->isVisible()) << (bar == across() ? "a bar across" : "a bar down") << ", at " << bar->value()
                                           << " of " << bar->minimum() << ".." << bar->maximum();
        for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
            EXPECT_EQ(sub->pos(), placed.value(sub->widget()->objectName())) << sub->widget()->objectName().toStdString();
    }

    QMap<QString, QPoint> placed() const
    {
        QMap<QString, QPoint> at;
        for (QMdiSubWindow* sub : appl->mdiArea()->subWindowList())
            at.insert(sub->widget()->objectName(), sub->pos());
        return at;
    }
};

// Grown back by the frame's corner to the size the lists were opened at, or by openbox's maximise
// to the maximised size they were opened at: the children fit only without the bars.
TEST_F(SmallMainWindow, GrownBackTheAreaShowsNoScrollBarsOnceEveryChildFits)
{
    for (const bool maximise : {false, true}) {
        SCOPED_TRACE(maximise ? "maximised by openbox" : "grown by the frame's corner");
        openLists(maximise);
        const QMap<QString, QPoint> before = placed();
        const QSize ordinary = appl->size();
        ASSERT_TRUE(resizeByCorner(QSize(560, 400)));
        scrollToTheEnds();
        if (maximise)
            ASSERT_TRUE(doubleClickTitle(true));
        else
            ASSERT_TRUE(resizeByCorner(ordinary));
        expectUnscrolled(before);
        unloadWindows();
        appl.reset();
    }
}

// A list opened while the small area was scrolled lies past the grown area, which keeps its bars;
// once it closes (Ctrl+F4), the other children fit and the bars and the offset go.
TEST_F(SmallMainWindow, AChildClosedLeavesNoScrollBarsWhereTheOthersFit)
{
    openLists(false);
    const QMap<QString, QPoint> before = placed();
    const QSize ordinary = appl->size();
    ASSERT_TRUE(resizeByCorner(QSize(560, 400)));
    scrollToTheEnds();
    person::key(Qt::Key_I, Qt::ControlModifier);
    QPointer<QWidget> stakes = activeChild();
    ASSERT_TRUE(waitForEvent([&] { return stakes && stakes->isVisible(); }));
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    ASSERT_TRUE(resizeByCorner(ordinary));
    EXPECT_TRUE(across()->isVisible() && down()->isVisible()) << "the stakes window reaches past the area";
    person::key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(waitForEvent([&] { return stakes.isNull(); }));
    expectUnscrolled(before);
}

// Once a wait of the test failed, the later cases have no wait left: a window that comes up in the
// middle a moment later is not named off-centre, the case says it was not checked.
TEST_F(WindowLayout, AfterAFailedWaitALaterCaseSaysItWasNotChecked)
{
    // Shown, in the middle, a moment after it is checked.
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Later"));
    dialog.resize(200, 100);
    dialog.move(0, 0);
    QTimer::singleShot(50, &dialog, [&dialog] {
        dialog.move(dialog.screen()->availableGeometry().center() - dialog.rect().center());
        dialog.show();
    });
    testWithFailedWait() = ::testing::UnitTest::GetInstance()->current_test_info();
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        expectInTheMiddleOfTheScreen(&dialog);
    }
    testWithFailedWait() = nullptr;
    ASSERT_EQ(failures.size(), 1);
    const std::string said = failures.GetTestPartResult(0).message();
    EXPECT_NE(said.find("not checked"), std::string::npos) << said;
    EXPECT_EQ(said.find("off by"), std::string::npos) << said;
}

// The exchange dialogs have fixed frames: held at their opening size, so a window manager draws
// no resize handle along their bottom edge and offers no maximise button; no minimise or
// maximise hint either.
TEST_F(WindowLayout, TheExchangeDialogsOpenWithFixedFrames)
{
    open();
    auto expectFixed = [](QDialog* d) {
        EXPECT_EQ(d->minimumSize(), d->size()) << d->objectName().toStdString();
        EXPECT_EQ(d->maximumSize(), d->size()) << d->objectName().toStdString();
        EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        d->reject();
    };
    person::whenModal<fedimport::INDLAES_DATA>(expectFixed);
    person::menu(appl.get(), 'f', 'i');
    person::whenModal<fedexport::UDLAES_DATA>(expectFixed);
    person::menu(appl.get(), 'f', 'e');
    person::whenModal<timing::IMPORT_RESULTATER>(expectFixed);
    person::menu(appl.get(), 'f', 'd');
    EXPECT_EQ(ui->texts(), QStringList());
}

// A click on the race in the list and one on "Rediger", as a secretary opens this week's race:
// the release date takes the typing, not the tab row the sub-window would give it first.
TEST_F(WindowLayout, ARaceOpenedFromTheListTakesItsReleaseDateFirst)
{
    open();
    appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    auto* grid = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    ASSERT_NE(grid, nullptr);
    person::clickCell(grid, 0, 1);
    person::click(person::find(list, QStringLiteral("cmdEdit")));
    QApplication::processEvents();
    QWidget* dialog = activeChild();
    ASSERT_NE(dialog, list);
    EXPECT_EQ(focusedName(), QStringLiteral("Slipdato"));
}

// The print form's "Udskriv", "Skærm" and "Udskriv" in the print box: the print comes in front of
// the print form, also once the main window is active again after the box (a window manager
// gives the activation back only then).
TEST_F(WindowLayout, APrintShownOnTheScreenComesInFrontOfThePrintForm)
{
    open();
    // A placed pigeon, for the result to have a line.
    exec("UPDATE Kapflyvninger SET Beregn = False");
    exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Placering, Slagnr, "
                           "Slagialt, ForeningIalt, [Meter / min]) SELECT '217-26-0001', RecordCounter, 20, 'Jens Hansen "
                           "og Søn', 'A', 1, 1, 1, 1, 1200 FROM Kapflyvninger"));
    registry.runCommand(commands::Udskriv);
    QWidget* printForm = activeChild();
    ASSERT_EQ(printForm->objectName(), QStringLiteral("Udskrift"));
    auto* tabs = person::find<QTabWidget>(printForm, QStringLiteral("MainTab"));
    QWidget* raceTab = person::find(printForm, QStringLiteral("KapflTab"));
    ASSERT_TRUE(tabs && raceTab);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(raceTab)).center());
    QApplication::processEvents();
    person::clickCell(person::find<QTableView>(raceTab, QStringLiteral("DBGrid")), 0, 1);
    person::whenModal<printing::Udskrivbox>([&](printing::Udskrivbox* box) {
        person::click(person::find(box, QString::fromUtf8("OptionSkærm")));
        person::click(person::find(box, QStringLiteral("Udskriv")));
    });
    person::click(person::find(raceTab, QStringLiteral("Command7")));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(appl.get());
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList());
    ASSERT_NE(activeChild(), nullptr);
    EXPECT_EQ(activeChild()->objectName(), QStringLiteral("ReportForm"));
}

} // namespace
} // namespace pv::test
