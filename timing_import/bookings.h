#pragma once

#include "races/clocks.h"
#include "timing_import/import_run.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <functional>

namespace pv::timing {

// The booking of the timing systems' lines: a clock line into Uroplysninger, a pigeon line into
// Deltagere. The Kelvor line is the model; the Tipes and Unikon records fill the same fields.

// Positions counted from 1; a position past the end of the line reads empty.
QString linePart(const QByteArray& line, int position, int length);

// The number a field spells (blanks around it allowed); a field without digits, or with anything
// but digits, ends the run (ImportError naming the field).
int fieldNumber(const QString& text, const QString& what);

// A day and month without a year (out-of-range values roll over, day 0 being the last day of the
// month before) in the year that puts the date nearest `reference`: a line read in January for a
// December race, or a release on 31 December with arrivals on 1 January, keep their year.
QDate nearestDate(int day, int month, const QDate& reference);

struct ClockLineResult {
    Booking booking = Booking::Skipped;
    QString urNr; // the clock number it settled on (the candidate when the line was passed over)
};

// Books one clock line of a results import. `candidate` is the loft's clock number so far; the
// result's number is the one the loft's pigeon lines take.
ClockLineResult RegUrLinje(ImportRun& run, const QByteArray& line, const QString& candidate);

// Whose line it is: the Tipes lines carry no loft (the pigeon's loft is used), no month and no
// clock number, and are booked with their own questions, type and source letter.
enum class PigeonSource { Kelvor, Tipes, Unikon };

// A clock's row for the loft in the run's week: its own row when one has these start and control
// dates, else a new row numbered after the loft's rows from `candidate`, the times asked of
// `times` only then. Asks when no number is left.
ClockLineResult storeClock(ImportRun& run, const QString& navn, const QDate& start, const QDate& control,
                           const QString& candidate, const std::function<races::ClockReading()>& times);

// A loft by number, and whether the week has a race of a colour code, as the bookings look them up.
struct LoftRow {
    bool found = false;
    QString navn, kodenr, chr;
};
LoftRow loftRow(ImportRun& run, int kodenr);
bool raceExists(ImportRun& run, const QString& colourCode);

// The fields of a pigeon line that the booking reads.
struct PigeonFields {
    PigeonSource source = PigeonSource::Kelvor;
    QString loftField;  // the loft number as it stands (positions 5-7 of a Kelvor line)
    QString colourCode; // first two digits of the race's Farvekode
    QString ringNumber; // "FFF-ÅÅ-NNNN"
    QString seSuffix;   // the ring as a Swedish search matches its end: club digits trimmed
    QString status;
    // The arrival (results) or basketing time (entries): day, month, hours, minutes, seconds.
    bool hasTime = false; // false for a line too short to hold them
    QString day, month, hours, minutes, seconds;
    bool arrived = false; // Tipes: "!" at position 45
};

// The fields of a Kelvor "3" line.
PigeonFields kelvorPigeonFields(const QByteArray& line);

// The fields of a Tipes DUEDATA.TXT line.
PigeonFields tipesPigeonFields(const QByteArray& line);

// Books one pigeon line: the race, the loft, the pigeon and its checks, then the entry.
Booking RegDueLinje(ImportRun& run, const QByteArray& line);
Booking bookPigeon(ImportRun& run, const PigeonFields& fields);

// The lines of a Kelvor result file handed to their bookings: "2" clock lines in a results import,
// "3" pigeon lines in both kinds; the rest is passed over. Each loft (number 0 to 999) keeps its
// own clock number, "01" at the start of each file, so a loft's pigeon lines take the number of
// that loft's clock line wherever the line stands in the file.
class KelvorLines {
public:
    KelvorLines() { startFile(); }
    void startFile();
    Booking book(ImportRun& run, const QByteArray& line);

private:
    // The loft number of positions 5-7; outside 0 to 999 or no number ends the run.
    static int loftNumber(const QByteArray& line);
    std::array<QString, 1000> urNr_;
};

} // namespace pv::timing
