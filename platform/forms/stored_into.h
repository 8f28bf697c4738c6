#pragma once

#include <functional>

class QObject;
class QWidget;

namespace pv::dao {
class Database;
}

namespace pv::forms {

// The club file each box's value is stored in: the one registry that every question "can what is
// typed here be stored?" reads, a box's first edit (tellAtFirstEdit), its leave checks and its
// number check alike. A box bound to a field of a data control is registered by its binding
// (storesThrough); a box whose value the window's code writes registers its file once, by
// tellAtFirstEdit or tellAtFirstEditWithin.

// The file, looked up when asked: null when there is none any more (its data control went).
using StoredFile = std::function<const dao::Database*()>;

// `box` stores what it holds in `file`; a later registration replaces it. The entry goes with the
// box.
void storesInto(QWidget* box, StoredFile file);
// The same for a file that outlives the box (the session's club file).
void storesInto(QWidget* box, const dao::Database& file);

// The file `box` stores in; null for a box stored in none (a print's, a search's).
const dao::Database* fileStoredInto(const QObject* box);

// Nothing typed in `box` can be stored: the file it stores in is open read-only (write-protected
// or damaged, dao::Database::nothingCanBeStored). False for a box stored in no file.
bool nothingCanBeStoredFrom(const QObject* box);

} // namespace pv::forms
