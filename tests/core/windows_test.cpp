/*
 * Drives the main window, splash, dialogs and pickers through their own widgets and checks what
 * they show, what they store and which messages they raise. ScriptedInteraction answers message
 * boxes from answers queued beforehand, so an answer has to be set before the click that needs it.
 * The menu tests put a scoped command registry in place before building the window, because the
 * entries depend on what is registered. The start-up tests let a timer play the user while
 * Start_Application blocks. The splash tests also question the X server, and so need a running
 * window manager and the xprop, xwininfo and xdotool programs.
 */
#include "tests/core/club_fixture.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/waits.h"
#include "tests/support/window_testing.h"

#include "core/ui/Appl.h"
#include "core/ui/FileList.h"
#include "core/ui/Filplacering.h"
#include "core/ui/Logon.h"
#include "core/ui/SkiftPassword.h"
#include "core/ui/Splash.h"
#include "core/app_password.h"
#include "core/logon_check.h"
#include "core/ui/startup_windows.h"
#include "core/window_kinds.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <optional>

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// ---- Main window ---------------------------------------------------------------------------

struct Entry {
    // Object name of the menu, used to find it; the visible title is checked separately.
    const char* menu;
    // Object name of the action. Empty means that a separator is expected at this place.
    const char* name;
    const char* caption;
    // Left empty for an entry without a shortcut, which is then checked to have none.
    QKeySequence shortcut;
};

TEST(ApplWindow, MenusHoldEveryEntryWithItsCaptionAndShortcut)
{
    shell::ScopedRegistry installed; // nothing installed
    Session s;
    Appl appl(s);
    EXPECT_EQ(appl.windowTitle(), QString::fromUtf8("Vuvuvuvirorazavo ver. 4.8   -    2025.05.13"));
    // The order of the rows within one menu is the order expected on the screen, separators
    // included.
    const QList<Entry> entries{
        {"Filer", "mnuPrinterSetup", "Indstil &printer", {}},
        {"Filer", "Udskriv", "&Udskriv", {}},
        {"Filer", "", "", {}},
        {"Filer", "ImporterResultater", "Importer elektroniske &data", {}},
        {"Filer", "Importer", "&Importer fra Qvn, sektion og medlemsprogrammer", {}},
        {"Filer", "Eksporter", "&Eksporter til Qvn og sektion", {}},
        {"Filer", "mnuEksporterSlagadm", "E&ksporter til andre programmer", {}},
        {"Filer", "mnuMedlWeb", "Overfør til/fra WEB-medlemsprogram", {}},
        {"Filer", "", "", {}},
        {"Filer", "mnuGemBackup", "&Gem backup", {}},
        {"Filer", "mnuLæsBackup", "&Læs backup", {}},
        {"Filer", "mnuReparer", "&Reparer", {}},
        {"Filer", "mnuOpgrader", "&Opgrader", {}},
        {"Filer", "mnuPassword", "Skift pass&word", {}},
        {"Filer", "", "", {}},
        {"Filer", "Afslut", "&Afslut", {}},
        {"Vis", "Slag", "&Slag", QKeySequence("Ctrl+S")},
        {"Vis", "Kapflyvninger", "&Kapflyvninger", QKeySequence("Ctrl+K")},
        {"Vis", "Mesterskaber", "&Mesterskaber", QKeySequence("Ctrl+M")},
        {"Vis", "mnuStationer", "S&tationer", {}},
        {"Vis", "mnuRinge", "&Ringserier", {}},
        {"Vis", "Indskud", "&Indskud, præmier og markeringer", QKeySequence("Ctrl+I")},
        {"mnuVinduer", "mnuFordelLodret", "Fordel &lodret", {}},
        {"mnuVinduer", "mnuFordelVandret", "Fordel &vandret", {}},
        {"mnuVinduer", "mnuOverlap", "&Overlap", {}},
        {"mnuVinduer", "mnuArrangerIkoner", "&Arranger ikoner", {}},
    };
    QStringList menuTitles;
    for (QAction* a : appl.menuBar()->actions())
        menuTitles << a->text();
    EXPECT_EQ(menuTitles, (QStringList{"&Filer", "&Vis", "Vi&nduer"}));

    // Next place to check in each menu, counted per menu by object name, so \"Vis\" starts again
    // from 0 after the rows of \"Filer\".
    QMap<QString, int> position;
    for (const Entry& e : entries) {
        QMenu* menu = appl.menuBar()->findChild<QMenu*>(e.menu);
        ASSERT_NE(menu, nullptr) << e.menu;
        const int at = position[e.menu]++;
        // Must stop here on failure, as the next line indexes the list. A menu may hold more
        // actions than the table names; mnuVinduer adds its window list below these entries.
        ASSERT_LT(at, menu->actions().size()) << e.menu;
        QAction* a = menu->actions()[at];
        if (QString(e.name).isEmpty()) {
            EXPECT_TRUE(a->isSeparator()) << e.menu << " " << at;
            continue;
        }
        EXPECT_EQ(a->objectName(), QString::fromUtf8(e.name));
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(a->shortcut(), e.shortcut) << e.name;
        EXPECT_TRUE(a->isVisible()) << e.name;
    }
}

