#pragma once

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
