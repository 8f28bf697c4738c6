#pragma once

#include "tests/support/event_wait.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStyleHints>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace pv::test {

namespace detail {

// Runs xdotool with `args` and tells whether it did what it was asked. Its `--sync` waits for the
// pointer to arrive, which never happens at a point the screen cannot show: a bound far above what
// a loaded machine takes keeps a test from hanging there without a word. Gives xdotool's output
// where it did, nothing where it failed.
[[nodiscard]] inline std::optional<QByteArray> xdotoolOutput(const QStringList& args)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), args);
    if (!run.waitForFinished(20000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << "xdotool " << args.join(u' ').toStdString() << " did not end within 20 s";
        return std::nullopt;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return std::nullopt;
    return run.readAllStandardOutput();
}

[[nodiscard]] inline bool xdotool(const QStringList& args)
{
    return xdotoolOutput(args).has_value();
}

// Whether a person's pointer can reach `at`: on one of the screens.
[[nodiscard]] inline bool onScreen(QPoint at)
{
    return QGuiApplication::screenAt(at) != nullptr;
}

// Notes the press of `key` as it comes, before its receiver. A press that a menu entry's shortcut
// takes never comes as a press; the shortcut's question (whether the control with the keyboard
// keeps the key) comes before it either way, in the same turn, so that counts too.
struct PressOf : QObject {
    explicit PressOf(Qt::Key pressed) : key(pressed) { qApp->installEventFilter(this); }
    ~PressOf() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent*>(e)->key() == key && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            came = true;
        return false;
    }
    Qt::Key key;
    bool came = false;
};

// Counts the releases of a button at `target` on the screen as they come, each once: as its window
// has it, before the widget under it (a filter of the application sees a release again at each
// widget it is passed to). A window a modal one came up over (a message a click brought) takes no
// more: `blocked` then.
struct ReleasesAt : QObject {
    explicit ReleasesAt(QPoint at) : target(at) { qApp->installEventFilter(this); }
    ~ReleasesAt() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* to, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && to->isWindowType()
            && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == target)
            ++count;
        else if (e->type() == QEvent::WindowBlocked && count > 0)
            blocked = true;
        return false;
    }
    // All `clicks` were had, or the rest went to no window of the program.
    bool done(int clicks) const { return count >= clicks || blocked; }
    QPoint target;
    int count = 0;
    bool blocked = false;
};

// Notes the release of a button at `target` on the screen as it comes, before its receiver.
struct ReleaseAt : QObject {
    explicit ReleaseAt(QPoint at) : target(at) { qApp->installEventFilter(this); }
    ~ReleaseAt() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == target)
            came = true;
        return false;
    }
    QPoint target;
    bool came = false;
};

} // namespace detail

// Presses a key (an X key name: "Return", "Escape") through the X server, into the window that has
// the keyboard, as a person's key comes. Unlike a key made inside the program, it tells the window
// manager and the program of the person's latest action, which decides where the activation may go
// once the window it closes is gone. False when the key could not be sent.
[[nodiscard]] inline bool pressOnDesktop(const QString& key)
{
    return detail::xdotool({QStringLiteral("key"), key});
}

// Whether the window manager names `window` as the active one (_NET_ACTIVE_WINDOW): a key it binds
// itself (Alt+F4) goes to that window. The program may call its window active before the window
// manager has taken note.
[[nodiscard]] inline bool windowManagerNamesActive(const QWidget* window)
{
    const std::optional<QByteArray> active = detail::xdotoolOutput({QStringLiteral("getactivewindow")});
    return active && active->trimmed().toULongLong() == window->winId();
}

// Whether the X server gives typed keys to a shown window of the program. When a window of the
// program closes, the window manager hands the keyboard to the next in its own time (late on a
// loaded machine); a key typed before goes to no window of the program and is lost.
[[nodiscard]] inline bool desktopKeysComeHere()
{
    const std::optional<QByteArray> focused = detail::xdotoolOutput({QStringLiteral("getwindowfocus")});
    if (!focused)
        return false;
    const WId focus = WId(focused->trimmed().toULongLong());
    const QWidgetList windows = QApplication::topLevelWidgets();
    return focus != 0 && std::any_of(windows.begin(), windows.end(), [focus](const QWidget* w) {
        return w->isVisible() && w->internalWinId() == focus;
    });
}