TEST(ApplWindow, EntriesOfSubsystemsNotInstalledStayDisabledUntilTheyAre)
{
    shell::ScopedRegistry installed;
    Session s;
    Appl appl(s);
    EXPECT_TRUE(appl.menuEntry("mnuPassword")->isEnabled());
    EXPECT_TRUE(appl.menuEntry("mnuOverlap")->isEnabled());
    // Neither entry has a command behind it yet: ImporterResultater needs one of its own, while
    // Slag goes through the common dispatcher.
    EXPECT_FALSE(appl.menuEntry("ImporterResultater")->isEnabled());
    EXPECT_FALSE(appl.menuEntry("Slag")->isEnabled());

    int imports = 0;
    QString kommando;
    installed.addCommand("ImporterResultater", [&] { ++imports; });
    // Copies Kommando at the moment of dispatch, which is when the dispatcher has to find it set.
    installed.addCommand(commands::DoCommand, [&] { kommando = s.Kommando; });
    // The entries were disabled when the window was built, and a disabled QAction ignores
    // trigger(), so their state has to be renewed before the calls below can have any effect.
    appl.refreshMenus();
    appl.menuEntry("ImporterResultater")->trigger();
    // One DoCommand registration serves several entries. Each entry first writes its own command
    // text into the session, here Show_KapflyvningList, and then calls the dispatcher.
    appl.menuEntry("Kapflyvninger")->trigger();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(kommando, "Show_KapflyvningList");
    appl.menuEntry("Indskud")->trigger();
    EXPECT_EQ(kommando, "Show_Indskud");
}

TEST(ApplWindow, LoadRunsStartUpThroughTheDispatcher)
{
    QString kommando;
    shell::ScopedRegistry installed;
    // Reads the process-wide session, the same one the window below is built on, rather than a
    // local one as in the other tests.
    installed.addCommand(commands::DoCommand, [&] { kommando = session().Kommando; });
    {
        Appl appl(session());
        appl.load();
    }
    EXPECT_EQ(kommando, "Start_Application");
    // Done after the inner block has destroyed the window that was given this session, so later
    // tests start from a fresh one.
    resetSession();
}

TEST(ApplWindow, RingSeriesFailuresOtherThanSelfUnloadAreShown)
{
    shell::ScopedRegistry installed;
    ScriptedInteraction script;
    Session s;
    Appl appl(s);
    // Captured by reference, so that changing the number later makes the same registered command
    // throw a different error.
    int error = 364;
    installed.addCommand("mnuRinge", [&] { throw RuntimeError(error, "Fejl i ringserier"); });
    appl.refreshMenus();
    appl.menuEntry("mnuRinge")->trigger();
    // Error 364 is swallowed without a message. No answer was queued for it either.
    EXPECT_TRUE(script.calls().isEmpty());
    // Any number other than 364 would serve here; the error's own text must then appear under the
    // title \"Fejl\".
    error = 3021;
    script.setNextAnswer(Answer::Ok);
    appl.menuEntry("mnuRinge")->trigger();
    EXPECT_EQ(script.last().text, "Fejl i ringserier");
    EXPECT_EQ(script.last().title, "Fejl");
}

TEST(ApplWindow, TilingSideBySideAndOneAboveTheOther)
{
    shell::ScopedRegistry installed; // nothing installed
    Session s;
    Appl appl(s);
    appl.resize(800, 600);
    appl.show();
    QList<QMdiSubWindow*> subs;
    for (const char* title : {"Slag", "Kapflyvninger"}) {
        // The subwindow takes over the label and the area takes over the subwindow, so nothing
        // here has to be deleted by hand.
        auto* w = new QLabel(title);
        w->setWindowTitle(title);
        subs << appl.mdiArea()->addSubWindow(w);
        subs.last()->show();
    }
    // Measured once the window is shown, since menu bar and frame take their share of the 800 by
    // 600. The children are laid out in what remains.
    const QSize area = appl.mdiArea()->viewport()->size();
    appl.menuEntry("mnuFordelLodret")->trigger();
    for (QMdiSubWindow* w : subs) {
        EXPECT_EQ(w->height(), area.height());
        EXPECT_EQ(w->width(), area.width() / 2);
    }
    // Equal sizes alone would also fit two windows on top of each other, so their positions must
    // differ too.
    EXPECT_NE(subs[0]->x(), subs[1]->x());
    appl.menuEntry("mnuFordelVandret")->trigger();
    for (QMdiSubWindow* w : subs) {
        EXPECT_EQ(w->width(), area.width());
        EXPECT_EQ(w->height(), area.height() / 2);
    }
    EXPECT_NE(subs[0]->y(), subs[1]->y());

    // The window list below the entries names every child; choosing one activates it.
    QMenu* menu = appl.menuBar()->findChild<QMenu*>("mnuVinduer");
    // The window list is filled in when the menu is about to open. The menu is not opened here, so
    // the signal is sent by hand.
    emit menu->aboutToShow();
    QStringList listed;
    // An ampersand followed by a digit marks a window list entry: \"&1 Slag\" is taken,
    // \"&Overlap\" is not.
    for (QAction* a : menu->actions())
        if (a->text().startsWith('&') && a->text().at(1).isDigit())
            listed << a->text();
    EXPECT_EQ(listed, (QStringList{"&1 Slag", "&2 Kapflyvninger"}));
    menu->actions().last()->trigger();
    EXPECT_EQ(appl.mdiArea()->activeSubWindow(), subs[1]);
    appl.menuEntry("mnuPassword"); // the frame keeps working with children open
}

