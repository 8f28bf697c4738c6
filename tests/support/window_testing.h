#pragma once

// How tests are built and wait, case by case:
// Tests: `tests/<folder>/` with `pel_test(<name> DEPS ...)`; `pel_test_entry(<entry> <name> ARGS
// ... ENVIRONMENT ...)` runs the same executable again as a further CTest entry with pel_test's
// environment (the sanitizers' options included). It links the parts of `tests/support` whose
// headers the tests include (core, db, report, net, serial; see `tests/support/CMakeLists.txt`)
// and a `QApplication` main only when its libraries reach Widgets. With the main comes the
// printing of Qt's values in a failure (`tests/support/qt_printers.h`, put in front of every test
// source: texts, sizes, points, rectangles, images, dates as a person reads them, never as bytes).
// Window tests find a named control, type key by key, wait for a window to be active or shown and
// unload the forms through `tests/support/window_testing.h` (`test::child`, `test::typeKeys`,
// `test::focusedName`, `test::waitForWindowActive`, `test::waitForWindowExposed`,
// `test::unloadAllForms`), never a copy; the close box of a child window's frame is found by
// `test::closeBoxOf` (`tests/support/close_box.h`, for the person's clicks and the random pass
// alike), once the frame has placed its title bar's controls after a resize
// (`test::waitForFramesToSettle`, which ends when no frame runs its own placing timer any more). A
// test's program folder (`test::ProgramFolder`) and its database folders lie in memory where the
// system offers it (`test::memoryFolderTemplate`). The whole-program fixture's end
// (`WholeProgram::unloadWindows`) drops what the test left typed in its grids
// (`test::dropTypedRows`) and cancels a dialog that still comes up (`test::cancelModalWindows`),
// so a failed test ends without a dialog nobody answers. A test waits for the event it needs (a
// reply, a window, a focus, a process's end) as long as `test::kEventWaitMs`
// (`tests/support/waits.h`), far above any loaded machine's time; a window test waits through
// `test::waitForEvent` (`tests/support/event_wait.h`, which the waits of `window_testing.h`,
// `person.h`, the desktop's keys and clicks of `desktop_keys.h` and the on-screen questions use
// too): once one of its waits has failed, its later waits take nothing, so a fault fails the test
// after one limit (a check that needed a wait then says it was not checked, `test::waitsLeft`,
// never names a fault); a wait whose event a fault replaces by another (a dialog taking a click, a
// window placed elsewhere for good, the keyboard on another control) waits for either and says
// which came, so the fault is told at once (a click whose press a refusal should take waits for
// the refusal or the click's release, `test::clickOnDesktopAndWaitFor`; a key through the X server
// waits for its press or, where a menu entry's shortcut takes it, for the shortcut's question,
// `test::pressOnDesktopAndWait`); only a test that waits for a time-out itself, from a peer that
// says nothing or trickles, makes that one time-out short (`kNothingComesMs`; for the net clients
// `test::idleTimeouts` and `test::deadlineTimeouts` in `tests/support/fake_web_server.h`,
// `test::patientTimeouts` else). A fake peer that must act only after the code under test has
// (shown its waiting state, been cancelled, looked at a half-written file) waits for the test's
// signal, never for a fixed time: the fake outside program through `FakeProgram::awaitSignal` and
// `signal` (`tests/support/fake_program.h`), the fake web server through a held reply
// (`FakeReply::held`, `FakeWebServer::release`).

#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv::test {

inline void waitForKeyboard();

// The objectName of the widget that has the focus, "-" when none has; asked as a person looks,
// once a window of the program has the keyboard again.
inline QString focusedName()
{
    waitForKeyboard();
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-");
}

// The child of `in` with that objectName; fails the test, and gives nullptr, when there is none.
template <typename T>
T* child(const QObject* in, const QString& name)
{
    T* found = in->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

template <typename T>
T* child(const QObject* in, const char* name)
{
    return child<T>(in, QString::fromUtf8(name));
}

// Waits, as a person does, until a window of the program has the keyboard: on a desktop the
// activation comes back from the window manager a while after a window or message box closed.
// Fails the test when it never comes.
inline void waitForKeyboard()
{
    if (!waitForEvent([] { return QApplication::activeWindow() != nullptr; }))
        ADD_FAILURE() << "no window of the program has the keyboard";
}

// Wait until the window is active, or shown on the screen, as long as for any event: under X both
// come asynchronously, from the server and the window manager, and late on a loaded machine.
[[nodiscard]] inline bool waitForWindowActive(QWidget* window)
{
    return noteWait(QTest::qWaitForWindowActive(window, eventWaitMs()));
}

// Shows `window` and activates it as a desktop does (through the window manager), then waits until
// it is the active window.
[[nodiscard]] inline bool showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    return waitForWindowActive(window);
}

[[nodiscard]] inline bool waitForWindowExposed(QWidget* window)
{
    return noteWait(QTest::qWaitForWindowExposed(window, eventWaitMs()));
}

// Wait until `window` is the active child of the main window `frame` with the keyboard in it, as a
// person finds a window just opened.
[[nodiscard]] inline bool waitForActiveChild(forms::MdiFrame& frame, QWidget* window)
{
    return waitForEvent([&frame, window] {
        QWidget* focus = QApplication::focusWidget();
        return frame.isActiveWindow() && frame.activeChild() == window && focus
            && (focus == window || window->isAncestorOf(focus));
    });
}

// Types `text` key by key into whatever has the focus at each key (a grid opens its editor).
inline void typeKeys(const QString& text)
{
    for (const QChar c : text) {
        waitForKeyboard();
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr) << "nothing has the focus";
        QTest::keyClick(to, c.toLatin1());
        // A person types slower than the window answers: keys a handler posted come first.
        QApplication::processEvents();
    }
}

// Unloads every loaded form; a window that opens another as it closes (a record dialog opening its
// list again) gets a few rounds.
inline void unloadAllForms()
{
    for (int round = 0; round < 3 && !forms::loadedForms().isEmpty(); ++round) {
        // Unloading one may delete another (a child window's frame goes with it).
        QList<QPointer<QWidget>> loaded;
        for (QWidget* w : forms::loadedForms())
            loaded << w;
        for (const QPointer<QWidget>& w : loaded)
            if (w)
                forms::unloadForm(w);
        QApplication::processEvents();
    }
}

// Drops what was typed into the grids of the loaded windows and not stored (the cell being edited,
// the row pending), as Esc in each would: a test's end unloads its windows with no check asking.
inline void dropTypedRows()
{
    for (QWidget* window : forms::loadedForms())
        for (forms::DataGrid* grid : window->findChildren<forms::DataGrid*>())
            if (grid->editActive() || grid->dataChanged())
                grid->cancelRowEdit();
}

// Cancels the menu or modal window up now (a dialog's own cancel, else its close): called from
// inside its loop, by a timer, where nobody else answers it.
inline void cancelModalWindows()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    } else if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

} // namespace pv::test
