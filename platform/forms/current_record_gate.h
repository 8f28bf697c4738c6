#pragma once

// The rules this unit keeps, case by case.
//
// the record left current, kept by key through every re-read, and the one gate of every key,
// button and command that acts on it ("Slet", Delete, F8, typing into a cell, Enter, F2, Space on
// a "DM" mark, "Anmeld", "Udskriv", a list's "Rediger" and "Slet", "Kopier"). Where a re-read
// finds it gone, the data control stands on no row (`DataControl::currentGone`; `goneRow` is where
// it lay) and a bound grid shows no current row, keeping its column; a later re-read brings no
// other record in its place. The first command that would act on it tells "Posten er slettet."
// once, titled "Fejl" as every refusal of a gone record is, and acts on nothing; the rest act on
// nothing in silence; the person's next choice of a row (a click, Down or Up from where it lay, a
// move) ends the state. The gate also asks the file for the current row (another program may have
// deleted it while the window stood in front) and puts the control in the same state; the file is
// asked for the base rows the source reads fields of, so a source reads its records by key (no
// snapshot) and a field of each table whose row makes the record (the championship's enrolled
// races: a field of the enrolment). A value typed for the gone record (an open cell, a bound box)
// that a write finds gone is dropped and named in the same message ("Det indtastede er ikke gemt:
// Antal "7""), and the action that wrote goes on. Views that are no data control's keep their
// current record with a `forms::CurrentKeeper` (the key noted before the re-read, placed again
// after; `pass` is the gate): "Aktive duer" (its current and chosen pigeons by ring through the
// activation's re-read; "Anmeld" asks), the "DM" mark that has the keyboard (the rows in view
// follow its race; Space asks, the file too; where its race went and its mark hides, the keyboard
// stays on the page, on the last mark shown or else the page itself, never handed on to a button
// such as "Gem"; a click on a mark also asks the file, so a race deleted while no re-read ran, the
// window in front or back from another program, is told once, ticked nothing, and leaves the page:
// `DmChoiceTab`, `champs::dmRaceOffered`), and the championship's possible races keep their
// current item by key. `tests/program_install/command_census_test.cpp` opens every window and
// page, and for every button beside a grid with a current record requires it either to pass the
// gate (the record made gone, one "Posten er slettet.", nothing else) or to be named there as
// acting on no current record; a new button fails it until it is placed

#include "platform/forms/current_record.h"
#include "platform/forms/record_gone.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace pv::forms {

class DataControl;
class PressAim;

// The record left current in a view that a window reads again is kept by key through every re-read.
// Where it went (another program, or another window, deleted it), no other record becomes current
// in its place unasked, and every key, button and command that acts on the current record ("Slet",
// Delete, typing into a cell, Space on a tick, "Anmeld", "Udskriv", a list's "Rediger") passes one
// gate first: the first that meets the gone record tells "Posten er slettet." once, and none acts
// on anything, until the person chooses a row.

// The gate of a data control's current record (a bound grid's, a bound list's, a form's): true when
// it is still stored. The file is asked for the current row (another program may have deleted it
// while the window stood in front); a gone record is told once, near `where`, the first time a
// command meets it. A look that fails raises the file's error.
bool currentRecordStored(DataControl* control, QWidget* where, const QString& lost = {});

// The part of that gate that asks no file: true where a re-read found the record left current
// gone (told once, near `where`); for a command whose own look at the file says what it must.
bool currentRecordWent(DataControl* control, QWidget* where);

// The same rule for a view that is not a data control's (a list filled by hand, a row of widgets
// such as ticks): the view tells the keeper the current record's key before it reads its rows
// again, and asks it afterwards where that record stands now.
class CurrentKeeper : public QObject {
    Q_OBJECT
public:
    // `stillStored`, when given, asks the file whether the record of a key is still there (for the
    // gate while no re-read ran); without it only re-reads find a record gone.
    explicit CurrentKeeper(QObject* parent, std::function<bool(const QString& key)> stillStored = {});

    // Before the rows are read again: the record current now (empty: none) and its row.
    void noteCurrent(const QString& key, int row);
    // After: the rows' keys as read. Returns the row the noted record lies in now, or -1, where it
    // went (the view then shows no current record) or none was noted.
    int placeAgain(const QStringList& keys);
    // The person chose a row (or the record): the gone state ends.
    void chosen(const QString& key);
    // Whether the record left current went.
    bool gone() const { return record_.gone(); }
    // The row the gone record lay in, now that of the record after it (-1 when not gone).
    int goneRow() const { return record_.goneRow(); }
    const QString& currentKey() const { return record_.key(); }

    // The gate: true when the current record is still there; a gone one is told once near `where`.
    bool pass(QWidget* where, const QString& lost = {});
    // The person chooses the record of `key` in `row` (a press on it): it becomes the one kept, and
    // the gate is asked for it, so a record another writer deleted while no re-read ran is told
    // once and chosen by nothing. False when it went.
    bool choose(const QString& key, int row, QWidget* where);
    // A press on a row of `view` (under its PressAim) is a choice of the record `keyOf` names:
    // where that record went, the press tells it and acts on no row, and the row leaves the list.
    void guardPresses(QAbstractItemView* view, std::function<QString(int row)> keyOf);
    // The same for the rows of `aim` (rows of widgets), told near `where`; a row whose key is
    // empty is no choice and passes.
    void guardPresses(PressAim* aim, QWidget* where, std::function<QString(int row)> keyOf);

private:
    std::function<bool(const QString&)> stillStored_;
    CurrentRecord record_;
};

} // namespace pv::forms