TEST(ApplWindow, PasswordChangeRefusedWhileAChildIsOpen)
{
    shell::ScopedRegistry installed; // nothing installed
    ScriptedInteraction script;
    Session s;
    Appl appl(s);
    appl.show();
    auto* sub = appl.mdiArea()->addSubWindow(new QLabel("x"));
    sub->show();
    // Made active explicitly, so the test does not depend on whether the desktop gives the new
    // child the focus.
    appl.mdiArea()->setActiveSubWindow(sub);
    script.setNextAnswer(Answer::Ok);
    appl.menuEntry("mnuPassword")->trigger();
    EXPECT_EQ(script.last().text, QString::fromUtf8("Luk alle vinduer før password kan ændres."));
    EXPECT_EQ(script.last().icon, Icon::Exclamation);
}

TEST(ApplWindow, LogoIsCentredAndCutWhenLargerThanTheWindow)
{
    shell::ScopedRegistry installed; // nothing installed
    Session s;
    Appl appl(s);
    appl.resize(400, 300);
    appl.show();
    // Wider than the window but lower than it, so the same picture tests cutting from left to
    // right and centring from top to bottom.
    QImage logo(600, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 100; ++y)
            logo.setPixel(x, y, qRgb(0, 0, 255)); // left half blue
    appl.setLogo(QPixmap::fromImage(logo));
    const QImage bg = appl.background().toImage();
    const QSize size = appl.mdiArea()->viewport()->size();
    ASSERT_EQ(bg.size(), size);
    // The seam between blue and red is at x = 300 in the logo and must land on the middle of the
    // area. In an area about 400 wide the middle is near 200; a logo drawn from the left edge
    // would still be blue five pixels to the right of it.
    const int mid = size.width() / 2;
    EXPECT_EQ(QColor(bg.pixel(mid - 5, size.height() / 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(bg.pixel(mid + 5, size.height() / 2)), QColor(Qt::red));
    EXPECT_NE(QColor(bg.pixel(mid, 2)), QColor(Qt::red)); // above the logo: the workspace colour
    // An empty picture removes the logo, and the middle goes back to the plain dark palette
    // colour.
    appl.setLogo(QPixmap());
    EXPECT_EQ(appl.background().toImage().pixel(mid, size.height() / 2), appl.palette().color(QPalette::Dark).rgb());
}

TEST(ApplWindow, AfslutClosesUnlessAChildRefuses)
{
    shell::ScopedRegistry installed; // nothing installed
    // Stands in for a child with unsaved work: it turns down the close request until the flag is
    // cleared.
    struct Stubborn : QLabel {
        bool refuse = true;
        void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
    };
    Session s;
    Appl appl(s);
    appl.show();
    auto* stubborn = new Stubborn;
    appl.mdiArea()->addSubWindow(stubborn)->show();
    // The frame asks its children before it closes, and a single refusal keeps it open.
    appl.menuEntry("Afslut")->trigger();
    EXPECT_TRUE(appl.isVisible());
    // The refused close left the child alive, so the pointer still holds. After the next Afslut it
    // is not used again, as closing may delete the child.
    stubborn->refuse = false;
    appl.menuEntry("Afslut")->trigger();
    EXPECT_FALSE(appl.isVisible());
}

// ---- Splash, logon and password dialogs ----------------------------------------------------

TEST(SplashWindow, FederationVersionAndPicture)
{
    Splash se("SE");
    EXPECT_EQ(child<QLabel>(&se, "lblForbund")->text(), QString::fromUtf8("Sorvik Dueförbund"));
    EXPECT_EQ(child<QLabel>(&se, "Label2")->text(), "Version 4.8");
    EXPECT_EQ(child<QLabel>(&se, "Label3")->text(), "Frigivet d. 13-05-2025");
    // Without a picture file the splash shows its built-in picture, 330 by 250.
    EXPECT_EQ(child<QLabel>(&se, "Image1")->pixmap().size(), QSize(330, 250));
    se.setProgress(1234);
    EXPECT_EQ(se.progress(), 1234);

    ProgramFolder folder;
    QImage own(100, 80, QImage::Format_RGB32);
    own.fill(Qt::green);
    own.save(folder.filePath("OPSTART.PNG"));
    // The country code is accepted in lower case as well. A picture from the program folder
    // replaces the built-in one and keeps its own size.
    Splash withPicture("dk", folder.filePath("OPSTART.PNG"));
    EXPECT_EQ(withPicture.forbund(), "Mellvig Dueforbund");
    EXPECT_EQ(child<QLabel>(&withPicture, "Image1")->pixmap().size(), QSize(100, 80));

    // The file exists but cannot be decoded, which must give the same built-in picture as having
    // no file.
    folder.write("opstart.bmp", "not a picture");
    Splash unreadable("NO", folder.filePath("opstart.bmp"));
    EXPECT_EQ(unreadable.forbund(), "Tarnes Dueforbund");
    EXPECT_EQ(child<QLabel>(&unreadable, "Image1")->pixmap().size(), QSize(330, 250));
}

TEST(LogonDialog, WrongEntryIsRefusedAndMayBeTriedAgain)
{
    ScriptedInteraction script;
    Session s;
    // The session holds the hash, so the dialog has to hash or verify the entry rather than
    // compare plain texts.
    s.AppPassword = hashAppPassword("Due2025");
    Logon dialog(s);
    dialog.show();
    // Differs from the right password in the case of one letter, which is enough to be refused.
    child<QLineEdit>(&dialog, "txtPassword")->setText("due2025");
    script.setNextAnswer(Answer::Ok);
    child<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_EQ(script.last().text, QString::fromUtf8("Ugyldigt password. Kontroller evt., at Caps Lock er slået fra."));
    EXPECT_EQ(script.last().title, "Fejl");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(s.LogonOK);
    // The refused entry stays in the box, so it can be corrected instead of typed again.
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->text(), "due2025");
    child<QLineEdit>(&dialog, "txtPassword")->setText("Due2025");
    // No answer is queued this time, as an accepted password asks nothing.
    child<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_TRUE(s.LogonOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(child<QLineEdit>(&dialog, "txtPassword")->echoMode(), QLineEdit::Password);
}

// What the window manager lets a person do with a window (_NET_WM_ALLOWED_ACTIONS), once it has
// taken the window on.
QString allowedActions(const QWidget* window)
{
    QString actions;
    // Asks again until the property exists. For a property not yet set, xprop prints a line
    // without an equals sign, so that sign tells an answer from \"not found\". A run of xprop that
    // does not finish counts as no answer yet.
    const bool told = waitForEvent([&] {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        actions = xprop.waitForFinished() ? QString::fromLocal8Bit(xprop.readAllStandardOutput()) : QString();
        return actions.contains(QLatin1Char('='));
    });
    // Fails the test but still returns, so the caller goes on with whatever was read last.
    EXPECT_TRUE(told) << "the window manager never said what it allows";
    return actions;
}

// Whether the X server shows the window (its map state), as a person sees it or not.
bool mappedOnScreen(const QWidget* window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    // IsViewable requires the window and all its ancestors to be mapped, so a minimised window
    // does not qualify. If the tool cannot be run the answer is false.
    return xwininfo.waitForFinished() && xwininfo.readAllStandardOutput().contains("IsViewable");
}

// The splash has no way out of its own and cannot vanish while the start runs: the window manager
// offers no close, minimise or maximise for it; a minimise request through the desktop, one that
// minimises an ordinary window, leaves it on the screen; a close request is refused; a minimise
// that happens all the same is undone.
TEST(SplashWindow, TheDesktopCanNeitherCloseNorMinimiseIt)
{
    WindowStartupUi windows;
    windows.showSplash(QStringLiteral("DK"), QString());
    Splash* splash = windows.splash();
    ASSERT_TRUE(waitForWindowExposed(splash));
    // Also serves as a wait: once the property can be read, the window manager has taken the
    // splash on and will act on requests about it.
    const QString actions = allowedActions(splash);
    for (const char* action : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_SHADE"})
        EXPECT_FALSE(actions.contains(QLatin1String(action))) << action << " in " << actions.toStdString();

    // An ordinary window asked after it shows when the splash's request has been handled.
    QWidget ordinary(nullptr, Qt::Dialog);
    ordinary.resize(120, 80);
    // The comma expression shows the window first and then passes its address on to be waited for.
    ASSERT_TRUE(waitForWindowExposed((ordinary.show(), &ordinary)));
    // Called for its wait; the text is not needed.
    allowedActions(&ordinary);
    // The splash comes first. When the ordinary window is then seen minimised, the earlier request
    // has had its turn, and a splash still on the screen is a real result rather than a slow
    // desktop.
    for (const QWidget* w : {static_cast<QWidget*>(splash), &ordinary})
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(w->winId())}), 0);
    ASSERT_TRUE(waitForEvent([&] { return ordinary.isMinimized(); })) << "the desktop minimises nothing";
    // Lets Qt take in state changes that have already arrived, so isMinimized() is not answered
    // from old knowledge.
    QApplication::processEvents();
    EXPECT_FALSE(splash->isMinimized());
    EXPECT_TRUE(mappedOnScreen(splash)) << "the splash vanished";

    EXPECT_FALSE(splash->close());
    EXPECT_TRUE(splash->isVisible());
    splash->setWindowState(Qt::WindowMinimized); // a window manager that minimises it all the same
    // The splash undoes the minimising through the window manager, which takes time, so both Qt's
    // state and the server's must be waited for.
    EXPECT_TRUE(waitForEvent([&] { return !splash->isMinimized() && mappedOnScreen(splash); }));
    // The start's own way of taking the splash down works although close() was refused. The splash
    // pointer must not be used after it.
    windows.closeSplash();
    EXPECT_EQ(windows.splash(), nullptr);
}

