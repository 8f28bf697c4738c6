#pragma once

// Where a typed value lands, case by case:
// Where a typed value lands (`tests/random_input/aimed_writes.h`): before a write's click on a
// grid cell the person notes the record under the pointer (`test::Aim`: its text and whole-number
// fields in the row, which hold its key) and the field, and the rows of its table as they were
// (read on a connection of its own); after the typing, a changed row of that table that is another
// record, a new row of it, or another field of the aimed one that the grid lets a person type
// into, fails the run. Refused with a message is fine; in the race window's aimed writes a value
// typed into the aimed cell that is stored nowhere, with nothing told and no typing left in its
// grid, fails the run too (a value the cell showed already, its colons and leading zeros aside,
// changes nothing). Nothing is aimed where a window already holds typing a click could store
// elsewhere (the aimed one, or another: the click that takes the keyboard from a grid's typed row
// stores that row), or where the file cannot be written. The marks of a pigeon or an entry and an
// arrival are aimed only at a cell in view of the active child window (`cellInReach`), the window
// brought forward first by its title or Ctrl+F6 (`bringForward`, only where the window manager has
// the program's window active and no window holds typing, whose refusal would take the click): a
// press on a window lying behind a maximised one would activate it, the area would maximise it
// (its title bar gone, its grid larger), and the press would land on the cell then under it, a row
// or a column away, where no person's click reaches. Every press the pass makes inside the program
// (a random click, a tab, a write's click) puts the pointer where it presses first
// (`test::pointerTo`), as a person's press is where the pointer is: a grid read again while a
// press is under way (the pigeons' tab shown again by its click) takes the record under the
// pointer as the one the press is aimed at, and with the pointer resting elsewhere (where a click
// through the X server left it, over another row) the pass's next click in that grid, made before
// the events ran on, went to that record. The race window's aimed writes reach the states that
// move a value: its grid scrolled to a row far down, the window put behind another child window
// (Ctrl+K, or a click on another child's title through the X server) or the keyboard taken by
// another program, now and then another writer deleting a row of the grid's table meanwhile, then
// back by a click on a cell in view (that cell must be current), by the window's title or by
// Ctrl+F6, or, after another program with no title or cell in reach (the window maximised), by a
// click on the window's corner (the cell current before must be current again, with the keyboard
// in its grid), the value typed and the row left. Their keys and clicks through the X server
// (`RandomInput::pressAsAPerson`, `RandomInput::clickAsAPerson`) are waited for a third of
// `PEL_RANDOM_HANG` at most: keys are sent only where the window manager names a window of the
// program active and no modal window or popup is up, and a modal window that came up before the
// program read them (a message a step set going earlier: the window they went to is blocked and
// never hears of them) ends the wait, as the person answers it and goes on; what never came
// otherwise fails the run in its own words. Another of them types letters into a prize line's
// "Antal", which the database refuses, and then chooses another tab. Between events the pass
// checks every window of the run (`RandomInput::checkWindow`, `test::pagesShownAgainstTabs`): the
// page shown under each row of tabs is the selected tab's, and the keyboard, when in the window,
// lies on no page that is not shown. Each finding fails the run once, saying at which event and
// how many seconds into the run it was seen.

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRandomGenerator64>
#include <QString>
#include <QStringList>

#include <optional>

class QMdiSubWindow;
class QTableView;
class QWidget;
struct sqlite3;

namespace pv::forms {
class DataGrid;
}

namespace pv::test {

// The record and fields a person aims at with a click on a grid's cell, noted before the click,
// with the rows of the record's table as they were: after the typing, what was stored lies in that
// record's fields or nowhere (a refusal with a message, or nothing stored, is fine).
class Aim {
public:
    // The record shown in `grid`'s row `row` (by its text fields, which hold the record's key) and
    // the fields of `columns`. Nothing is aimed (and nothing checked) where a window, this one or
    // another, holds typing a click could store elsewhere, the file cannot be written, the row is
    // a new one, or a column is locked (the grid moves a click there on to one that takes typing).
    static Aim at(forms::DataGrid* grid, int row, const QList<int>& columns);

    bool aimed() const { return !table_.isEmpty(); }
    QString describe() const;
    // A value stored since the aim in another record of the table, in a new row of it, or in
    // another field of the aimed one that the grid lets a person type into; empty when everything
    // stored is where it was aimed.
    QString strayed() const;
    // Whether the aimed field of the aimed record holds another value than at the aim.
    bool aimedFieldChanged() const;
    // Whether `grid`'s row `row` shows the aimed record.
    bool names(const forms::DataGrid* grid, int row) const;
    // The record `grid`'s row `row` shows, by the fields that name the aimed one.
    QString shownAt(const forms::DataGrid* grid, int row) const;
    // Another writer (a connection of its own to the club file) deletes the aimed record; false
    // when it is not the one row of its table that holds the values noted.
    bool removeByAnotherWriter() const;
    // Another writer replaces the aimed record: its row deleted and another record inserted under
    // its rowid (an entry of another ring, a prize line of another row number). What it did, empty
    // where it did nothing.
    QString replaceByAnotherWriter(QRandomGenerator64& random) const;

private:
    struct Value {
        QString field;
        QString value;
        bool number = false;
    };
    bool holds(const QStringList& row, const Value& value) const;
    static QList<Value> recordIn(const forms::DataGrid* grid, int row, const QString& table, const QStringList& fields);

