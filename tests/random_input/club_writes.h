#pragma once

// The person's writes, case by case:
// Writes: a share of the events are a person's writes with the club's values, by keys and clicks
// (`tests/random_input/club_writes.h`), in a window the person can reach (never behind a modal
// dialog): a new race (week and colour code from the new-race dialog's lists, "Opret"); a loft
// typed and a pigeon entered by a double-click or "Anmeld", an entry's marks, the week's clock
// days typed and a loft's clock registered or "Opret ure", an arrival's time, day and clock typed
// into the arrival grid (race window; the clock as two digits, 01 to 03, so that a clock without
// its information for the week brings the clock dialog); a range of rings made, a pigeon's marks,
// a box of the general tab (loft window); a ring series typed and its pigeons made (ring series).
// Now and then a value its field's rule refuses is typed instead (also a text longer than any
// field), so that the data layer's own checks are reached. Each run prints the rows it wrote and
// removed per table, and the pass its totals.

#include <QRandomGenerator64>
#include <QString>

class QWidget;

namespace pv::test {

// A person's write in the window `target` lies in, with values of the club the program runs on,
// by keys and clicks only: a new race made; a pigeon entered, a clock registered or an arrival
// typed in the race window; a range of rings made in the loft window; a ring series typed (and its pigeons made) in
// the ring series. Returns what it did, empty when the window has nothing to write.
QString writeClubRecord(QWidget* target, QRandomGenerator64& random);

// A mark (A to E) of one of the loft window's pigeons typed in its pigeon grid ("X", now and then
// a text too long), the row then left: "mark <column> "<value>" of pigeon <row>", empty when it
// typed nothing.
QString markPigeon(QWidget* loftWindow, QRandomGenerator64& random);

} // namespace pv::test