// Where the X server shows a window's top left corner, as a person sees it (none when it cannot
// be asked).
std::optional<QPoint> shownOnScreenAt(const QWidget* window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!xwininfo.waitForFinished())
        return std::nullopt;
    const QString told = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    // The sign is optional because a window may begin left of or above the screen: \"X:  -12\"
    // gives -12.
    const QRegularExpressionMatch x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(told);
    const QRegularExpressionMatch y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(told);
    // Half a position is no position, so both coordinates must be found.
    if (!x.hasMatch() || !y.hasMatch())
        return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

// The splash opens in the middle of the screen, every time: also when the window manager was still
// putting its frame together as the splash was placed (a few starts in ten on a loaded desktop).
TEST(SplashWindow, EveryStartShowsItCentred)
{
    // A wrong placing shows up in some starts and not in others, so one good start proves little;
    // ten make it likely to be caught.
    for (int start = 1; start <= 10; ++start) {
        WindowStartupUi windows;
        windows.showSplash(QStringLiteral("DK"), QString());
        Splash* splash = windows.splash();
        ASSERT_TRUE(waitForWindowExposed(splash));
        allowedActions(splash); // the window manager has taken it on
        // Uses the free area of the screen, without panels and docks, as the middle to aim for.
        const QPoint middle = splash->screen()->availableGeometry().center();
        // The window manager draws no frame round a splash: the window is what shows. Once the
        // centring has ended (its helper gone with the frame measured) and the X server shows the
        // splash where the program has it, it stands where it stays.
        const auto centred = [&] { return (splash->geometry().center() - middle).manhattanLength() <= 2; };
        // The second way for the wait to end: the splash has settled, but in the wrong place. Both
        // conditions are needed, as the helper may be gone before the server has carried out the
        // last move.
        const auto standsElsewhere = [&] {
            return !splash->findChild<QObject*>(QStringLiteral("centreWhenShown"))
                && shownOnScreenAt(splash) == std::optional<QPoint>(splash->geometry().topLeft());
        };
        // Ends on either outcome, so a wrong placing is reported at once with its coordinates
        // instead of as a timeout.
        ASSERT_TRUE(waitForEvent([&] { return centred() || standsElsewhere(); }))
            << "start " << start << ": still being placed, at " << splash->x() << "," << splash->y();
        // Decides which of the two outcomes it was. The horizontal and vertical distances from the
        // middle may add up to two pixels, which leaves room for rounding.
        EXPECT_TRUE(centred()) << "start " << start << ": at " << splash->x() << "," << splash->y() << ", its middle "
                               << splash->geometry().center().x() << "," << splash->geometry().center().y()
                               << ", the screen's " << middle.x() << "," << middle.y();
        windows.closeSplash();
    }
}

