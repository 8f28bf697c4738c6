#pragma once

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
