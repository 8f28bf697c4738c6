#include "platform/forms/activation_watch.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "tests/support/window_testing.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace pv::forms {
namespace {

bool hourglass()
{
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST(SetBusy, NestedSectionsShowTheHourglassFromFirstEntryToLastRelease)
{
    installBusyCursor();
    ASSERT_EQ(busyCount(), 0);
    SetBusy(true);
    EXPECT_TRUE(hourglass());
    SetBusy(true);
    SetBusy(false);
    EXPECT_TRUE(hourglass()) << "the inner pair changes nothing visible";
    SetBusy(false);
    EXPECT_FALSE(hourglass());
    EXPECT_EQ(busyCount(), 0);
}

TEST(SetBusy, AnUnmatchedReleaseNeverDrivesTheCountBelowZero)
{
    installBusyCursor();
    SetBusy(false);
    SetBusy(false);
    EXPECT_EQ(busyCount(), 0);
    SetBusy(true);
    EXPECT_TRUE(hourglass()) << "the next entry shows the hourglass again";
    {
        BusySection inner;
        EXPECT_EQ(busyCount(), 2);
    }
    SetBusy(false);
    EXPECT_FALSE(hourglass());
    EXPECT_EQ(busyCount(), 0);
}

TEST(WindowRegistry, LoadedWindowsAreFoundByExactNameWhetherShownOrNot)
{
    auto* print = new QDialog;
    print->setObjectName("Udskrift");
    loadForm(print);
    auto* other = new QDialog;
    other->setObjectName("SlagList");
    loadForm(other);
    loadForm(other); // once only

    EXPECT_TRUE(IsFormLoaded("Udskrift")) << "loaded though never shown";
    EXPECT_FALSE(IsFormLoaded("udskrift")) << "names compare case-sensitively";
    EXPECT_EQ(loadedForms(), (QList<QWidget*>{print, other}));

    QPointer<QDialog> watch(print);
    unloadForm(findForm("Udskrift"));
    EXPECT_FALSE(IsFormLoaded("Udskrift")) << "unloaded at once, deleted later";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());

    delete other; // a window destroyed without an unload leaves the registry too
    EXPECT_FALSE(IsFormLoaded("SlagList"));
    EXPECT_TRUE(loadedForms().isEmpty());
}

class Refusing : public QWidget {
public:
    bool allow = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (!allow)
            e->ignore();
    }
};

TEST(WindowRegistry, AWindowThatRefusesToCloseStaysLoaded)
{
    auto* w = new Refusing;
    w->setObjectName("KapflyvningerDialog");
    loadForm(w);
    EXPECT_FALSE(unloadForm(w));
    EXPECT_TRUE(IsFormLoaded("KapflyvningerDialog"));
    delete w;
}

// Its close ran the pending deletions, its own among them (it was unloaded a moment before).
class GoneAsItCloses : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->accept();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(WindowRegistry, AWindowGoneWhileItClosesIsUnloadedWithoutTouchingIt)
{
    QPointer<QWidget> w = new GoneAsItCloses;
    w->setObjectName("Udskrift");
    loadForm(w);
    w->show();
    w->deleteLater();
    EXPECT_TRUE(unloadForm(w));
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(IsFormLoaded("Udskrift"));
}

TEST(MdiFrame, ChildrenAreLoadedWindowsPlacedInTheClientArea)
{
    MdiFrame frame;
    frame.resize(800, 600);
    frame.show();
    auto* child = new QWidget;
    child->setObjectName("ReportForm");
    QMdiSubWindow* sub = frame.addChild(child);
    sub->resize(200, 100);
    child->show();
    EXPECT_TRUE(IsFormLoaded("ReportForm"));
    EXPECT_EQ(MdiFrame::instance(), &frame);

    CenterForm(child);
    const QSize area = frame.mdiArea()->viewport()->size();
    EXPECT_EQ(sub->pos(), QPoint((area.width() - 200) / 2, (area.height() - 100) / 2));

    MaximizeChild(child);
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), area));
    EXPECT_FALSE(sub->isMaximized());

    EXPECT_TRUE(unloadForm(child));
    EXPECT_FALSE(IsFormLoaded("ReportForm"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.children().isEmpty());
}