// Reuses the start-up fixture with its session, script and data folder. Tests that replace the
// session's ui with real windows must put the fixture's own back before those windows go out of
// scope.
class StartupWindows : public StartupTest {};

TEST_F(StartupWindows, LogonDialogAtStartRefusedThenAccepted)
{
    createClubDatabase(dataPath(), ClubRow{true, "000", Variant::null(), Variant(hashAppPassword("abc"))});
    WindowStartupUi windows;
    setSessionUi(&windows);
    QStringList steps;
    // Start_Application does not return while the logon dialog is open. The timer keeps firing
    // inside the dialog's own event loop, and that is where the typing is done.
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* logon = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Ticks also come before the dialog exists, after it has closed and while something else
        // is in front; those do nothing.
        if (!logon || logon->objectName() != "Logon" || !logon->isVisible())
            return;
        auto* box = logon->findChild<QLineEdit*>("txtPassword");
        if (steps.isEmpty()) {
            // Noted before the click. A tick that arrives while the click is still being handled
            // then finds the step taken and does not type the wrong password again.
            steps << "wrong";
            box->setText("abd");
            logon->findChild<QPushButton*>("cmdOK")->click();
        } else if (steps.size() == 1) {
            steps << "right";
            box->setText("abc");
            logon->findChild<QPushButton*>("cmdOK")->click();
        }
    });
    driver.start();
    script.setNextAnswer(Answer::Ok); // the refusal of "abd"
    // No end code means that the program ran through its start instead of ending itself.
    EXPECT_EQ(ProgramEndTrap::endCodeOf([&] { Start_Application(s, windows); }), std::nullopt);
    driver.stop();
    // Must come before the local windows object is destroyed, since the session still points to
    // it.
    setSessionUi(&ui);
    EXPECT_EQ(steps, (QStringList{"wrong", "right"}));
    EXPECT_EQ(windows.splash(), nullptr); // closed at the end
    EXPECT_TRUE(appPasswordMatches(s.AppPassword, "abc"));
}