// Waits, as a person does before typing, until the keys typed on the desktop come to a window of
// the program; fails the test, naming it, when they never do.
[[nodiscard]] inline bool waitForDesktopKeys()
{
    if (waitForEvent([] { return desktopKeysComeHere(); }))
        return true;
    ADD_FAILURE() << "the keyboard never came to a window of the program";
    return false;
}

// Types `text` through the X server, as pressOnDesktop presses a key, once the program has the
// keyboard. False when it could not be typed.
[[nodiscard]] inline bool typeOnDesktop(const QString& text)
{
    return waitForDesktopKeys()
        && detail::xdotool({QStringLiteral("type"), text});
}

// Presses keys as pressOnDesktop does ("ctrl+End"), once the program has the keyboard (as a person
// looks before typing), and waits until the program has had the press of
// `pressed` and has handled it (a message box it brought up included): what the press set going
// has run then. Its release is no sign: a window behind a message box never hears of it. A press
// that a menu entry's shortcut takes never comes as a press; the shortcut's question (whether the
// control with the keyboard keeps the key) comes before it either way, in the same turn, so that
// is the sign. False when the key could not be sent or never came; a wait of the test that failed
// before takes nothing (test::waitForEvent).
[[nodiscard]] inline bool pressOnDesktopAndWait(const QString& key, Qt::Key pressed)
{
    detail::PressOf press(pressed);
    // Seen as it comes, before its receiver: the wait ends once its handling is done.
    const bool handled = waitForDesktopKeys() && pressOnDesktop(key) && waitForEvent([&press] { return press.came; });
    QApplication::processEvents();
    return handled;
}

// Clicks the left button at `at` on the screen through the X server, as a person's click comes:
// the window manager activates the window under the pointer first, another program's too. False
// when the click could not be sent.
[[nodiscard]] inline bool clickOnDesktop(QPoint at)
{
    // A second click where the last one went comes after the double-click interval, as a person's
    // next click does (answering a message in between takes a person longer): a quicker one is the
    // second half of a double click, which a close box does not take.
    static QElapsedTimer sinceLast;
    static QPoint last;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (sinceLast.isValid() && (at - last).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance()
        && sinceLast.elapsed() <= interval)
        QTest::qWait(int(interval - sinceLast.elapsed()) + 50);
    // xdotool's --sync waits for the pointer's move, which never comes when it stands there already.
    QStringList args;
    if (QCursor::pos() != at)
        args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x())
             << QString::number(at.y());
    args << QStringLiteral("click") << QStringLiteral("1");
    const bool sent = detail::onScreen(at) && detail::xdotool(args);
    last = at;
    sinceLast.start();
    return sent;
}

// Drags with the left button held from `from` to `to` on the screen through the X server, in
// `steps` moves of the pointer, as a person's hand drags a window's frame: the window manager
// takes part. After each move it waits until `arrived` holds for where the pointer went (the frame
// has followed it); a step is longer than the window manager's drag threshold. A drag whose first
// step the window manager did not follow (on a loaded machine it now and then takes no drag from
// a press where the last drag let go) is let go and taken once more, as a person grabs the corner
// again, past the window manager's double-click time. False when the drag could not be sent or a
// move was not followed; the button is let go either way.
[[nodiscard]] inline bool dragOnDesktop(QPoint from, QPoint to, int steps, const std::function<bool(QPoint)>& arrived)
{
    const auto moveTo = [](QPoint at) {
        return detail::xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
    };
    const auto release = [] {
        const bool released = detail::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QApplication::processEvents();
        return released;
    };
    // A window manager takes the first move past its threshold as the start of the drag, and
    // follows the pointer from the next move on: half a step starts it.
    const auto grab = [&] {
        return (QCursor::pos() == from || moveTo(from)) && detail::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")})
               && moveTo(from + (to - from) / (2 * steps));
    };
    const QPoint first = from + (to - from) / steps;
    bool followed = grab() && moveTo(first);
    if (followed && !QTest::qWaitFor([&arrived, first] { return arrived(first); }, 10000)) {
        // The frame stayed where it was: let go, away and back, and grab it again.
        followed = release() && moveTo(from + (from - to) / steps);
        QTest::qWait(600);
        followed = followed && grab() && moveTo(first);
    }
    followed = followed && waitForEvent([&arrived, first] { return arrived(first); });
    for (int i = 2; followed && i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        followed = moveTo(at) && waitForEvent([&arrived, at] { return arrived(at); });
    }
    const bool released = release();
    return followed && released;
}

