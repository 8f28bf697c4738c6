#pragma once

// Where a press on a list lands, case by case:
// Where a press on a list lands (`tests/random_input/aimed_presses.h`, among the writes: one in
// five of the race window's, every one of the championship and stakes windows'): the person notes
// an item in view (its record's key) in the race window's "Aktive duer" (a click and "Anmeld", or
// a double-click) or its loft game's "Deltagende slag" (a double-click), the championship window's
// possible races (a double-click), or the stakes window's "DM" races of the loft shown (a tick,
// then "Gem", and "Annuller" where a minimum's question left the choice unstored; not while marks
// are being edited); the window is put behind another child window (Ctrl+K, another's title), or
// another program takes the keyboard; then another writer of the club file (a connection of its
// own) or the program's own connection adds a record that sorts above the aimed one, deletes one
// above it, or (only where the window lies behind, whose activation reads the rows again) deletes
// the aimed one; then the item is pressed through the X server where it was, the pointer moved
// there first (where a window or the other program now covers it, the person comes back by the
// title, Ctrl+F6 or a click instead). The keys of the records the list's action stores (the race's
// entries, its loft game, the championship's races, the loft's "DM" choice) are read before the
// press and after the action (`test::judgePress`): a change to any record but the aimed one fails
// the run, as does, where the aimed one went, any change at all or its going told ("Posten er
// slettet.") other than once, or that text told for a record still there. Nothing is aimed on a
// file that cannot be written or while any window holds typing. With the press aim's re-read gate
// undone (`forms::PressAim::readingAgain` counting no activation) the step fails the championship
// window's and "Aktive duer"'s runs within 424 to 531 events (6 to 53 s).

#include <QRandomGenerator64>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace pv::test {

// Whether a press on a list item acted on the record it was aimed at, judged by the records' keys:
// `before` and `after` are the keys of the records the list's action stores (entered, joined,
// enrolled, chosen) before the press and after the action, `aimed` the record under the pointer as
// the press was made, `gone` whether that record went meanwhile, `toldGone` how often "Posten er
// slettet." was told for the press, `toldAnything` whether any message was (or the press was not
// one that must store). A key list's rows may hold a value after a tab ("key\tvalue"): the record
// is the key. Empty when sound: nothing but the aimed record changed (or nothing did: a refusal
// with a message); where it went, nothing changed and its going was told once. Else what went wrong.
// With `goneMayAct`, a press on a record gone unseen may still act on that record (its going told),
// never on another.
QString judgePress(const QStringList& before, const QStringList& after, const QString& aimed, bool gone, int toldGone,
                   bool toldAnything, bool goneMayAct = false);

// A person's press on a list item of a window lying behind whose rows changed meanwhile: in the
// race window's "Aktive duer" (a click and "Anmeld", or a double-click) and its loft game's
// "Deltagende slag" and the lofts beside it (a double-click), the championship window's possible
// races (a double-click), or the stakes window's "DM" tab (a tick, then "Gem"), the item noted, the
// window put behind another child window (or another program takes the keyboard), then another
// writer of the club file or the program's own connection adds a record that sorts above the aimed
// one, deletes one above it or deletes the aimed one itself (only where the window lies behind:
// its activation reads the rows again), or (replacesAndRenumbers()) gives the aimed loft's number
// or name to another, and the person presses the item through the X server. Whether the aimed
// record is there is asked of the file at the press: an earlier step may have taken it out unseen.
// What the action stored is held to judgePress; a fault goes to the run through
// RandomInput::reportFault. Empty when the window has no such list in reach. `anotherProgram`,
// where given, chooses the way away (else the seed does).
QString aimedPress(QWidget* target, QRandomGenerator64& random, std::optional<bool> anotherProgram = std::nullopt);

// A person's command on the record a window has current (the race window's entries or clocks, the
// championship's enrolled races, the stakes window's "DM" tick): a row clicked (a tick clicked, so
// that it stands as stored with the keyboard), the window put behind another child window (or
// another program takes the keyboard), then another writer or the program's own connection deletes
// that record or another, adds one that sorts above it or moves one below it above it, and the
// person comes back by a click on the grid's "Slet", or by Ctrl+F6 or the title and gives Delete,
// a digit typed into the aimed cell (the race grids), or Space and "Gem" (the tick). Judged by
// judgePress on the records' keys (a typed value by its record's key); a fault goes to the run
// through RandomInput::reportFault. Empty when the window has no such grid in reach.
QString aimedCurrent(QWidget* target, QRandomGenerator64& random);

} // namespace pv::test