// The main window shown and active, as the program starts it.
bool shownAndActive(MdiFrame& frame)
{
    frame.resize(800, 600);
    return test::showActive(&frame);
}

// The user goes from the print form to a loft list made earlier and back, then opens a print and
// closes it: the window under it, the print form, comes back, not the next one made.
TEST(MdiFrame, ClosingAChildBringsBackTheOneActiveBeforeIt)
{
    MdiFrame frame;
    ASSERT_TRUE(shownAndActive(frame));
    for (const char* name : {"SlagList", "KapflyvningerList", "Udskrift"}) {
        auto* child = new QWidget;
        child->setObjectName(QString::fromLatin1(name));
        frame.addChild(child);
        child->show();
    }
    const auto named = [&](const char* name) { return frame.findChild<QWidget*>(QString::fromLatin1(name)); };
    frame.activate(named("SlagList"));
    frame.activate(named("Udskrift"));
    auto* report = new QWidget;
    report->setObjectName("ReportForm");
    frame.addChild(report);
    report->show();
    frame.activate(report);
    ASSERT_EQ(frame.activeChild(), report);

    EXPECT_TRUE(unloadForm(report));
    QApplication::processEvents();
    ASSERT_NE(frame.activeChild(), nullptr);
    EXPECT_EQ(frame.activeChild()->objectName(), QStringLiteral("Udskrift"));
    for (QWidget* w : frame.children())
        unloadForm(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The keys a person who learnt this kind of program presses, whatever key scheme the platform
// has: Ctrl+F6 and Ctrl+Tab go round the child windows, Shift back; Ctrl+F4 and Ctrl+W close the
// active one as its close box does, its own refusal keeping it.
TEST(MdiFrame, TheChildWindowKeysAreTheSameOnEveryPlatform)
{
    MdiFrame frame;
    ASSERT_TRUE(shownAndActive(frame));
    QList<QLineEdit*> boxes;
    for (const char* name : {"SlagList", "KapflyvningerList", "Udskrift"}) {
        auto* child = new QWidget;
        child->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(child);
        boxes.append(new QLineEdit);
        layout->addWidget(boxes.back());
        frame.addChild(child);
        child->show();
    }
    const auto active = [&] { return frame.activeChild() ? frame.activeChild()->objectName() : QString(); };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &frame;
        QTest::keyClick(to, key, mods);
        QApplication::processEvents();
    };
    frame.activate(frame.children().first());
    ASSERT_EQ(active(), QStringLiteral("SlagList"));

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* then;
    } steps[] = {
        {Qt::Key_F6, ctrl, "KapflyvningerList"}, {Qt::Key_F6, ctrl, "Udskrift"},
        {Qt::Key_Tab, ctrl, "SlagList"},         {Qt::Key_F6, ctrlShift, "Udskrift"},
        {Qt::Key_Backtab, ctrlShift, "KapflyvningerList"}, {Qt::Key_Tab, ctrl, "Udskrift"},
    };
    for (const auto& step : steps) {
        press(step.key, step.mods);
        EXPECT_EQ(active(), QString::fromLatin1(step.then)) << step.key << " " << step.mods;
        EXPECT_TRUE(frame.activeChild() && frame.activeChild()->isAncestorOf(QApplication::focusWidget()))
            << "the keyboard stays behind at " << step.key;
    }

    press(Qt::Key_F4, ctrl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormLoaded("Udskrift"));
    EXPECT_EQ(frame.children().size(), 2);
    ASSERT_FALSE(active().isEmpty());
    const QString before = active();
    press(Qt::Key_W, ctrl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormLoaded(before));
    EXPECT_EQ(frame.children().size(), 1);

    // A child that refuses its close keeps it by the keys too.
    auto* refusing = new Refusing;
    refusing->setObjectName("Indskud");
    frame.addChild(refusing);
    refusing->show();
    frame.activate(refusing);
    press(Qt::Key_F4, ctrl);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(IsFormLoaded("Indskud"));
    EXPECT_TRUE(refusing->isVisible());
    refusing->allow = true;
    for (QWidget* w : frame.children())
        unloadForm(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The race list's "&Ny" and the main window's "Vi&nduer" share Alt+N: the key is the active
// window's button, as the user in that window means it; a letter only the menu has opens the menu.
TEST(MdiFrame, AnAltLetterOfTheActiveChildsButtonBeatsTheMenuWithTheSameLetter)
{
    MdiFrame frame;
    QMenu* windows = frame.menuBar()->addMenu(QStringLiteral("Vi&nduer"));
    windows->addAction(QStringLiteral("Fordel &lodret"));
    frame.menuBar()->addMenu(QStringLiteral("&Filer"))->addAction(QStringLiteral("&Afslut"));
    frame.resize(800, 600);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&frame));
    auto* child = new QWidget;
    child->setObjectName("KapflyvningerList");
    auto* grid = new QLineEdit(child);
    auto* ny = new QPushButton(QStringLiteral("&Ny"), child);
    (new QVBoxLayout(child))->addWidget(grid);
    child->layout()->addWidget(ny);
    int clicks = 0;
    QObject::connect(ny, &QPushButton::clicked, [&] { ++clicks; });
    frame.addChild(child);
    child->show();
    frame.activate(child);
    grid->setFocus();

    for (int press = 1; press <= 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(clicks, press);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(popup, nullptr) << "Alt+F opens Filer";
    if (popup)
        popup->close();
    unloadForm(child);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only the program's main window holds child windows: another main window with an area of its
// own takes none, and a child window without the program's is refused as a programming error.
TEST(MdiFrame, OnlyTheProgramsMainWindowTakesChildren)
{
    ASSERT_EQ(MdiFrame::instance(), nullptr);
    QMainWindow other;
    auto* otherArea = new QMdiArea;
    other.setCentralWidget(otherArea);
    EXPECT_EQ(mainMdiArea(), nullptr);
    QPointer<QWidget> alone = new QWidget;
    alone->setObjectName("SlagList");
    EXPECT_THROW(showChildWindow(alone), std::logic_error);
    EXPECT_TRUE(otherArea->subWindowList().isEmpty());
    EXPECT_FALSE(IsFormLoaded("SlagList"));
    EXPECT_THROW(bringToFront(alone), std::logic_error);
    delete alone;

    MdiFrame frame;
    EXPECT_EQ(mainMdiArea(), frame.mdiArea());
    auto* child = new QWidget;
    child->setObjectName("SlagList");
    showChildWindow(child);
    EXPECT_TRUE(IsFormLoaded("SlagList"));
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(addMdiChild(nullptr, new QWidget(child)), nullptr);
}

// A dialog whose layout decides its size: centring it in its constructor used the size it had
// before the layout ran.
class GrowingDialog : public QDialog {
public:
    explicit GrowingDialog(QSize content)
    {
        auto* filler = new QWidget;
        filler->setMinimumSize(content);
        (new QVBoxLayout(this))->addWidget(filler);
        CenterForm(this);
    }
};

TEST(CenterForm, CentresAWindowWhenShownWithTheSizeItEndsWithAndKeepsItOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        QSize content;
        const char* what;
    } cases[] = {{QSize(300, 200), "small"},
                 {QSize(500, screen.height() - 150), "tall: its buttons stay on the screen"},
                 {QSize(screen.width() - 40, screen.height() + 300), "taller than the screen can hold"}};
    // Where the window should stand once its frame is round it; the window manager puts the frame
    // there in its own time (later on a busy machine), so the test waits for it rather than a turn.
    const auto placed = [&](const QRect& frame) {
        const bool onScreen = frame.height() <= screen.height() ? screen.contains(frame) : frame.top() == screen.top();
        const bool centredX = frame.width() >= screen.width() || std::abs(frame.center().x() - screen.center().x()) <= 1;
        const bool centredY = frame.height() >= screen.height() || std::abs(frame.center().y() - screen.center().y()) <= 1;
        return onScreen && centredX && centredY;
    };
    for (const auto& c : cases) {
        GrowingDialog d(c.content);
        d.show();
        ASSERT_TRUE(test::waitForWindowExposed(&d));
        (void)test::waitForEvent([&] { return d.frameGeometry().size() != d.size() && placed(d.frameGeometry()); });
        const QRect frame = d.frameGeometry();
        if (frame.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(frame)) << c.what;
        } else {
            EXPECT_EQ(frame.top(), screen.top()) << c.what << ": its caption stays on the screen";
        }
        if (frame.size().width() < screen.width()) {
            EXPECT_NEAR(frame.center().x(), screen.center().x(), 1) << c.what;
        }
        if (frame.size().height() < screen.height()) {
            EXPECT_NEAR(frame.center().y(), screen.center().y(), 1) << c.what;
        }
    }

    QWidget shown;
    shown.resize(300, 200);
    shown.show();
    CenterForm(&shown);
    EXPECT_NEAR(shown.frameGeometry().center().x(), screen.center().x(), 1) << "a shown window moves at once";
}