// The check for new federation data holds the start while the server has not answered: the
// splash says what the start waits for, and how long at most, while it waits, and paints.
TEST_F(StartupWindows, TheSplashSaysWhatTheStartWaitsFor)
{
    test::FakeWebServer server;
    const test::ScopedTimeouts patient;
    createClubDatabase(dataPath(), ClubRow{true, "123"});
    writeConfig("DK", server.baseUrl());
    test::FakeReply held = test::FakeReply::ok("20250101120000");
    // The server receives the request but keeps its answer back until release(), which holds the
    // start at the point to be observed.
    held.held = true;
    server.enqueue(held);
    WindowStartupUi windows;
    setSessionUi(&windows);
    QString during;
    bool painted = false;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        // Waits until the request has reached the server, so the status read is the one shown
        // during the wait. Once a text has been caught, later ticks do nothing.
        if (!during.isEmpty() || server.requests().isEmpty() || !windows.splash())
            return;
        during = windows.splash()->status();
        painted = windows.splash()->isVisible();
        // Comes after the status has been read; released any earlier, the start could move on and
        // change the text first.
        server.release();
    });
    person.start(10);
    script.setNextAnswer(Answer::Ok); // the new-data message
    EXPECT_EQ(ProgramEndTrap::endCodeOf([&] { Start_Application(s, windows); }), std::nullopt);
    person.stop();
    setSessionUi(&ui);
    EXPECT_EQ(during, QString::fromUtf8("Spørger Qvn om nye kapflyvnings- og foreningsdata (højst 10 sekunder) ..."));
    EXPECT_TRUE(painted);
    EXPECT_EQ(script.last().text, kNewDataText);
    EXPECT_EQ(windows.splash(), nullptr);
}

TEST_F(StartupWindows, PasswordChangeDialogKeepsOpenOnRefusalAndClosesOnSuccess)
{
    createClubDatabase(dataPath(), ClubRow{true, "000"});
    // The dialog works on the session and the database that a completed start has opened.
    ASSERT_EQ(start(), std::nullopt);
    SkiftPassword dialog(s);
    dialog.show();
    auto* gml = child<QLineEdit>(&dialog, "txtGmlPassword");
    auto* ny1 = child<QLineEdit>(&dialog, "txtNytPassword1");
    auto* ny2 = child<QLineEdit>(&dialog, "txtNytPassword2");
    EXPECT_EQ(ny1->maxLength(), 50);
    EXPECT_EQ(ny2->maxLength(), 50);
    // No password was stored for this club, so any text in the old password box is wrong.
    gml->setText("forkert");
    script.setNextAnswer(Answer::Ok);
    child<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_EQ(script.last().text, kWrongOldPassword);
    EXPECT_TRUE(dialog.isVisible());
    // With no password stored, an empty box is the right old password. The next refusal can then
    // come from nothing but the two new ones, \"ny\" and \"nye\", being different.
    gml->clear();
    ny1->setText("ny");
    ny2->setText("nye");
    script.setNextAnswer(Answer::Ok);
    child<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_EQ(script.last().text, kNotRepeated);
    EXPECT_TRUE(dialog.isVisible());
    ny2->setText("ny");
    child<QPushButton>(&dialog, "cmdOK")->click();
    EXPECT_FALSE(dialog.isVisible());
    // The chosen password \"ny\" protects the program and does not replace the one the session
    // uses for the database.
    EXPECT_EQ(s.DbPassword, "qorvandel");
}

// ---- Pickers ------------------------------------------------------------------------------

