#pragma once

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