// Clicks `w` at `at` (in its own coordinates) as clickOnDesktop does, and waits until the program
// has had the button's release and has handled it: what the click set going (the activation the
// window manager gave the window first among it) has run then. False when the click could not be
// sent or never came, or when `instead` came about first: what a fault brings in place of the
// release (a dialog that takes it), so that the test says what it saw at once. A wait of the test
// that failed before takes nothing (test::waitForEvent).
[[nodiscard]] inline bool clickOnDesktopAndWait(QWidget* w, QPoint at, const std::function<bool()>& instead = {})
{
    bool released = false;
    {
        detail::ReleaseAt release(w->mapToGlobal(at));
        const bool ended = clickOnDesktop(release.target)
                           && waitForEvent([&release, &instead] { return release.came || (instead && instead()); });
        released = ended && release.came;
    }
    QApplication::processEvents();
    return noteWait(released);
}

// Presses the left button at `at` on the screen through the X server, moves the pointer to `to`
// with the button held, as a hand does that shifts during a click, and releases it there; waits
// until the program has handled the release. False when it could not be sent or never came.
[[nodiscard]] inline bool clickOnDesktopMovingTo(QPoint at, QPoint to)
{
    const auto x = [](QPoint p) { return QString::number(p.x()); };
    const auto y = [](QPoint p) { return QString::number(p.y()); };
    bool released = false;
    {
        detail::ReleaseAt release(to);
        QStringList args;
        if (QCursor::pos() != at)
            args << QStringLiteral("mousemove") << QStringLiteral("--sync") << x(at) << y(at);
        args << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("mousemove") << QStringLiteral("--sync")
             << x(to) << y(to) << QStringLiteral("mouseup") << QStringLiteral("1");
        released = detail::onScreen(at) && detail::onScreen(to) && detail::xdotool(args) && waitForEvent([&release] { return release.came; });
    }
    QApplication::processEvents();
    return noteWait(released);
}

// Clicks at `at` on the screen as clickOnDesktop does, where the press should bring about `came`
// (a refusal whose message box then takes the release), and waits until `came` holds or the
// program has handled the release without it: the press went through to the window under the
// pointer, which the test says at once. True when `came` holds.
[[nodiscard]] inline bool clickOnDesktopAndWaitFor(QPoint at, const std::function<bool()>& came)
{
    bool arrived = false;
    {
        detail::ReleaseAt release(at);
        arrived = clickOnDesktop(at) && waitForEvent([&release, &came] { return came() || release.came; }) && came();
    }
    QApplication::processEvents();
    return arrived;
}

// Opens the menu captioned `caption` ("&Vis") of the menu bar `bar` by a click through the X server,
// as clickOnDesktop does, and waits until it is up: the menu, or nullptr when it never opened.
[[nodiscard]] inline QMenu* openMenuOnDesktop(QMenuBar* bar, const QString& caption)
{
    for (QAction* a : bar->actions()) {
        if (a->text() != caption)
            continue;
        if (!clickOnDesktop(bar->mapToGlobal(bar->actionGeometry(a).center()))
            || !waitForEvent([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    return nullptr;
}

// Two quick presses of the left button at `at` on the screen through the X server, the pointer
// moved there first, as a person's double-click comes (`clicks` 4: two double-clicks in a row, as
// quick). False when they could not be sent.
[[nodiscard]] inline bool doubleClickOnDesktop(QPoint at, int clicks = 2)
{
    QStringList args;
    if (QCursor::pos() != at)
        args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x()) << QString::number(at.y());
    args << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(clicks) << QStringLiteral("--delay")
         << QStringLiteral("60") << QStringLiteral("1");
    return detail::onScreen(at) && detail::xdotool(args);
}

// Double-clicks `w` at `at` (in its own coordinates) through the X server, as a person's two quick
// presses come (or `clicks` of them), and waits until the program has handled the last release.
// False when it could not be sent or never came.
[[nodiscard]] inline bool doubleClickOnDesktopAndWait(QWidget* w, QPoint at, int clicks = 2)
{
    bool released = false;
    {
        detail::ReleasesAt releases(w->mapToGlobal(at));
        released = doubleClickOnDesktop(releases.target, clicks)
                   && waitForEvent([&releases, clicks] { return releases.done(clicks); });
    }
    QApplication::processEvents();
    return noteWait(released);
}

} // namespace pv::test