TEST(FileListDialog, SortedChoiceOkNeedsASelectionAndCancelUnloads)
{
    ScriptedInteraction script;
    // A QPointer turns null when the dialog is deleted, which lets the end of the test see that it
    // is really gone.
    QPointer<FileList> dialog = new FileList;
    // Added out of order, so the list has to do the sorting itself.
    for (const char* name : {"ANM3.TXT", "ANM1.TXT", "ANM2.TXT"})
        dialog->addItem(name);
    auto* list = child<QListWidget>(dialog, "lstFiles");
    EXPECT_EQ(list->item(0)->text(), "ANM1.TXT");
    EXPECT_EQ(list->item(2)->text(), "ANM3.TXT");
    dialog->show();
    EXPECT_TRUE(forms::IsFormLoaded("FileList"));

    script.setNextAnswer(Answer::Ok);
    // Nothing is selected yet, so OK gives a message and the dialog stays open.
    child<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_EQ(script.last().text, QString::fromUtf8("Vælg en fil, som ønskes åbnet."));
    EXPECT_TRUE(dialog->isVisible());

    list->item(1)->setSelected(true);
    child<QPushButton>(dialog, "cmdOk")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(forms::IsFormLoaded("FileList")); // OK hides; the caller reads the answer
    EXPECT_EQ(dialog->selectedText(), "ANM2.TXT");
    // After OK the caller has to unload the form, once the answer has been read from it.
    forms::unloadForm(dialog);
    EXPECT_FALSE(forms::IsFormLoaded("FileList"));

    QPointer<FileList> cancelled = new FileList;
    cancelled->show();
    child<QPushButton>(cancelled, "cmdCancel")->click();
    EXPECT_FALSE(forms::IsFormLoaded("FileList"));
    // The unloaded form is deleted later by the event loop, and none is running here, so the
    // pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(cancelled.isNull());
}

// Gives each test a temporary folder holding a/b and c and makes it the current folder, which is
// where a new picker starts.
class FolderPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(root.path()).mkpath("a/b");
        QDir(root.path()).mkpath("c");
        QDir::setCurrent(root.path());
    }
    // Leaves the temporary folder before the member root is destroyed and removes it.
    void TearDown() override { QDir::setCurrent(saved); }
    // Builds the path without looking at the disk, so it can also name a folder that does not
    // exist.
    QString sub(const char* name) const { return QDir(root.path()).absoluteFilePath(name); }

    // Set while the fixture is constructed, before SetUp changes the current folder.
    QString saved = QDir::currentPath();
    QTemporaryDir root;
};

TEST_F(FolderPicker, StartsOnTheCallersFolderOrTheCurrentOne)
{
    Filplacering picker;
    EXPECT_EQ(picker.path(), QDir(root.path()).absolutePath());
    picker.setPath(sub("a"));
    EXPECT_EQ(picker.path(), sub("a"));
    // A folder that does not exist is ignored and the last good one stays.
    picker.setPath(sub("findes-ikke"));
    EXPECT_EQ(picker.path(), sub("a"));
}

TEST_F(FolderPicker, OnlyAnOpenedFolderIsTheAnswer)
{
    Filplacering picker;
    picker.setPath(sub("a"));
    auto* tree = child<QTreeView>(&picker, "Folder");
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    // Moving the highlight must not change the answer; the double click below is what opens a
    // folder.
    tree->setCurrentIndex(model->index(sub("c"))); // highlighted by a single click
    EXPECT_EQ(picker.path(), sub("a"));
    emit tree->doubleClicked(model->index(sub("a/b")));
    EXPECT_EQ(picker.path(), sub("a/b"));
}

TEST_F(FolderPicker, ChoosingADriveOpensItsCurrentFolder)
{
    Filplacering picker;
    picker.setPath(sub("c"));
    // The drive is the mount root that holds the temporary folder, so the test does not depend on
    // where temporary files are kept.
    const QString drive = driveOf(QDir(root.path()).absolutePath(), picker.drives());
    ASSERT_FALSE(drive.isEmpty());
    // The picker stands in c and must move to the process's current folder on that drive, not to
    // the drive's root.
    picker.chooseDrive(drive);
    EXPECT_EQ(picker.path(), QDir(root.path()).absolutePath()); // the current folder of that drive
    // An unknown drive leaves the picker where it is.
    picker.chooseDrive("/findes/ikke");
    EXPECT_EQ(picker.path(), QDir(root.path()).absolutePath());
}

