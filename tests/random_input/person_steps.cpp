/*
 * Delivers a person's keys and clicks to widgets synchronously, so their handlers have run when a
 * call returns. Keys and clicks first drain the key events already posted, because those may move
 * the focus or close a window. The tab and cell helpers work out a point and hand it to the same
 * click routine.
 */
#include "tests/random_input/person_steps.h"

#include "tests/support/random_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace pv::test::person {

namespace {

// The keys the program queued for itself (a complete cell moving on by itself) reach it before a
// person's next key or click, which comes through the desktop after them.
void letQueuedKeysRun()
{
    // A null receiver covers every object's queued keys, while other kinds of posted event stay
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::KeyRelease);
}

} // namespace

void keyTo(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    letQueuedKeysRun();
    QPointer<QWidget> alive(w);
    if (!alive)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
    if (!alive)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(w, &release);
}

void typeKeys(const QString& text)
{
    for (const QChar c : text) {
        letQueuedKeysRun();
        // Looked up anew for each character, since the previous one may have moved the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return;
        const char16_t upper = c.toUpper().unicode();
        // For these characters Qt's key code equals the uppercase code: "x" goes as Key_X with
        // text "x", while "ø" or a space goes as Key_unknown and only its text tells.
        const bool plain = (upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9') || upper == u'-';
        keyTo(focus, plain ? Qt::Key(upper) : Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    letQueuedKeysRun();
    if (QWidget* focus = QApplication::focusWidget())
        keyTo(focus, key, modifiers);
}

void click(QWidget* w, QPoint at)
{
    QPointer<QWidget> alive(w);
    letQueuedKeysRun();
    if (!alive || !w->isVisible() || !w->isEnabled())
        return;
    // QPoint(0, 0) counts as null, so it also means the middle.
    const QPoint pos = at.isNull() ? w->rect().center() : at;
    pointerTo(w, pos);
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    if (alive)
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}

bool showTab(QWidget* window, const QString& caption)
{
    QPointer<QTabWidget> tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    if (!tabs)
        return false;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) != caption)
            continue;
        if (tabs->currentIndex() != i && tabs->isTabEnabled(i))
            click(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        // Read back from the control, as the click's handlers may refuse the change or delete the
        // window.
        return tabs && tabs->currentIndex() == i;
    }
    return false;
}

int columnCaptioned(QTableView* grid, const QString& caption)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption && !grid->isColumnHidden(c))
            return c;
    return -1;
}

bool clickCell(QTableView* grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    if (!index.isValid())
        return false;
    // Scrolling comes first because visualRect depends on the scroll position.
    grid->scrollTo(index);
    click(grid->viewport(), grid->visualRect(index).center());
    return true;
}

} // namespace pv::test::person
