#pragma once

// The rules this unit keeps, case by case.
//
// a write refused because the club file is open read-only (`dao::isReadOnlyRefusal`): no retry
// could store it, so nothing holds a window for it. The data control drops the refused changes
// (its bound controls show the row as stored), a grid's `saveRow` counts the row as settled
// (`RowSave::Stored`, unless the message's events deleted the grid), and a pending grid row its
// own checks refuse is dropped at closing all the same, and as the grid is left
// (`DataGrid::saveRowOrHold`, the one rule of every grid's lostFocus handler, a window's close and
// a command that reads the rows); boxes whose text goes into number fields check nothing typed
// there; the first key or edit that would store something (a grid cell the file alone keeps from
// taking typing, a bound box, "Duebestand"'s F4, and the boxes a window stores by code: the race's
// release date and station, the loft's codes, the championship's and the stakes window's boxes,
// through `forms::tellAtFirstEdit` and `forms::tellAtFirstEditWithin`, which register the file
// they store in, once, where the leave checks read it too) tells it at once, where the person
// types (an editable list that chooses the item its text names as it loses the keyboard to a
// message taking the activation tells it once that message is answered, never beneath it)
// (`forms::tellNothingCanBeStored`; a box, and a window part that stores by code, through the file
// that registry names for it, `forms::tellNothingCanBeStoredFrom`); a control stored at once by
// code (the race's prize rules, its "Forfald" marks, its loft game's lists, the ring-series list's
// "&Opret" and "Opret &Duer") tells it by its refusal, once; a stored value its own leave check
// refuses (the race's release date outside its week) is told at the first leave only, as no mend
// could be stored; an unchanged championship row is not written on such a file, so only an edit
// tells; a window's close, tab change or save tells it once per window (a mark the window itself
// keeps, shared with that first key) and goes on without the edits (a window that closes its data
// controls does it through `forms::CloseDataControlsOrDiscard`; one that stores by code at its
// close or as a part is left, through `forms::storeOrTellRefusal`, which shows any other error and
// keeps the edits). Opening a race marks nothing on such a file; "&Reparer" and the other
// replacements refuse it with start-up's words
//
// a read that meets the damage of a club file opened read-only for it (`dao::isDamagedRead`: 3343
// with the reason start gave after an empty line): any query of the file may meet it, so no
// handler catches it; the program's application tells it once per window, titled "Fejl", naming
// between the engine's line and the reason the tables that cannot be read whole
// (`dao::unreadableTablesOfOpenFiles`, each version of a file looked at once; a look another
// program's lock kept from reading, past the wait the program's own connections make, is not kept,
// so the next damaged read looks again), whose lists in the window stay empty, and the window
// works on (a data control that meets it as `BindDataControls` binds its window shows no rows and
// tells it the same way, once); a tab page that reads its rows as it is entered (the loft window's
// "Duebestand", "Vaccination", "Fremmede duer", the race window's tabs) opens all the same on what
// could be read and adds no box; `ReopenDatabase` checks the file as start-up does, so a damaged
// file stays read-only after a close and reopen

#include <functional>

class QWidget;

namespace pv {
class RuntimeError;
}

namespace pv::dao {
class Database;
}

namespace pv::forms {

// A write refused because the club file is open read-only (damaged or write-protected), or because
// the record `window` stands for is gone (dao::isOwnRecordGone): no retry could store it, so no
// window keeps the edits or stays open for one, and the caller drops them. The first such refusal
// in `window` is told (titled "Fejl"; the gone record's naming what was typed and lost); later ones
// there are quiet, as the person knows by then that nothing is stored. False, and nothing shown,
// for any other error.
bool tellReadOnlyRefusal(QWidget* window, const RuntimeError& e);

// A window's store at its close or at leaving a part of it: runs `store`. True when it stored, or
// when the file refused because nothing can be stored (told once, as above), so the window may go
// without its edits. Any other error is shown and false returned: the edits stay in their boxes and
// the window open, to be mended.
bool storeOrTellRefusal(QWidget* window, const std::function<void()>& store);

// The first key or edit in `window` that would store something in `db` while nothing can be
// stored there (a write-protected or damaged club file): says so then, where the person types,
// with the refusal every write would meet, once per window (later refusals there are quiet, as
// after tellReadOnlyRefusal). False, and nothing shown, where the file can be written.
bool tellNothingCanBeStored(QWidget* window, const dao::Database& db);
// The same for what `box` stores, in the file registered for it (stored_into.h: by its binding,
// storesThrough, tellAtFirstEdit or tellAtFirstEditWithin). False, and nothing shown, for a box
// stored in no file.
bool tellNothingCanBeStoredFrom(QWidget* box);

// `box` is bound to no data control, but what is typed, ticked or picked in it its window stores
// in `db` (at once, as it is left or as the window closes): registers `db` as the file the box
// stores in (stored_into.h, which its leave checks read too), and its first edit tells as a bound
// box's does (tellNothingCanBeStored). Only the person's edits tell, not what code shows in it.
// `db` outlives the box (the session's club file).
void tellAtFirstEdit(QWidget* box, const dao::Database& db);
// The same for every text box, check box and drop-down list within `part` (a page whose values
// a save writes), and `part` itself is registered as storing in `db`. Option buttons are left
// out: they choose what the page shows.
void tellAtFirstEditWithin(QWidget* part, const dao::Database& db);

// A read that met the damage of a club file opened read-only for it (dao::isDamagedRead): the
// handler that read it cannot go on, and no retry would read it. The first such read in `window`'s
// form is told (titled "Fejl", once the event is done), naming the tables that cannot be read,
// whose lists in the window stay empty; later ones there are quiet (a tab page entered later
// too), as the person knows by then and every way out of the window still works. False for any
// other error.
bool tellDamagedRead(QWidget* window, const RuntimeError& e);

} // namespace pv::forms