TEST_F(FolderPicker, AFolderIsListedWithoutOpeningItsFiles)
{
    // Folders such as /proc hold files whose reading waits for ever (kmsg): the tree lists the
    // folders by what the entries are, never by what a file holds.
    QFile file(sub("a/indhold"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name has no extension, so a type lookup that does not settle for the name would have to
    // open the file. Its PDF heading gives such a lookup something to find.
    file.write("%PDF-1.4\n");
    file.close();
    // Non-blocking, so the read loop at the end stops when the events run out instead of waiting
    // for more.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Set up after the file has been written and closed, so the test's own opening of it is not
    // among the events.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(sub("a")).constData(), IN_OPEN), 0);
    {
        // Lives in an inner block, so the events are read after the picker is gone and cover its
        // whole life.
        Filplacering picker;
        picker.show();
        auto* tree = child<QTreeView>(&picker, "Folder");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        // The model's gatherer has looked at every entry of the folder, its kind and icon included,
        // when it says the folder is loaded.
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        emit tree->doubleClicked(model->index(sub("a")));
        // Both are needed: the loaded signal for this folder, and its single entry present in the
        // model.
        EXPECT_TRUE(waitForEvent([&] { return loaded.contains({sub("a")}) && model->rowCount(model->index(sub("a"))) == 1; }));
        tree->expand(model->index(sub("a")));
        tree->grab(); // the view asks for what it shows
        EXPECT_EQ(picker.path(), sub("a"));
    }
    QStringList opened;
    // Events are read through pointers into this buffer, so it must be aligned for them.
    alignas(inotify_event) char buffer[4096];
    // One read may return several events of different lengths. Each is a header followed by len
    // bytes of name, so with a 16-byte header and len 16 the next one starts 32 bytes on. An event
    // with len 0 concerns the folder itself and carries no name.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            if (const auto* e = reinterpret_cast<inotify_event*>(p); e->len > 0)
                opened << QString::fromLocal8Bit(e->name);
    ::close(watch);
    EXPECT_FALSE(opened.contains("indhold")) << opened.join(", ").toStdString();
}

TEST_F(FolderPicker, OkKeepsItLoadedAndCancelUnloadsIt)
{
    QPointer<Filplacering> picker = new Filplacering;
    picker->setPath(sub("a"));
    picker->show();
    child<QPushButton>(picker, "cmdOK")->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(forms::IsFormLoaded("Filplacering"));
    EXPECT_EQ(picker->path(), sub("a"));
    // OK has only hidden the form, so it is unloaded here before the pointer is given a new
    // picker.
    forms::unloadForm(picker);

    picker = new Filplacering;
    picker->show();
    picker->reject(); // Esc, "Annuller" and the close box
    EXPECT_FALSE(forms::IsFormLoaded("Filplacering"));
}

// "Gennemse" beside a box holding "A:\\": the picker opens on the diskette's stand-in folder, shows
// it as the open folder in view (among many folders above it), names it where OK's answer is
// read, and OK after a folder was only highlighted gives the box's own text back.
TEST_F(FolderPicker, OpensOnTheBoxsDisketteFolderInViewAndOkReturnsIt)
{
    test::ProgramFolder program;
    // A00 to A39 sort ahead of \"Diskette A\" and push it far down, so it comes into view only if
    // the picker scrolls to it.
    for (int i = 0; i < 40; ++i)
        QDir(program.path()).mkpath(QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString disk = QDir(program.path()).absoluteFilePath(QStringLiteral("Diskette A"));
    QDir().mkpath(disk);

    bool inView = false;
    QString shown;
    // choose() blocks until the dialog closes, so this is queued beforehand and runs inside the
    // dialog's event loop. The locals it captures stay alive meanwhile.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<Filplacering*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        auto* tree = child<QTreeView>(picker, "Folder");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        // The model reads folders in the background and the row may move as they arrive, so the
        // whole row is waited for.
        inView = waitForEvent([&] {
            const QRect row = tree->visualRect(model->index(disk));
            return row.isValid() && tree->viewport()->rect().contains(row);
        });
        shown = child<QLabel>(picker, "lblSti")->toolTip();
        // A39 is the folder sorted just before the open one, which puts it beside the row already
        // in view, where it can be clicked.
        const QRect other = tree->visualRect(model->index(QDir(program.path()).absoluteFilePath("A39")));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, other.center()); // only highlighted
        // Return in the tree acts as OK and must not open the highlighted A39.
        QTest::keyClick(tree, Qt::Key_Return);
    });
    // The answer is the text the box came with, not the path of the folder that stands in for it.
    EXPECT_EQ(Filplacering::choose(QStringLiteral("A:\\")), QStringLiteral("A:\\"));
    EXPECT_TRUE(inView) << "the open folder is in view";
    EXPECT_EQ(shown, QDir::toNativeSeparators(disk));

    // The same round trip with an ordinary path: confirming at once returns it unchanged.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    EXPECT_EQ(Filplacering::choose(sub("a/b")), sub("a/b"));
}

TEST(DriveOf, LongestMountRootHoldingTheFolder)
{
    const QStringList drives{"/", "/media/usb", "/media/usb2"};
    EXPECT_EQ(driveOf("/home/klub", drives), "/");
    // Both \"/\" and \"/media/usb\" hold this folder, and the longer root wins.
    EXPECT_EQ(driveOf("/media/usb/data", drives), "/media/usb");
    EXPECT_EQ(driveOf("/media/usb2", drives), "/media/usb2");
    // The text begins with both \"/media/usb\" and \"/media/usb2\", yet the folder lies in
    // neither. A root matches only where a whole folder name ends, which leaves \"/\".
    EXPECT_EQ(driveOf("/media/usb22", drives), "/");
}

} // namespace
} // namespace pv::test
