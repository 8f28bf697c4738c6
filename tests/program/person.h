#pragma once

// The whole program as a person uses it, case by case:
// The whole program as a user gets it: `tests/program/` builds it with `installAll` on the shipped
// empty database (`tests/support/shipped_database.h`) and drives it only by keys and clicks
// (`tests/program/person.h`), from the sample season start in `examples/` (written by the script
// beside it) to the week's reports. It runs with the program's own application
// (`tests/program/program_main.cpp`, `forms::Application`, an error a handler lets out failing the
// test), and its questions show on the screen before they are answered
// (`test::showQuestionsOnScreen`, `tests/support/on_screen_questions.h`): a modal window takes the
// activation from the window under it and gives it back through the window manager, as a real
// message box does; it is answered by a key from the X server (`xdotool`), as a person answers it
// (a question with no window of the program under it, the start's message, is clicked on where the
// window manager leaves it without the keyboard, as a person does). A person's pointer moves on
// the screen (`person::movePointer` waits until the move comes back from the X server) and the
// person looks and types only once a window has the keyboard again (`test::waitForKeyboard`, which
// `focusedName` and `typeKeys` use). Where a window of another program takes the keyboard
// (`test::OtherProgram`, `tests/support/other_program.h`: a window of an X client of its own,
// `pel_other_window`, that the person clicks once the window manager has taken note of the
// program's own activation), the person comes back by a click through the X server
// (`test::clickOnDesktopAndWait`, `tests/support/desktop_keys.h`), never by the program's own
// request for the activation, which the window manager may refuse while another program has the
// keyboard.

#include "tests/support/close_box.h"
#include "tests/support/event_wait.h"
#include "tests/support/window_testing.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QCursor>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace pv::test {

// What a person does with the program's windows: keys and clicks, nothing else.
namespace person {

// The child of `w` named `name`; fails the test when there is none.
template <typename T = QWidget>
T* find(QWidget* w, const QString& name)
{
    T* found = w ? w->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name.toStdString();
    return found;
}

// A click brings the window it lands on to the front, as on a desktop.
inline void bringToFront(QWidget* w)
{
    QWidget* window = w->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        EXPECT_TRUE(waitForWindowActive(window));
        // Offscreen, a closed dialog can stay the application's active window while the main
        // window's own window system window is active already.
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
    }
}

inline void click(QWidget* w)
{
    if (!w)
        return;
    bringToFront(w);
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString() << " is disabled";
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Gives the box the focus by a click and types `text` over what it holds.
inline void type(QWidget* box, const QString& text)
{
    if (!box)
        return;
    bringToFront(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : box;
    QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(to, text);
}

using test::typeKeys;

// Moves the pointer over `w` to `at` as a hand does, and waits until the program has heard of it:
// on a desktop the pointer moves on the screen, and the move comes back from the X server a while
// later. A pointer standing there already is moved aside first, so that the window under it (a
// frame just opened where an earlier one was) hears of it as well.
inline void movePointer(QWidget* w, QPoint at)
{
    struct Arrival : QObject {
        QPoint target;
        bool arrived = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(e)->globalPosition().toPoint() == target)
                arrived = true;
            return false;
        }
    };
    const auto moveTo = [w](QPoint to) {
        Arrival arrival;
        arrival.target = w->mapToGlobal(to);
        qApp->installEventFilter(&arrival);
        QTest::mouseMove(w, to);
        const bool arrived = waitForEvent([&arrival] { return arrival.arrived; });
        qApp->removeEventFilter(&arrival);
        EXPECT_TRUE(arrived) << "the pointer never reached " << w->objectName().toStdString();
    };
    if (QCursor::pos() == w->mapToGlobal(at))
        moveTo(at + QPoint(at.x() > 3 ? -3 : 3, 0));
    moveTo(at);
}

// The middle of the close box in the frame of the child window `w`, once the frame has placed its
// title bar's controls after a resize, as a person's pointer gets there.
inline QPoint closeBox(QWidget* w)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    EXPECT_NE(sub, nullptr);
    if (!sub)
        return {};
    waitForFramesToSettle();
    const std::optional<QPoint> box = closeBoxOf(sub);
    EXPECT_TRUE(box.has_value()) << "the frame of " << w->objectName().toStdString() << " draws no close box";
    return box.value_or(QPoint());
}