// A window is centred with its frame only once the window manager has finished that frame: one
// read while it was still being put together (a frame smaller than the window, as the splash met
// it, or beside it; or none yet round a window the window manager decorates) would place the
// window far from the middle, or leave it placed without its title bar.
TEST(CenterForm, MeasuresOnlyAFrameTheWindowManagerHasFinished)
{
    const QRect window(100, 100, 300, 200);
    const struct {
        const char* what;
        QRect frame;
        bool decorated;
        bool whole;
    } cases[] = {
        {"a title bar and borders round a decorated window", QRect(96, 70, 308, 234), true, true},
        {"none yet round a decorated window", window, true, false},
        {"an undecorated window (the splash) is its own frame", window, false, true},
        {"smaller than the window, the splash's", QRect(100, 100, 1, 1), false, false},
        {"smaller than a decorated window", QRect(100, 100, 300, 20), true, false},
        {"beside the window", QRect(96, 300, 308, 234), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frameIsWhole(c.frame, window, c.decorated), c.whole) << c.what;
}

// The window manager may finish a window's frame after the window was first painted, without
// moving it: the frame is read again until it is whole, and the window is centred with it. The
// window here is one the window manager leaves alone; the test gives it its frame, late, as the
// window manager tells it (_NET_FRAME_EXTENTS: left, right, top, bottom).
TEST(CenterForm, PlacesAWindowAgainWhenItsFrameComesLate)
{
    QWidget w(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint);
    w.resize(300, 200);
    CenterForm(&w);
    w.show();
    ASSERT_TRUE(test::waitForWindowExposed(&w));
    letPendingEventsRun();
    ASSERT_EQ(w.frameGeometry(), w.geometry()) << "no frame yet";
    ASSERT_EQ(QProcess::execute(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("-f"),
                                 QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                                 QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("5,5,25,5")}),
              0);
    const QRect screen = w.screen()->availableGeometry();
    // The frame is read again within a turn of its 50 ms asks, which end after two seconds: a
    // window not placed in far more than that never will be.
    const bool placed = QTest::qWaitFor(
        [&] {
            const QRect frame = w.frameGeometry();
            return frame.height() == 230 && std::abs(frame.center().y() - screen.center().y()) <= 1;
        },
        8000);
    EXPECT_TRUE(placed) << "the frame, read as " << w.frameGeometry().height() << " high, centred at "
                        << w.frameGeometry().center().y() << " on a screen centred at " << screen.center().y();
}

