#pragma once

// The rules this unit keeps, case by case.
//
// a box or grid cell whose text goes into a text field takes no more characters than the field
// holds, typed or pasted (a longer paste is cut), so no write is refused as too long for a box it
// cannot name: the bound box's limit is set from the field's size when its data control shows a
// row (a smaller limit the window set stays), a cell editor's when it opens; a box the window's
// code stores declares its field once (`forms::storesInField(box, file, table, field)`, the limit
// set from the file's definition), a box or editable combo box whose first word a hidden bound box
// stores (the race's station: its number, then its name) declares that box
// (`forms::storesFirstWordThrough(shown, hidden)`: that word held to the field's size as it is
// typed or pasted, a refusal told in the shown box), and a box whose text is converted before it
// is stored (a number, a date, a time) or goes into no field of the file (a folder, an address, a
// print's choice, a loft chooser) says so (`forms::storesNoText`). Every text box of every window
// is one of these: `tests/program_install/box_sizes_test.cpp` opens each window as a person does
// and fails on a box that declares nothing or takes more than its text field, and, from the side
// of every data control's bindings, on a bound text field whose box (or, for a hidden one, the box
// it names as typed in) takes more than the club file's definition of the field

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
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

// The field each text box's text goes into, so that the box takes no more characters than the
// field holds: a bound box learns it from its data control (the binding registers it), a box the
// window's code stores declares it once, by storesInField; a box whose text is converted before
// it is stored (a number, a date, a time) or goes into no field of a file (a folder, a web
// address, a print's choice) says so by storesNoText. Every text box of a window is one of these.

// The field as the file defines it: its name, and the most characters it stores (0 for a field
// that is not text, which a box converts to its type).
struct TextField {
    QString name;
    int size = 0;
};
using TextFieldLookup = std::function<std::optional<TextField>()>;

// `box`'s text is stored in `field` of `table` in `file`, by the window's code: the box takes no
// more than the field holds (a smaller limit the window set stays). A field the file lacks sets
// no limit; its save says why. Which file's state the box's checks read stays storesInto's.
void storesInField(QLineEdit* box, const dao::Database& file, const QString& table, const QString& field);
// A bound box's field, looked up when asked (null while its data control has no rows open).
void storesInField(QLineEdit* box, TextFieldLookup field);
// `box`'s text goes into no text field: it is converted first, or kept outside the club file.
void storesNoText(QLineEdit* box);
// `shown` (a box, or an editable combo box) is where the person types what `hidden` stores, a box
// bound to a field that the window's code fills from it: `shown`'s text up to its first blank, the
// rest naming what that value stands for (a station's number, then its name). That part takes no
// more characters than the field holds, typed or pasted (a longer paste is cut), so the box never
// shows a value the field would store cut; a refusal of the field's value is told in `shown`.
void storesFirstWordThrough(QWidget* shown, QLineEdit* hidden);

// What `box` declared: nullopt when it declared nothing; a TextField whose size is 0 when its
// text goes into no text field (or its field cannot be looked up now).
std::optional<TextField> textFieldOf(const QLineEdit* box);

// A hidden box the window fills from `shown` as it stores the row (a date typed in one form and
// stored in another): a refusal of the hidden one points at the one the person types in.
void refusalShownIn(QWidget* hidden, QWidget* shown);
// The box a refusal of `box`'s value points at: the box itself, or the one it is shown in.
QWidget* refusalPlaceOf(QWidget* box);

} // namespace pv::forms