// A click on the close box in the frame of the child window `w`. The pointer comes from the
// middle of the title bar: a frame knows its button under the pointer only from a move, and
// the pointer may still stand where an earlier window's close box was.
inline void clickCloseBox(QWidget* w)
{
    bringToFront(w);
    movePointer(w, w->rect().center());
    movePointer(w->parentWidget(), closeBox(w));
    QTest::mouseClick(w->parentWidget(), Qt::LeftButton, {}, closeBox(w));
}

// Clicks the tab of `window` captioned `caption`.
inline void showTab(QWidget* window, const QString& caption)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                ASSERT_EQ(tabs->currentIndex(), i) << caption.toStdString();
                return;
            }
        }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString();
}

// Clicks the cell of a table view.
inline void clickCell(QAbstractItemView* view, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    bringToFront(view);
    const QRect cell = view->visualRect(view->model()->index(row, column));
    ASSERT_TRUE(cell.isValid()) << "no cell " << row << "," << column;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Clicks the selector of a grid's row (the grey cell at the row's left).
inline void clickRowSelector(QTableView* grid, int row)
{
    bringToFront(grid);
    QHeaderView* selectors = grid->verticalHeader();
    ASSERT_FALSE(selectors->isHidden());
    const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
    QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {}, at);
}

inline void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    waitForKeyboard();
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // A key with nowhere to go fails this test only; sent, it would stop every later test too.
    if (!to) {
        ADD_FAILURE() << "nothing has the keyboard for the key";
        return;
    }
    QTest::keyClick(to, k, modifiers);
}

// Types rows into a grid from its new-record row: the cells of each row from the grid's first
// column on, Enter after each cell.
inline void typeRows(QTableView* grid, const QList<QStringList>& rows)
{
    clickCell(grid, grid->model()->rowCount() - 1, 0);
    for (const QStringList& row : rows) {
        for (const QString& cell : row) {
            typeKeys(cell);
            key(Qt::Key_Return);
        }
    }
}

// A click on the caption `text` in `window` (a label).
inline void clickCaption(QWidget* window, const QString& text)
{
    QLabel* caption = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text && label->isVisible())
            caption = label;
    ASSERT_NE(caption, nullptr) << "no caption " << text.toStdString();
    click(caption);
}

// Opens a menu of the main window with Alt and its letter, then chooses the entry by its letter
// (or digit: the windows' list numbers them).
inline void menu(QWidget* mainWindow, char menuLetter, char entryLetter)
{
    bringToFront(mainWindow);
    QTest::keyClick(mainWindow, Qt::Key(Qt::Key_A + (menuLetter - 'a')), Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the menu " << menuLetter << " did not open";
    const bool digit = entryLetter >= '0' && entryLetter <= '9';
    QTest::keyClick(popup, Qt::Key(digit ? Qt::Key_0 + (entryLetter - '0') : Qt::Key_A + (entryLetter - 'a')));
}

// Runs `act` on the modal dialog of class T once it is up, from inside its own event loop: set
// it before the key or click that opens the dialog.
template <typename T>
void whenModal(std::function<void(T*)> act)
{
    const int waitMs = eventWaitMs();
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, waitMs] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            bringToFront(dialog);
            act(dialog);
        } else if (clock->elapsed() > waitMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            noteWait(false);
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came up";
        }
    });
    timer->start(5);
}

// The ways a person leaves a child window: its "Luk", its frame's close box, Ctrl+F4, Filer >
// Afslut and the main window's close box.
enum class WayOut { Luk, CloseBox, CtrlF4, Afslut, MainCloseBox };

inline const char* wayOutName(WayOut way)
{
    static const char* const names[] = {"Luk", "CloseBox", "CtrlF4", "Afslut", "MainCloseBox"};
    return names[int(way)];
}

// Leaves `window` of the main window `mainWindow` by `way` (its "Luk" is `luk`); the windows that
// closed are gone afterwards.
inline void leave(QWidget* mainWindow, QWidget* window, WayOut way, QWidget* luk = nullptr)
{
    switch (way) {
    case WayOut::Luk:
        click(luk);
        break;
    case WayOut::CloseBox:
        clickCloseBox(window);
        break;
    case WayOut::CtrlF4:
        bringToFront(window);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_F4, Qt::ControlModifier);
        break;
    case WayOut::Afslut:
        menu(mainWindow, 'f', 'a');
        break;
    case WayOut::MainCloseBox:
        mainWindow->close();
        break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

} // namespace person
} // namespace pv::test