// A fixed dialog frame holds the size the dialog shows with, widened first to a title wider than
// its contents (the window manager would cut it), centred as it ends up; one with a fixed width
// keeps it.
TEST(FixedDialogFrames, HoldTheShownSizeWideEnoughForTheTitle)
{
    installFixedDialogFrames();
    const QString title = QStringLiteral("Overfør data til/fra WEB-medlemsprogram");
    QDialog d(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    d.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QPushButton(QStringLiteral("Luk"), &d));
    CenterForm(&d);
    d.show();
    ASSERT_TRUE(test::waitForWindowExposed(&d));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame comes round the window in the window manager's own time.
    (void)test::waitForEvent([&] {
        return d.frameGeometry().size() != d.size() && std::abs(d.frameGeometry().center().x() - screen.center().x()) <= 1;
    });
    EXPECT_GE(d.width(), titleBarWidth(&d));
    EXPECT_GT(titleBarWidth(&d), d.sizeHint().width()) << "the title is the wider";
    EXPECT_EQ(d.minimumSize(), d.size());
    EXPECT_EQ(d.maximumSize(), d.size());
    EXPECT_NEAR(d.frameGeometry().center().x(), screen.center().x(), 1);

    QDialog narrow(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    narrow.setWindowTitle(title);
    narrow.setFixedSize(120, 80);
    narrow.show();
    ASSERT_TRUE(test::waitForWindowExposed(&narrow));
    EXPECT_EQ(narrow.size(), QSize(120, 80));
}

// A child made larger than the main window's area keeps the size it was made with, whole in its
// frame, its caption in view; the area's scroll bars reach the rest. Made by a resize or held at
// a fixed size, and centred by the window itself or not.
TEST(MdiFrame, AChildLargerThanTheAreaKeepsItsSizeAndTheAreaScrolls)
{
    MdiFrame frame;
    frame.resize(400, 300);
    ASSERT_TRUE(test::showActive(&frame));
    const QSize made(640, 480);
    const struct {
        const char* what;
        bool fixed;
        bool centred;
    } cases[] = {{"resized", false, false}, {"resized, centred", false, true}, {"fixed, centred", true, true}};
    for (const auto& c : cases) {
        auto* child = new QWidget;
        auto* boxes = new QVBoxLayout(child);
        for (int i = 0; i < 8; ++i)
            boxes->addWidget(new QLineEdit(child));
        if (c.fixed)
            child->setFixedSize(made);
        else
            child->resize(made);
        if (c.centred)
            CenterForm(child);
        QPointer<QMdiSubWindow> sub = frame.addChild(child);
        child->show();
        ASSERT_TRUE(test::waitForEvent([&] { return sub->isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(child->size(), made) << c.what;
        EXPECT_TRUE(sub->rect().contains(child->geometry())) << c.what << ": whole in its frame";
        EXPECT_EQ(sub->pos(), QPoint(0, 0)) << c.what << ": its caption in view";
        EXPECT_TRUE(frame.mdiArea()->horizontalScrollBar()->isVisible()) << c.what;
        EXPECT_TRUE(frame.mdiArea()->verticalScrollBar()->isVisible()) << c.what;
        unloadForm(child);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

TEST(MdiFrame, EveryWayOutOfAChildClosesItsFrame)
{
    MdiFrame frame;
    frame.resize(800, 600);
    frame.show();
    const struct {
        const char* way;
        std::function<void(QDialog*, QMdiSubWindow*)> leave;
    } ways[] = {
        {"its own close (\"Luk\")", [](QDialog* d, QMdiSubWindow*) { d->close(); }},
        {"Esc", [](QDialog* d, QMdiSubWindow*) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"hiding itself", [](QDialog* d, QMdiSubWindow*) { d->hide(); }},
        {"the frame's close button", [](QDialog*, QMdiSubWindow* sub) { sub->close(); }},
        {"an unload", [](QDialog* d, QMdiSubWindow*) { unloadForm(d); }},
    };
    for (const auto& w : ways) {
        auto* child = new QDialog;
        child->setObjectName("KapflyvningerDialog");
        QPointer<QMdiSubWindow> sub = frame.addChild(child);
        child->show();
        ASSERT_TRUE(sub->isVisible());
        w.leave(child, sub);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sub.isNull()) << w.way;
        EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty()) << w.way;
        EXPECT_FALSE(IsFormLoaded("KapflyvningerDialog")) << w.way;
    }

    // Minimised, the child is hidden by its frame, which stays.
    auto* child = new QWidget;
    QPointer<QMdiSubWindow> sub = frame.addChild(child);
    child->show();
    sub->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(sub.isNull());
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(child->isVisible());
}

TEST(TabWidget, TheDialogCanRefuseAChangeOfTab)
{
    TabWidget tabs;
    for (const char* caption : {"Generelle Informationer", "Duebestand", "Vaccination"})
        tabs.addTab(new QWidget, caption);
    QStringList log;
    bool refuse = true;
    QObject::connect(&tabs, &TabWidget::beforeTabChange, [&](TabChangeEvent& e) {
        log << QStringLiteral("before %1>%2").arg(e.from).arg(e.to);
        e.cancel = refuse && e.to == 1;
    });
    QObject::connect(&tabs, &TabWidget::tabChanged,
                     [&](int previous) { log << QStringLiteral("changed from %1 to %2").arg(previous).arg(tabs.currentIndex()); });

    tabs.show();
    QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
    EXPECT_EQ(tabs.currentIndex(), 0);
    refuse = false;
    tabs.setCurrentIndex(1);
    tabs.setCurrentIndex(2);
    EXPECT_EQ(tabs.currentIndex(), 2);
    EXPECT_EQ(tabs.previousTab(), 1);
    EXPECT_EQ(log, (QStringList{"before 0>1", "before 0>1", "changed from 0 to 1", "before 1>2",
                                "changed from 1 to 2"}));
}

TEST(TabWidget, AHandlerMaySelectAThirdTabInstead)
{
    TabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QWidget, QString::number(i));
    tabs.setCurrentIndex(1);
    QObject::connect(&tabs, &TabWidget::beforeTabChange, [&](TabChangeEvent& e) {
        if (e.to == 2) {
            e.cancel = true;
            tabs.setCurrentIndex(0); // the race dialog goes back to its first tab
        }
    });
    tabs.setCurrentIndex(2);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

// A window with a table of 20 rows and a list to drop under its current cell.
struct DropDownWindow {
    QWidget window;
    QStandardItemModel model{20, 3};
    QTableView* grid = new QTableView(&window);
    QListWidget* list = new QListWidget(&window);

    explicit DropDownWindow(int height)
    {
        window.resize(400, height);
        grid->setModel(&model);
        grid->setGeometry(10, 20, 380, height - 30);
        list->resize(100, 50);
        list->hide();
        window.show();
    }
    QRect cellRect(int row, int column) const
    {
        QRect r = grid->visualRect(model.index(row, column));
        return QRect(grid->viewport()->mapTo(&window, r.topLeft()), r.size());
    }
};

TEST(ShowDropDownList, OpensUnderTheCurrentCellAtTheColumnsLeftEdge)
{
    DropDownWindow w(400);
    w.grid->setCurrentIndex(w.model.index(1, 2));
    ShowDropDownList(w.list, w.grid, 0, 0);
    const QRect cell = w.cellRect(1, 2);
    // Just below the cell and the grid line under it.
    EXPECT_EQ(w.list->geometry(), QRect(cell.left(), cell.bottom() + 2, 100, 121));
    EXPECT_TRUE(w.list->isVisible());

    ShowDropDownList(w.list, w.grid, 7, 3);
    EXPECT_EQ(w.list->pos(), QPoint(cell.left() + 7, cell.bottom() + 5)) << "offsets are added";

    // A long item widens the list so that it is read whole.
    const QString longest = QString::fromUtf8("001 - Jens Hansen og Søn, Nørre Åby");
    w.list->addItems({QStringLiteral("002 - Per"), longest});
    ShowDropDownList(w.list, w.grid, 0, 0);
    EXPECT_GT(w.list->viewport()->width(), w.list->fontMetrics().horizontalAdvance(longest));
}

TEST(ShowDropDownList, IsMovedUpToEndAtTheWindowsBottomAndCutToItsHeight)
{
    DropDownWindow w(300);
    w.grid->setCurrentIndex(w.model.index(w.grid->rowAt(w.grid->viewport()->height() - 2), 0));
    ShowDropDownList(w.list, w.grid, 0, 0);
    EXPECT_EQ(w.list->geometry().bottom(), 299);
    EXPECT_EQ(w.list->height(), 121);

    DropDownWindow small(80);
    small.grid->setCurrentIndex(small.model.index(0, 0));
    ShowDropDownList(small.list, small.grid, 0, 0);
    EXPECT_EQ(small.list->y(), 0);
    EXPECT_EQ(small.list->height(), 80);
}

TEST(SendKeysNumLock, DeliversTheKeysToTheFocusedWidgetBeforeReturning)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());

    SendKeysNumLock("ab{Tab}C");
    EXPECT_EQ(first->text(), "ab");
    EXPECT_EQ(second->text(), "C");
    EXPECT_TRUE(second->hasFocus());
    SendKeysNumLock("+{Tab}");
    EXPECT_TRUE(first->hasFocus());

    SendKeys("{End}x"); // queued: arrives later
    EXPECT_EQ(first->text(), "ab");
    QCoreApplication::processEvents();
    EXPECT_EQ(first->text(), "abx");
}

// A handler that lets the waiting events run hears whether its window still stands: a close
// queued before it (Ctrl+F4, sent as the program sends keys) closes the child window, and the
// events it sets going delete it, after which the handler touches nothing of it.
TEST(LetPendingEventsRun, TellsWhenTheEventsDeletedTheWindow)
{
    MdiFrame frame;
    ASSERT_TRUE(shownAndActive(frame));
    auto* child = new QWidget;
    auto* box = new QLineEdit(child);
    (new QVBoxLayout(child))->addWidget(box);
    const QPointer<QWidget> window = child;
    frame.addChild(child);
    child->show();
    frame.activate(child);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, test::kEventWaitMs));

    SendKeys("^{F4}");
    // As a handler that goes on: it pumps again for as long as it hears its window stands (a
    // window that went is never handed on: the answer must say so).
    bool stands = true;
    for (int pump = 0; pump < 5 && stands && !window.isNull(); ++pump)
        stands = letPendingEventsRun(child);
    EXPECT_FALSE(stands);
    EXPECT_TRUE(window.isNull());
}