    // The fields of each unique index of the table.
    QList<QStringList> uniqueIndexes() const;
    using Rows = QHash<qint64, QStringList>; // by rowid, each field as text ("\x01" for Null)
    Rows readRows(QStringList* names = nullptr) const;

    QString path_;
    QString table_;
    QStringList fields_;                       // the base fields aimed at
    QList<Value> record_;                      // the fields that found the aimed record, and their values
    qint64 key_ = -1;                          // its key (rowid), as found at the aim; -1: not one row
    QList<Value> keyValues_;                   // the fields of the unique index that found it
    // Whether `row` (as read now) is the aimed record: the row of its key holding the values that
    // found it. A record inserted in its place after it went has its rowid but other values.
    bool isAimed(qint64 rowid, const QStringList& row) const;
    QStringList typable_;                      // the fields a person types into in the grid
    QStringList names_;                        // the table's fields, in the order of Rows
    Rows before_;
};

// The page of each tab control of `window` that its selected tab names is the one shown, and the
// keyboard, when it is in the window, lies on shown pages. Each finding as a line; empty when sound.
QStringList pagesShownAgainstTabs(QWidget* window);

// A person brings the child window `window` lies in to the front before aiming at a cell of it:
// a click on its title through the X server, or Ctrl+F6 until it comes (a click on a cell of a
// window lying behind a maximised one meets the one in front). True when it is the active child
// window then, or lies in none.
bool bringForward(QWidget* window, QRandomGenerator64& random);
// The cell scrolled into view; true when a person's click at its middle lands on it as it is now:
// its window is the active one of its area (a click that activates a window may lay it out anew,
// a maximised area maximising it), and no window, nor another program's, lies over it.
bool cellInReach(QTableView* grid, int row, int column);

// What a person's aimed steps share: where a click reaches, the ways behind and back.
namespace reach {
// Whether a click could store something other than what is typed after it: a grid's typed cell
// or row, a bound box's change (in `form`, or in any window shown).
bool holdsTyping(QWidget* form);
bool holdsTypingAnywhere();
// Where a person clicks a child window's title (none while it is maximised or minimised).
std::optional<QPoint> titleOf(QMdiSubWindow* frame);
// Whether a click at `at` on the screen meets `w` (not a window lying over it).
bool meets(QWidget* w, QPoint at);
// The window put behind another child window by Ctrl+K or a click on another's title through the
// X server; true when it lies behind.
bool putBehind(QMdiSubWindow* frame, QRandomGenerator64& random);
// Back in the child window by its title or (with `keys`) Ctrl+F6; true when it is active again.
bool backByTitleOrKeys(QMdiSubWindow* frame, QRandomGenerator64& random, QString& how, bool keys = true);
// A connection of its own to the club file, as another tool has; null when it does not open.
sqlite3* openOutside(const QString& path, int flags);
// The first column of each row `sql` reads, as text, on a connection of its own.
QStringList readColumn(const QString& path, const QString& sql);
// Whether another writer also replaces the record a window has current or a list shows (its row
// deleted and another record inserted under its rowid) and gives a loft's number or name to
// another: on unless PEL_RANDOM_REPLACE=0. A press, command or typed value on such a record must be told
// gone, as on a deleted one, and never act on the record now in its place.
bool replacesAndRenumbers();
// SQL (several statements, for another writer): the row of `table` whose rowid is `rowid` deleted
// and a copy of it with `field` = `value` (quoted) inserted under that rowid: where it was the
// table's last, SQLite gives the copy the rowid again, elsewhere the writer gives it, as a tool
// that copies rows with their rowids does. Empty where the table has no such row.
QString replaceRow(const QString& path, const QString& table, qint64 rowid, const QString& field, const QString& value);
} // namespace reach

// A person's write that checks where the value lands, in a window that reloads when it becomes
// the active child window (the race window): its grid scrolled to a row and the window put behind
// another child window, now and then another writer deleting a row of its table meanwhile, then
// a click on a cell through the X server (or a return by the window's title or Ctrl+F6 first, the
// cell current before current again), the value typed and the row left. Or a value the database
// refuses typed into a grid (letters in a number, a duplicate clock), the refusal answered and
// another tab chosen. Faults go to the run through RandomInput::reportFault. Empty when the window
// has nothing of the kind.
QString aimedWrite(QWidget* target, QRandomGenerator64& random);

} // namespace pv::test
