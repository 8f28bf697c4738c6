#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QTableView;
class QWidget;

namespace pv::test::person {

// A person's keys and clicks inside the program, shared by the random pass's writes. Each comes
// after the keys the program queued for itself, as a person's next one through the desktop does.

// A key pressed and released on `w`; the release only while `w` lives (the press may have shown
// a modal window that took it away).
void keyTo(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {});
// Keys to the widget with the focus, as the keyboard sends them.
void typeKeys(const QString& text);
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A click on `w` (its middle where `at` is null), when it is shown and enabled.
void click(QWidget* w, QPoint at = {});
// The tab of the window's tab control captioned `caption`, clicked; true when it shows.
bool showTab(QWidget* window, const QString& caption);
// The shown column of `grid` captioned `caption`, or -1.
int columnCaptioned(QTableView* grid, const QString& caption);
// A click on a cell of the grid, scrolled into view first.
bool clickCell(QTableView* grid, int row, int column);

} // namespace pv::test::person