// A window's activation callback runs inside Qt's show and activation of the window, which go on
// afterwards: letting events run there is a programming error, which the pump throws. A message
// box's own loop opened there is a run of its own, where they may.
TEST(LetPendingEventsRun, ThrowsInsideAnActivationButNotInALoopOpenedThere)
{
    MdiFrame frame;
    ASSERT_TRUE(shownAndActive(frame));
    auto* child = new QWidget;
    QStringList pumps;
    auto pump = [&pumps](const QString& where) {
        try {
            letPendingEventsRun();
            pumps << "ran " + where;
        } catch (const std::logic_error&) {
            pumps << "thrown " + where;
        }
    };
    new ActivationWatch(child, [&] {
        if (!pumps.isEmpty())
            return;
        pump("in the activation");
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            pump("in its loop");
            loop.quit();
        });
        loop.exec();
    });
    frame.addChild(child);
    child->show();
    EXPECT_EQ(pumps, (QStringList{"thrown in the activation", "ran in its loop"}));
    EXPECT_NO_THROW(letPendingEventsRun());
}

// A callback may end its own watch (the window stops following its activation): nothing of the
// watch is read after it, so no later activation runs it, and the show goes on without it.
TEST(ActivationWatch, ACallbackThatEndsItsWatchLeavesItUnread)
{
    MdiFrame frame;
    ASSERT_TRUE(shownAndActive(frame));
    auto* child = new QWidget;
    int calls = 0;
    QPointer<ActivationWatch> watch;
    watch = new ActivationWatch(child, [&] {
        ++calls;
        delete watch.data();
    });
    frame.addChild(child);
    child->show();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.isNull());
    auto* other = new QWidget;
    frame.addChild(other);
    other->show();
    frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
    frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    EXPECT_EQ(frame.mdiArea()->activeSubWindow(), child->parentWidget());
    EXPECT_EQ(calls, 1);
}

// In the running program such a pump is logged and skipped, never thrown through Qt's delivery of
// the signal or event it sits in: the events it would have let run wait until the hold is over.
TEST(LetPendingEventsRun, TheRunningProgramLogsAForbiddenPumpAndRunsNothingThere)
{
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        logged << text;
    });
    skipForbiddenPumps();
    int ran = 0;
    QTimer::singleShot(0, [&ran] { ++ran; });
    {
        const NoEventsRunHere hold("a test holds");
        EXPECT_NO_THROW(letPendingEventsRun());
    }
    skipForbiddenPumps(false);
    qInstallMessageHandler(before);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(logged, QStringList{"letPendingEventsRun: no events may run while a test holds; the events wait until it is done"});
    letPendingEventsRun();
    EXPECT_EQ(ran, 1);
}

TEST(KeyDownHook, ReturnsEmpty)
{
    EXPECT_TRUE(KeyDownHook(13).isEmpty());
}

} // namespace
} // namespace pv::forms
