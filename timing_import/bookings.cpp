/*
 * Turns the fixed-column text lines of timing equipment into database rows: clock lines into
 * Uroplysninger, pigeon lines into Deltagere. A pigeon line is first cut into PigeonFields, so
 * that bookPigeon can serve several sources with one set of rules; a clock line passes through
 * RegUrLinje to storeClock. The outcome is a Booking (Booked, Skipped or Stop), while an
 * unreadable field leaves as an ImportError. Races, lofts, pigeons and the week's entries are read
 * on first need into a BookingCache held by the run's state. In a results file a loft's clock line
 * has to come before its pigeon lines, because it settles the clock number they are stored with.
 */
#include "timing_import/bookings.h"

#include "calculation/flight_time_db.h"
#include "core/fejltekst.h"
#include "core/session.h"
#include "core/validators.h"
#include "lofts/digits.h"
#include "platform/dao/recordset.h"
#include "platform/interaction/interaction.h"
#include "platform/system/long_work.h"
#include "platform/text/codepage.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "races/clocks.h"
#include "races/release.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <optional>

namespace pv::timing {

namespace {

const QString kFejl = QStringLiteral("Fejl");

// Null and Empty both become an empty text, so callers can test a missing column with isEmpty()
// alone.
QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

// OK passes the line over, Cancel stops the reading.
Booking askOkCancel(const QString& text, const QString& title, Icon icon = Icon::None)
{
    return msgBox(text, Buttons::OkCancel, icon, title) == Answer::Ok ? Booking::Skipped : Booking::Stop;
}

// A day count or month that is not a number counts as 0: the date then lies before its month, and
// a garbled control date in a clock's line meets the week check and its message.
int numberOrZero(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Seconds of the day of hours, minutes and seconds fields. A time no clock shows (hour 25,
// minute 60) is refused as letters are: booked, it would be a day and more off.
int secondsOf(const QString& h, const QString& m, const QString& s, const QString& what)
{
    const int hours = fieldNumber(h, what);
    const int minutes = fieldNumber(m, what);
    const int seconds = fieldNumber(s, what);
    // The largest time let through, 23:59:59, gives 86399, so a result divided by 86400 stays
    // below one whole day and cannot spill into the next date.
    if (hours > 23 || minutes > 59 || seconds > 59)
        throw ImportError(QStringLiteral("Feltet %1 (\"%2:%3:%4\") er ikke et klokkeslæt.").arg(what, h, m, s));
    return hours * 3600 + minutes * 60 + seconds;
}

struct DayAndMonth {
    int day;
    int month;
};

// The day and month fields of a line. A date no calendar has (day 32, month 13, 31 April) is
// refused as letters are; 29 February passes, the year being the one nearest the race.
DayAndMonth dayAndMonth(const QString& day, const QString& month, const QString& what)
{
    const DayAndMonth d{fieldNumber(day, QStringLiteral("dag")), fieldNumber(month, QStringLiteral("måned"))};
    // The month is tested before it reaches QDate, which needs a valid one. The year 2000 is a
    // leap year, which is what lets 29 February through; in a common year nearestDate then carries
    // it on to 1 March.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > QDate(2000, d.month, 1).daysInMonth())
        throw ImportError(QStringLiteral("Feltet %1 (\"%2-%3\") er ikke en dato.").arg(what, day, month));
    return d;
}

QDate dayOf(const Variant& v)
{
    // Anything that is neither a date nor a number gives an invalid date. No valid date equals it,
    // so in storeClock such a row never passes for the clock being read.
    if (!v.isDate() && !v.isNumber())
        return QDate();
    // The floor drops the time of day: serial 45000.75 is compared as day 45000.
    return dateFromSerial(std::floor(v.numberValue()));
}

// The run holds the week as text, which the messages use directly; the queries and week checks
// need the number. Text that is not a number becomes 0.
int weekNumber(const ImportRun& run) { return run.week().toInt(); }

// The day that dates without a year are placed around. When the form has an import time it wins
// over today's date, so an old file read much later can still land in its own year.
QDate importDay(ImportRun& run)
{
    return run.form().ImportTid.isValid() ? run.form().ImportTid.date() : QDate::currentDate();
}

} // namespace

// What a booking needs from one row of Kapflyvninger. The columns stay Variants because Null has a
// meaning of its own: no maxAntDuer is no limit, and no slipDato is no day count.
struct RaceInfo {
    bool found = false;
    Variant recordCounter, station, slipDato, sliptid, maxAntDuer;
    SportRace sport;
};
// One row of Slag, with Null columns turned into empty texts. An empty chr makes bookPigeon refuse
// the line, except for Unikon records.
struct LoftInfo {
    bool found = false;
    QString navn, kodenr, chr;
};
// One row of the register. slagRef is the loft's name, not its number, and aktiv must be exactly
// "X" for the pigeon to be booked; koen and lnr are copied unchanged into a new entry.
struct PigeonInfo {
    QString ring, slagRef, aktiv;
    Variant koen, lnr;
};
// The code is the first two characters of the race's Farvekode, the same form as a line's colour
// code, so the two can be compared directly.
struct FederationEntry {
    Variant raceKey;
    QString code;
};
// The week's entries, one updatable set for the whole run, with the row of each race and ring.
struct EntryTable {
    // The set stays open and its current row moves from booking to booking, so addNew() or
    // setBookmark() with edit() must come before values are set.
    dao::Recordset rs;
    // Keys come from entryKeyOf. An entry added or deleted during the run must be added or removed
    // here too; otherwise a later line would go to a row that is gone, or add a second row for the
    // same pigeon and race.
    QHash<QString, dao::Bookmark> index;
};
// Changes made elsewhere to races, lofts or pigeons after their first lookup are not seen through
// this cache during the run.
struct BookingCache {
    // Unset means not read yet, which is different from a week that has been read and has no
    // entries.
    std::optional<EntryTable> entries;
    QHash<QString, RaceInfo> races; // by colour code
    QHash<int, LoftInfo> lofts;     // by number
    QHash<QString, LoftInfo> loftsByName; // by name (any case)
    // The pigeon register, read once a run, by ring number (any case); the rings of each loft.
    bool pigeonsRead = false;
    QHash<QString, PigeonInfo> pigeons;
    // Keyed by the loft's name in folded case, while the rings keep their stored spelling, which
    // is what findPigeon hands back.
    QHash<QString, QStringList> loftRings;
    // The week's entries in federation races (88 to 96), by ring number (any case), kept up to date
    // by the bookings.
    bool federationRead = false;
    // A multi hash, because one pigeon can stand in more than one federation race of the week.
    QMultiHash<QString, FederationEntry> federation;
};

namespace {

// Creates the cache on first use. The reference is good as long as the run's state keeps its
// shared pointer.
BookingCache& cacheOf(ImportRun& run)
{
    if (!run.state().cache)
        run.state().cache = std::make_shared<BookingCache>();
    return *run.state().cache;
}

// The loft whose `field` (Kodenr or Navn) is `value`.
LoftInfo readLoft(ImportRun& run, const QString& field, const Variant& value)
{
    // The field name is joined into the SQL as it stands and so must be a column name written in
    // the code, as in both calls; the value travels as a parameter. With no matching row, found
    // stays false.
    LoftInfo info;
    dao::Recordset rs = run.db().openRecordset(QStringLiteral("Select Kodenr, Navn, CHR From Slag Where ") + field
                                                   + QStringLiteral(" = ?"),
                                               dao::RecordsetType::Snapshot, dao::dbReadOnly, {value});
    if (!rs.eof()) {
        info.found = true;
        info.kodenr = textOf(rs.value(0));
        info.navn = textOf(rs.value(1));
        info.chr = textOf(rs.value(2));
    }
    return info;
}

// A loft that does not exist is cached as well, so its following lines cost no query. The
// reference points into the hash, and a later insert may move its contents, so use or copy it
// before looking up another loft.
const LoftInfo& loftOf(ImportRun& run, int kodenr)
{
    BookingCache& c = cacheOf(run);
    auto it = c.lofts.find(kodenr);
    if (it == c.lofts.end()) {
        it = c.lofts.insert(kodenr, readLoft(run, QStringLiteral("Kodenr"), Variant(kodenr)));
    }
    return *it;
}

// A race is found by the run's week and the first two characters of Farvekode. Should several
// races share them, the first row read is used. A missing race is cached too.
const RaceInfo& raceOf(ImportRun& run, const QString& colourCode)
{
    BookingCache& c = cacheOf(run);
    auto it = c.races.find(colourCode);
    if (it == c.races.end()) {
        RaceInfo info;
        dao::Recordset rs = run.db().openRecordset(
            QStringLiteral("Select RecordCounter, Station, SlipDato, Sliptid, MaxAntDuer, Farvekode, LMU, MaxAntSport "
                           "From Kapflyvninger Where Uge = ? And Left(Farvekode, 2) = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(run.week().toInt()), Variant(colourCode)});
        if (!rs.eof()) {
            info.found = true;
            info.recordCounter = rs.value(0);
            info.station = rs.value(1);
            info.slipDato = rs.value(2);
            info.sliptid = rs.value(3);
            info.maxAntDuer = rs.value(4);
            // Farvekode, LMU and MaxAntSport are in the Select but are not read by position here;
            // SportRace::of gets the recordset itself, and must get it while it still stands on
            // the race's row.
            info.sport = SportRace::of(rs);
        }
        it = c.races.insert(colourCode, info);
    }
    return *it;
}

} // namespace

// Positions count from 1, so position 5 with length 3 takes bytes 4 to 6. The cut is made on the
// bytes, before decoding, to keep the columns fixed. Beyond the end of a short line the part comes
// out shorter or empty.
QString linePart(const QByteArray& line, int position, int length)
{
    return text::fromAnsi(line.mid(position - 1, length));
}

// The strict reading of a number: a blank field is refused like letters, so a line that is too
// short ends in an ImportError naming the field instead of being booked with zeros. Leading zeros
// are fine: "007" gives 7.
int fieldNumber(const QString& text, const QString& what)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !lofts::digitsOnly(t))
        throw ImportError(QStringLiteral("Feltet %1 (\"%2\") er ikke et tal.").arg(what, text));
    return t.toInt();
}

// Supplies the year that the lines lack. For 31 December and a reference of 2 January 2024 the
// candidates lie in 2023, 2024 and 2025; the first is 2 days away, the second 364, so 31 December
// 2023 is chosen.
QDate nearestDate(int day, int month, const QDate& reference)
{
    QDate best;
    for (int year : {reference.year() - 1, reference.year(), reference.year() + 1}) {
        // Counting on from 1 January gives a valid date even for fields out of range, where
        // building the date directly would not: day 0 of month 0 in 2024 becomes 30 November 2023.
        const QDate d = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        // The comparison is strict, so with two dates equally far away the earlier year stays.
        if (!best.isValid() || std::abs(reference.daysTo(d)) < std::abs(reference.daysTo(best)))
            best = d;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Clock lines
// ---------------------------------------------------------------------------------------------

ClockLineResult RegUrLinje(ImportRun& run, const QByteArray& line, const QString& candidate)
{
    // The result starts with the candidate number, so a line refused below leaves the loft's clock
    // number as it was.
    ClockLineResult result{Booking::Skipped, candidate};
    const QString loftField = linePart(line, 5, 3);
    const QString digit = linePart(line, 8, 1);
    run.work().setStatus(QStringLiteral("Slag ") + loftField + QStringLiteral(". Ur 0") + digit + QLatin1Char('.'));

    const LoftInfo& loft = loftOf(run, fieldNumber(loftField, QStringLiteral("slagnummer")));
    if (!loft.found) {
        result.booking = askOkCancel(QStringLiteral("Slag ") + loftField + QStringLiteral(" er ikke oprettet."), kFejl);
        return result;
    }
    // The name is copied out of the cache, since the rest of the method and the calls after this
    // one work from it.
    const QString navn = loft.navn;
    run.RegSlag(navn);

    const int week = weekNumber(run);
    const QDate today = importDay(run);
    // The start date goes through fieldNumber and throws on letters, whereas the control date
    // below is read leniently and is left to the week check.
    const QDate start = nearestDate(fieldNumber(linePart(line, 9, 2), QStringLiteral("startdag")),
                                    fieldNumber(linePart(line, 11, 2), QStringLiteral("startmåned")), today);
    const QDate control = nearestDate(numberOrZero(linePart(line, 19, 2)), numberOrZero(linePart(line, 21, 2)), today);
    if (!races::inWeekWindow(start, week, races::WeekWindow::Start)) {
        result.booking = askOkCancel(QStringLiteral("Startdato for ur ") + digit + QStringLiteral(" slag ") + navn
                                         + QStringLiteral(" skal ligge indenfor uge ") + run.week()
                                         + QStringLiteral(" eller søndag i foregående uge."),
                                     kFejl);
        return result;
    }
    if (!races::inWeekWindow(control, week, races::WeekWindow::Control)) {
        result.booking = askOkCancel(QStringLiteral("Kontroldato for ur ") + digit + QStringLiteral(" slag ") + navn
                                         + QStringLiteral(" skal ligge indenfor uge ") + run.week()
                                         + QStringLiteral(" eller senest torsdag næste uge."),
                                     kFejl);
        return result;
    }

    // Each loft name is put in the filter once, however many clock lines it has.
    if (!run.state().UrSlagFilter.contains(navn))
        run.state().UrSlagFilter << navn;

    // The times are handed over as a function so that they are parsed only for a clock that is
    // really to be stored. A clock booked before is recognised by its dates alone. The function
    // runs inside this call, so capturing the line by reference holds.
    return storeClock(run, navn, start, control, candidate, [&] {
        races::ClockReading reading;
        reading.startTid = secondsOf(linePart(line, 13, 2), linePart(line, 15, 2), linePart(line, 17, 2),
                                     QStringLiteral("starttid"));
        reading.kontrolTid = secondsOf(linePart(line, 23, 2), linePart(line, 25, 2), linePart(line, 27, 2),
                                       QStringLiteral("kontroltid"));
        reading.udviser = secondsOf(linePart(line, 29, 2), linePart(line, 31, 2), linePart(line, 33, 2),
                                    QStringLiteral("udvisning"));
        return reading;
    });
}

// A clock is known by its loft, week, start date and control date. Reading the same file twice
// therefore finds the row the first time made and changes nothing. The times play no part in the
// comparison.
ClockLineResult storeClock(ImportRun& run, const QString& navn, const QDate& start, const QDate& control,
                           const QString& candidate, const std::function<races::ClockReading()>& times)
{
    ClockLineResult result{Booking::Skipped, candidate};
    const int week = weekNumber(run);
    // The clock's number: its own row when the loft has one with these dates, else the next one
    // after the loft's rows.
    QString urNr = candidate;
    dao::Recordset ure = run.db().openRecordset(
        QStringLiteral("Select * From Uroplysninger Where Slag = ? And UgeRef = ? Order By [Ur nr]"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(navn), Variant(week)});
    // Rows 01 and 02 with other dates move urNr to 02 and then 03, and the new clock gets 03. With
    // a row 03 that does not match either, the numbers are used up. The candidate is taken only
    // when the loft has no rows this week. The order by number matters, since each row overwrites
    // urNr.
    for (; !ure.eof(); ure.moveNext()) {
        const QString rowNr = textOf(ure.value(QStringLiteral("Ur nr")));
        if (dayOf(ure.value(QStringLiteral("Start dato"))) == start
            && dayOf(ure.value(QStringLiteral("Kontrol dato"))) == control) {
            // The existing number is returned although the line counts as Skipped, because the
            // loft's pigeon lines that follow must refer to this clock.
            result.urNr = rowNr;
            return result; // booked before: the row stays as it is
        }
        if (rowNr != QLatin1String("01") && rowNr != QLatin1String("02")) {
            result.booking = askOkCancel(QStringLiteral("Ikke flere ledige urnumre for slag ") + navn + QLatin1Char('.'),
                                         kFejl);
            // When the user passes the line over, the pigeons that follow fall back to clock 01.
            // On Stop no more lines are to be read, so the candidate stays.
            if (result.booking == Booking::Skipped)
                result.urNr = QStringLiteral("01");
            return result;
        }
        urNr = QStringLiteral("%1").arg(rowNr.toInt() + 1, 2, 10, QLatin1Char('0'));
    }

    // Parsing may throw here, which is before anything has been written.
    races::ClockReading reading = times();
    reading.startDato = start;
    reading.kontrolDato = control;
    // One or two seconds off at the control count as none. A control at or before the start gives
    // no rate: the clock is stored as not accepted until it is mended by hand.
    const races::Deviation deviation = races::clockDeviation(reading, races::ClockForm::Grid);
    reading.udviser = deviation.udviser;
    races::storeClockRow(run.db(), navn, urNr, week, reading, !deviation.refused,
                         deviation.refused ? 0.0 : deviation.rate);
    // Set only after the row has been stored; the returns above leave it alone.
    run.state().DataIndlaest = true;
    result.booking = Booking::Booked;
    result.urNr = urNr;
    return result;
}

LoftRow loftRow(ImportRun& run, int kodenr)
{
    // The caller gets a copy, so it holds no reference into the cache.
    const LoftInfo& l = loftOf(run, kodenr);
    return LoftRow{l.found, l.navn, l.kodenr, l.chr};
}

// Shares raceOf's cache, so a later bookPigeon for the same code needs no new query.
bool raceExists(ImportRun& run, const QString& colourCode) { return raceOf(run, colourCode).found; }

// ---------------------------------------------------------------------------------------------
// Pigeon lines
// ---------------------------------------------------------------------------------------------

PigeonFields kelvorPigeonFields(const QByteArray& line)
{
    // The ring number is put together in another order than it stands in the line: columns 13 to
    // 15, then 10 to 11, then 18 to 21, as in "123-22-0456".
    PigeonFields f;
    f.loftField = linePart(line, 5, 3);
    f.colourCode = linePart(line, 23, 2);
    const QString club = linePart(line, 13, 3);
    const QString year = linePart(line, 10, 2);
    const QString serial = linePart(line, 18, 4);
    f.ringNumber = club + QLatin1Char('-') + year + QLatin1Char('-') + serial;
    // The first part is trimmed so that a padded " 12" becomes "12-22-0456", which findPigeon can
    // match against the end of a longer stored ring.
    f.seSuffix = club.trimmed() + QLatin1Char('-') + year + QLatin1Char('-') + serial;
    f.status = QStringLiteral("Slag ") + f.loftField + QStringLiteral(". KFK ") + f.colourCode + QStringLiteral(". Ringnr ")
               + f.ringNumber + QLatin1Char('.');
    // Column 35 is the last one of the seconds, so a shorter line has no complete time. The parts
    // below then come out short or empty and are not to be read as numbers.
    f.hasTime = line.size() >= 35;
    f.day = linePart(line, 26, 2);
    f.month = linePart(line, 28, 2);
    f.hours = linePart(line, 30, 2);
    f.minutes = linePart(line, 32, 2);
    f.seconds = linePart(line, 34, 2);
    return f;
}

Booking RegDueLinje(ImportRun& run, const QByteArray& line) { return bookPigeon(run, kelvorPigeonFields(line)); }

namespace {

bool allZeros(const PigeonFields& f)
{
    // Five fields of two characters each make ten zeros. A blank or shortened field gives another
    // text, so it does not count as all zeros.
    return (f.day + f.month + f.hours + f.minutes + f.seconds) == QLatin1String("0000000000");
}

void readPigeons(ImportRun& run, BookingCache& c)
{
    // The whole register is read at once, because a file may name very many pigeons and the
    // matching by ring ending needs a loft's rings together. The positions used below follow the
    // order of the Select.
    dao::Recordset rs = run.db().openRecordset(
        QStringLiteral("Select [Ring nummer], SlagRef, Aktiv, Køn, Lnr From Duebestand"), dao::RecordsetType::Snapshot,
        dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        PigeonInfo p{textOf(rs.value(0)), textOf(rs.value(1)), textOf(rs.value(2)), rs.value(3), rs.value(4)};
        c.loftRings[p.slagRef.toCaseFolded()] << p.ring;
        // Of two rings that differ only in upper and lower case, the one read last is kept.
        c.pigeons.insert(p.ring.toCaseFolded(), p);
    }
    c.pigeonsRead = true;
}

// The pigeon of the ring number; with Land "SE" also the one pigeon of the loft whose ring ends
// in the line's number (only a leading wildcard: the line's text is matched as it stands).
const PigeonInfo* findPigeon(ImportRun& run, const PigeonFields& f, const QString& loftName, QString* ring)
{
    // The ring is set before any return, also when no pigeon is found, because callers quote it in
    // their messages. The pointer goes into the cached register, which is not changed after it has
    // been read.
    BookingCache& c = cacheOf(run);
    if (!c.pigeonsRead)
        readPigeons(run, c);
    *ring = f.ringNumber;
    auto it = c.pigeons.constFind(f.ringNumber.toCaseFolded());
    if (it != c.pigeons.constEnd())
        return &*it;
    // The second search needs seSuffix, which tipesPigeonFields does not fill; an empty ending
    // would match each ring of the loft.
    if (session().Land != QLatin1String("SE") || f.source != PigeonSource::Kelvor)
        return nullptr;
    QString found;
    int matches = 0;
    for (const QString& stored : c.loftRings.value(loftName.toCaseFolded()))
        if (stored.endsWith(f.seSuffix, Qt::CaseInsensitive)) {
            ++matches;
            found = stored;
        }
    // The ending must point to exactly one pigeon. "12-22-0456" fits both "012-22-0456" and
    // "112-22-0456"; with both in the loft there is no telling which is meant, and the pigeon
    // counts as not found.
    if (matches != 1)
        return nullptr;
    *ring = found;
    // This lookup cannot miss: readPigeons puts each ring into both hashes.
    return &*c.pigeons.constFind(found.toCaseFolded());
}

// The race key is written as a whole number, so that 417 gives the same text whatever numeric type
// the Variant holds. Race 417 and ring "AB-1" give "417|ab-1".
QString entryKeyOf(const Variant& raceKey, const QString& ring)
{
    return QString::number(static_cast<qint64>(raceKey.numberValue())) + QLatin1Char('|') + ring.toCaseFolded();
}

EntryTable& entriesOf(ImportRun& run)
{
    BookingCache& c = cacheOf(run);
    if (!c.entries) {
        EntryTable t;
        // Opened as a Dynaset because bookPigeon adds and edits through it. A column that
        // bookPigeon reads or sets must be in this Select. The week is taken from the race, not
        // from the entry's own Uge.
        t.rs = run.db().openRecordset(
            QStringLiteral("Select [Ring nummer], KapflyvningREF, Uge, Døgn, [Ur nr], SlagRef, Køn, Lnr, Sportsdue, "
                           "Indleveret, Hjemkomst, Tid, [Meter / min], [Korrigeret hjemkomst], HjemTidLåst, Anlægstype, "
                           "RgnIndlæst, RgnKilde, RgnManÆndret, ResIndlæst, ResKilde, ResManÆndret From Deltagere "
                           "Where KapflyvningREF In (Select RecordCounter From Kapflyvninger Where Uge = ?)"),
            dao::RecordsetType::Dynaset, 0, {Variant(run.week().toInt())});
        for (; !t.rs.eof(); t.rs.moveNext())
            t.index.insert(entryKeyOf(t.rs.value(1), textOf(t.rs.value(0))), t.rs.bookmark());
        // Stored only when the index is complete, so an error while reading does not leave a
        // half-filled table that later lines would trust.
        c.entries = std::move(t);
    }
    return *c.entries;
}

QMultiHash<QString, FederationEntry>& federationEntries(ImportRun& run)
{
    // Read once and from then on changed by bookPigeon in step with the table. The codes are
    // compared as text, which for two digits gives the same order as numbers: 96 is included, 97
    // is not.
    BookingCache& c = cacheOf(run);
    if (!c.federationRead) {
        dao::Recordset rs = run.db().openRecordset(
            QStringLiteral("Select Deltagere.[Ring nummer], Deltagere.KapflyvningREF, Left(Farvekode, 2) From Deltagere "
                           "Inner Join Kapflyvninger On Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter "
                           "Where Kapflyvninger.Uge = ? And Left(Farvekode, 2) < '97' And Left(Farvekode, 2) >= '88'"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(run.week().toInt())});
        for (; !rs.eof(); rs.moveNext())
            c.federation.insert(textOf(rs.value(0)).toCaseFolded(), FederationEntry{rs.value(1), textOf(rs.value(2))});
        c.federationRead = true;
    }
    return c.federation;
}

} // namespace

namespace {

// The loft of a pigeon's SlagRef (the Tipes lines carry no loft number).
LoftInfo loftByName(ImportRun& run, const QString& navn)
{
    // A cache apart from the one by number, since a Tipes line reaches its loft only through the
    // name in the pigeon's SlagRef.
    BookingCache& c = cacheOf(run);
    const QString key = navn.toCaseFolded();
    auto it = c.loftsByName.find(key);
    if (it == c.loftsByName.end()) {
        it = c.loftsByName.insert(key, readLoft(run, QStringLiteral("Navn"), Variant(navn)));
    }
    return *it;
}

// The Tipes day count: 1 plus the days from the release to the first date on or after it whose
// day of the month is `day`; Null without a release date or for a day outside 1 to 31.
Variant tipesDayCount(const Variant& slipDato, const QString& dayText)
{
    bool ok = false;
    const int day = dayText.trimmed().toInt(&ok);
    if (!ok || day < 1 || day > 31 || slipDato.isNull() || slipDato.isEmpty())
        return Variant::null();
    const QDate release = dayOf(slipDato);
    // With a release on 30 June, day 30 gives 1 and day 1 gives 2. The longest wait is 60 days, as
    // from 1 April to 31 May, so 62 tries reach any day from 1 to 31. An invalid release date
    // matches no day and ends in Null.
    for (int n = 0; n < 62; ++n)
        if (release.addDays(n).day() == day)
            return Variant(n + 1);
    return Variant::null();
}

// The Tipes basketing day: that day of this month when it is not later than today, else of the
// month before.
QDate tipesBasketingDay(int day, const QDate& today)
{
    // On 5 March, day 5 is today, while day 28 has not come yet this month and so becomes 28
    // February.
    const QDate month = day <= today.day() ? QDate(today.year(), today.month(), 1) : QDate(today.year(), today.month(), 1).addMonths(-1);
    return month.addDays(day - 1);
}

} // namespace

// Works in a fixed order: race, loft, pigeon, the pigeon's other federation races, then the entry
// itself. Values set on the entry are only pending until update() near the end, so the Stop
// answers in between cancel the edit. Reading a line again edits the existing entry, as the index
// finds it by race and ring.
Booking bookPigeon(ImportRun& run, const PigeonFields& f)
{
    RunState& st = run.state();
    const bool tipes = f.source == PigeonSource::Tipes;
    // A Unikon pigeon record takes its race and loft from its group's header, which asked about
    // them: without them the record is passed over.
    const bool unikon = f.source == PigeonSource::Unikon;
    const bool entries = run.kind() == ImportKind::Entries;
    const int week = weekNumber(run);
    run.work().setStatus(f.status);

    // Copied rather than referenced, because it is used until the end of the method.
    const RaceInfo race = raceOf(run, f.colourCode);
    LoftInfo slag;
    if (!tipes)
        slag = loftOf(run, fieldNumber(f.loftField, QStringLiteral("slagnummer")));
    if (unikon && (!race.found || !slag.found))
        return Booking::Skipped;
    if (!race.found) {
        // These two codes are passed over without a question when the week has no such race; if
        // one exists, the line is booked like any other.
        if (f.colourCode == QLatin1String("00") || f.colourCode == QLatin1String("99"))
            return Booking::Skipped;
        if (tipes) {
            // Asked once per colour code in a Tipes run.
            if (st.SpurgtKFK.contains(QLatin1Char(',') + f.colourCode + QLatin1Char(',')))
                return Booking::Skipped;
            // Codes stand between commas, as in ",12,34,", so that a search finds whole codes
            // only. The text has to start out as a single comma for the first code to be found
            // again. It is noted before the question, so any answer counts as asked.
            st.SpurgtKFK += f.colourCode + QLatin1Char(',');
        }
        return askOkCancel(QStringLiteral("Kapflyvning ") + f.colourCode + QStringLiteral(" er ikke oprettet i uge ")
                               + run.week() + QLatin1Char('.'),
                           kFejl);
    }

    QString ring;
    const PigeonInfo* due = nullptr;
    QString navn;   // the entry's loft
    QString pigeon; // "Due <ring> i slag <loft>" of the questions
    if (tipes) {
        // No loft name can be given here. The order is the reverse of the other sources: the
        // pigeon is found by its ring and then leads to its loft.
        due = findPigeon(run, f, QString(), &ring);
        if (!due)
            return askOkCancel(QStringLiteral("Due ") + ring + QStringLiteral(" er ikke oprettet."), QStringLiteral("Ukendt due"));
        navn = due->slagRef;
        run.RegSlag(navn);
        slag = loftByName(run, navn);
        if (!slag.found)
            return askOkCancel(QStringLiteral("Slag ") + navn + QStringLiteral(" er ikke oprettet."), kFejl);
        if (slag.chr.isEmpty())
            return askOkCancel(QStringLiteral("Slag ") + slag.kodenr + QStringLiteral(" mangler CHR-nummer."), kFejl);
        pigeon = QStringLiteral("Due ") + ring + QStringLiteral(" i slag ") + navn;
    } else {
        if (!slag.found)
            return askOkCancel(QStringLiteral("Slag ") + f.loftField + QStringLiteral(" er ikke oprettet."), kFejl);
        if (!unikon && slag.chr.isEmpty())
            return askOkCancel(QStringLiteral("Slag ") + f.loftField + QStringLiteral(" mangler CHR-nummer."), kFejl);
        navn = slag.navn;
        if (!unikon)
            run.RegSlag(navn);
        // From here on the ring to use is this one, not the line's: after a match by ending it is
        // the stored spelling, and the entry keys and the database need that.
        due = findPigeon(run, f, navn, &ring);
        pigeon = QStringLiteral("Due ") + ring + QStringLiteral(" i slag ") + slag.kodenr + QStringLiteral(" (") + navn
                 + QStringLiteral(")");
        if (!due) {
            // A malformed number gets its own message, to keep a misread ring apart from a proper
            // one that is merely not in the register.
            if (!CheckRingnummer(Variant(ring)))
                return askOkCancel(QStringLiteral("Ugyldigt ringnummer læst: ") + ring + QStringLiteral(". ") + FejlTekst(),
                                   QStringLiteral("Ringnummerfejl"), Icon::Exclamation);
            return askOkCancel(pigeon + QStringLiteral(" er ikke oprettet."), QStringLiteral("Ukendt due"));
        }
    }
    if (due->aktiv != QLatin1String("X"))
        return askOkCancel(pigeon + QStringLiteral(" er ikke aktiv."), QStringLiteral("Due inaktiv"));

    const Variant raceKey = race.recordCounter;
    EntryTable& table = entriesOf(run);
    dao::Recordset& entry = table.rs;
    const QString entryKey = entryKeyOf(raceKey, ring);
    const auto found = table.index.constFind(entryKey);
    const bool isNew = found == table.index.constEnd();
    // A results import books only entries that exist: without one the line has nothing to do, and
    // the pigeon's other federation race is not to be touched for it.
    if (!entries && isNew)
        return Booking::Skipped;

    const bool federationRace = f.colourCode >= QLatin1String("88") && f.colourCode < QLatin1String("97");
    if (federationRace) {
        QMultiHash<QString, FederationEntry>& fed = federationEntries(run);
        QList<FederationEntry> others;
        // Entries with equal keys lie next to each other in a multi hash, so the loop starts at
        // the first and ends when the key changes. The line's own race is no conflict and is left
        // out.
        for (auto it = fed.constFind(ring.toCaseFolded()); it != fed.constEnd() && it.key() == ring.toCaseFolded(); ++it)
            if (it->code != f.colourCode)
                others << *it;
        if (!others.isEmpty()) {
            const Answer a = msgBox(pigeon + QStringLiteral(" er allerede tilmeldt anden kapflyvning i uge ") + run.week()
                                        + QStringLiteral(". Vil du slette duen fra denne kapflyvning."),
                                    Buttons::YesNoCancel, Icon::None, QStringLiteral("Afmeld due"));
            // No keeps the other entries and passes this line over; Cancel, or closing the
            // question, ends the reading.
            if (a == Answer::No)
                return Booking::Skipped;
            if (a != Answer::Yes)
                return Booking::Stop;
            for (const FederationEntry& other : std::as_const(others)) {
                run.db().execute(QStringLiteral("Delete From Deltagere Where [Ring nummer] = ? And KapflyvningREF = ?"),
                                 dao::dbFailOnError, {Variant(ring), other.raceKey});
                // Without this a later line for the other race would find the deleted row's
                // bookmark and try to edit it, instead of adding a new entry.
                table.index.remove(entryKeyOf(other.raceKey, ring));
            }
            const QString key = ring.toCaseFolded();
            const QList<FederationEntry> all = fed.values(key);
            // remove() drops all values of the ring, also the one for the line's own race, which
            // is why that one is saved first and put back.
            fed.remove(key);
            for (const FederationEntry& e : all)
                if (e.code == f.colourCode)
                    fed.insert(key, e);
        }
    }

    if (isNew) {
        const Variant max = race.maxAntDuer;
        // No maximum means no limit. The check is made for new entries only, since editing an
        // existing one does not raise the count.
        if (!max.isNull() && !max.isEmpty()) {
            dao::Recordset count = run.db().openRecordset(
                QStringLiteral("Select Count(*) As Antal From Deltagere Where KapflyvningREF = ? And SlagRef = ?"),
                dao::RecordsetType::Snapshot, dao::dbReadOnly, {raceKey, Variant(navn)});
            const QString loft = tipes ? navn : slag.kodenr + QStringLiteral(" (") + navn + QStringLiteral(")");
            // The count is taken before the new entry is added: with a maximum of 10, a loft with
            // 9 entries gets its tenth and one with 10 is refused.
            if (count.value(0).numberValue() >= max.numberValue())
                return askOkCancel(QStringLiteral("Maksimalt antal duer ") + textOf(max) + QStringLiteral(" er anmeldt for slag ")
                                       + loft + QStringLiteral(" på kapflyvning ") + f.colourCode + QStringLiteral(". Due ")
                                       + ring + QStringLiteral(" er ikke anmeldt."),
                                   QStringLiteral("Max duer"));
        }
        entry.addNew();
        entry.setValue(QStringLiteral("Ring nummer"), Variant(ring));
        entry.setValue(QStringLiteral("KapflyvningREF"), raceKey);
        entry.setValue(QStringLiteral("Uge"), Variant(week));
        // A new entry starts on day 1, the day of release; a results import works out the real day
        // count further down.
        entry.setValue(QStringLiteral("Døgn"), Variant(1));
        entry.setValue(QStringLiteral("Ur nr"), Variant(unikon ? st.AktuelUrNr : QStringLiteral("01")));
        entry.setValue(QStringLiteral("SlagRef"), Variant(navn));
        entry.setValue(QStringLiteral("Køn"), due->koen);
        entry.setValue(QStringLiteral("Lnr"), due->lnr);
    } else {
        // An existing entry keeps its loft, Køn and Lnr as stored; those are filled in only for a
        // new one.
        entry.setBookmark(*found);
        entry.edit();
    }

    const Variant importTid = dateVariant(run.form().ImportTid);
    if (entries) {
        Variant indleveret = Variant::null();
        if (unikon)
            entry.setValue(QStringLiteral("Ur nr"), Variant(st.AktuelUrNr));
        // Entries from Kelvor lines are left out: their arrival columns are not touched by an
        // entries import.
        if (tipes || unikon) {
            // An entry that holds an arrival keeps it (an entries import run again destroys no
            // result); any other gets no arrival and nothing computed from one.
            if (isNew || entry.value(QStringLiteral("Hjemkomst")).isNull()) {
                entry.setValue(QStringLiteral("Hjemkomst"), Variant::null());
                calc::storeFlyvetid(entry, calc::FlyvetidOutput{});
                entry.setValue(QStringLiteral("HjemTidLåst"), Variant(false));
            }
        }
        if (tipes) {
            const QDate day = tipesBasketingDay(fieldNumber(f.day, QStringLiteral("dag")), importDay(run));
            const int seconds = secondsOf(f.hours, f.minutes, f.seconds, QStringLiteral("indleveringstid"));
            // The whole part is the day and the fraction the time: 18:30:00 is 66600 seconds,
            // which adds 0.7708.
            indleveret = Variant::date(serialFromDate(day) + seconds / 86400.0);
        } else if (f.hasTime && !allZeros(f)) {
            // All zeros is no basketing time (not 30 November of the year before).
            const DayAndMonth dm = dayAndMonth(f.day, f.month, QStringLiteral("indleveringsdato"));
            const QDate day = nearestDate(dm.day, dm.month, importDay(run));
            const int seconds = secondsOf(f.hours, f.minutes, f.seconds, QStringLiteral("indleveringstid"));
            indleveret = Variant::date(serialFromDate(day) + seconds / 86400.0);
        }
        // Set also when no time was read; Null then replaces whatever the entry held before.
        entry.setValue(QStringLiteral("Indleveret"), indleveret);
    } else {
        // Tipes lines name no clock, so the number already in the entry stands.
        if (!tipes)
            entry.setValue(QStringLiteral("Ur nr"), Variant(st.AktuelUrNr));
        // A Tipes line has its own arrival mark, because its time fields count as present either
        // way. For the others an arrival is a complete time that is not all zeros.
        const bool arrived = tipes ? f.arrived : f.hasTime && !allZeros(f);
        if (!arrived) {
            entry.setValue(QStringLiteral("Hjemkomst"), Variant::null());
        } else {
            const int seconds = secondsOf(f.hours, f.minutes, f.seconds, QStringLiteral("hjemkomsttid"));
            if (tipes) {
                entry.setValue(QStringLiteral("Døgn"), tipesDayCount(race.slipDato, f.day));
            } else {
                const DayAndMonth dm = dayAndMonth(f.day, f.month, QStringLiteral("hjemkomstdato"));
                if (race.slipDato.isNull() || race.slipDato.isEmpty()) {
                    entry.setValue(QStringLiteral("Døgn"), Variant::null());
                } else {
                    // The missing year is settled around the release, not the import day, since an
                    // arrival lies close to its release. With a release on 10 June, an arrival on
                    // 11 June gives 1 day and a Døgn of 2.
                    const QDate release = dayOf(race.slipDato);
                    entry.setValue(QStringLiteral("Døgn"),
                                   Variant(static_cast<int>(release.daysTo(nearestDate(dm.day, dm.month, release)) + 1)));
                }
            }
            // Only the time of day is stored, as a fraction of a day; which day it was is in Døgn,
            // and the two belong together.
            entry.setValue(QStringLiteral("Hjemkomst"), Variant::date(seconds / 86400.0));
        }
        // Read back from the entry, not from the line, so that for an existing entry the
        // calculation uses the loft and clock number that are stored with it.
        calc::FlyvetidInput in{entry.value(QStringLiteral("SlagRef")), race.station, Variant(week),
                               entry.value(QStringLiteral("Ur nr")), race.slipDato, race.sliptid,
                               entry.value(QStringLiteral("Døgn")), entry.value(QStringLiteral("Hjemkomst"))};
        calc::FlyvetidOutput out = run.beregn(in);
        // A result above 0 says that no flight time could be computed. The entry is still booked,
        // with the computed columns cleared.
        const bool refused = out.result > 0;
        if (refused) {
            // The clock's arrival and day count stay; only what was computed from them goes.
            out.tid = Variant::null();
            out.meterPrMin = Variant::integer(0);
            out.korrigeretHjemkomst = Variant::null();
        }
        calc::storeFlyvetid(entry, out);
        run.work().setStatus(QString::number(out.result));
        if (out.result == calc::flyvetid::RuntimeError && !out.runtimeError.isEmpty())
            showError(out.runtimeError);
        const bool hasArrival = !entry.value(QStringLiteral("Hjemkomst")).isNull();
        const bool hasDay = !entry.value(QStringLiteral("Døgn")).isNull();
        // Asked once per colour code, with the same comma-separated list as SpurgtKFK.
        if (hasArrival && !hasDay && !st.AdvaretKFK.contains(QLatin1Char(',') + f.colourCode + QLatin1Char(','))) {
            st.AdvaretKFK += f.colourCode + QLatin1Char(',');
            if (msgBox(QStringLiteral("Kapflyvning: ") + f.colourCode
                           + QStringLiteral(". Der er ikke angivet sliptid eller slipdato."),
                       Buttons::OkCancel)
                != Answer::Ok) {
                // Drops the pending edit, or the new row, so nothing of this line is stored when
                // the reading stops here.
                entry.cancelUpdate();
                return Booking::Stop;
            }
        }
        // SkjulMeddelelse is indexed by the result code, so it must have room for each code the
        // calculation can return.
        if (refused && out.result != calc::flyvetid::NoRelease && !st.SkjulMeddelelse[out.result]) {
            const Answer a = msgBox(QStringLiteral("Slag: ") + textOf(entry.value(QStringLiteral("SlagRef")))
                                        + QStringLiteral(", Ringnummer: ") + ring + QStringLiteral(". ") + FejlTekst()
                                        + QStringLiteral(" Vil du se flere af disse meddelelser?"),
                                    Buttons::YesNoCancel, Icon::None, kFejl);
            // No hides this kind of message from now on but still books the pigeon; Cancel does
            // the same and then also stops the reading.
            if (a != Answer::Yes)
                st.SkjulMeddelelse[out.result] = true;
            if (a == Answer::Cancel) {
                entry.cancelUpdate();
                return Booking::Stop;
            }
        }
        // Locked only when there is an arrival, a day count and an accepted calculation; anything
        // less leaves the entry open.
        entry.setValue(QStringLiteral("HjemTidLåst"), Variant(hasArrival && hasDay && !refused));
    }

    entry.setValue(QStringLiteral("Anlægstype"), Variant(tipes ? 2 : unikon ? 3 : 1));
    // Entries and results have their own columns for time, source and manual change, so importing
    // one does not overwrite the marks of the other.
    const QString prefix = entries ? QStringLiteral("Rgn") : QStringLiteral("Res");
    entry.setValue(prefix + QStringLiteral("Indlæst"), importTid);
    entry.setValue(prefix + QStringLiteral("Kilde"),
                   Variant(tipes ? QStringLiteral("I") : unikon ? QStringLiteral("U") : QStringLiteral("A")));
    entry.setValue(prefix + QStringLiteral("ManÆndret"), Variant(false));
    // Both texts are read before update(), because after a new row has been saved the set need not
    // be standing on it.
    const QString sport = textOf(entry.value(QStringLiteral("Sportsdue"))).toUpper();
    const QString slagRef = textOf(entry.value(QStringLiteral("SlagRef")));
    entry.update();
    if (isNew) {
        // For the same reason the new row's bookmark comes from lastModified(). With it in the
        // index, a repeated line in the same file edits this entry instead of adding another.
        table.index.insert(entryKey, entry.lastModified());
        if (federationRace)
            federationEntries(run).insert(ring.toCaseFolded(), FederationEntry{raceKey, f.colourCode});
    }

    // Entries already marked "X" or "S" in Sportsdue are not offered as candidates again, and a
    // results import offers none.
    if (entries && sport != QLatin1String("X") && sport != QLatin1String("S"))
        run.form().SportKandidater.RegSportsdue(race.sport, slagRef, ring);
    st.DataIndlaest = true;
    return Booking::Booked;
}

PigeonFields tipesPigeonFields(const QByteArray& line)
{
    // These lines hold neither a loft number nor a month. The loft comes from the pigeon, and the
    // date from the day alone through tipesBasketingDay or tipesDayCount.
    PigeonFields f;
    f.source = PigeonSource::Tipes;
    f.colourCode = linePart(line, 35, 2);
    f.ringNumber = linePart(line, 4, 3) + QLatin1Char('-') + linePart(line, 8, 2) + QLatin1Char('-') + linePart(line, 12, 4);
    f.status = QStringLiteral("KFK ") + f.colourCode + QStringLiteral(". Ringnr ") + f.ringNumber + QLatin1Char('.');
    f.hasTime = true;
    f.hours = linePart(line, 25, 2);
    f.minutes = linePart(line, 27, 2);
    f.seconds = linePart(line, 29, 2);
    f.day = linePart(line, 31, 2);
    // A line that ends before column 45 gives an empty part here and so counts as not arrived.
    f.arrived = linePart(line, 45, 1) == QLatin1String("!");
    return f;
}

// ---------------------------------------------------------------------------------------------
// Kelvor lines
// ---------------------------------------------------------------------------------------------

void KelvorLines::startFile() { urNr_.fill(QStringLiteral("01")); }

// The number is used as an index into urNr_, so the range is checked here, before any access.
int KelvorLines::loftNumber(const QByteArray& line)
{
    const int n = fieldNumber(linePart(line, 5, 3), QStringLiteral("slagnummer"));
    if (n < 0 || n > 999)
        throw ImportError(QStringLiteral("Slagnummeret %1 ligger ikke mellem 0 og 999.").arg(n));
    return n;
}

Booking KelvorLines::book(ImportRun& run, const QByteArray& line)
{
    if (line.startsWith('2') && run.kind() == ImportKind::Results) {
        const int loft = loftNumber(line);
        // The loft's current number goes in as the candidate and the settled one comes back. If
        // the line throws, the stored number stays unchanged.
        const ClockLineResult r = RegUrLinje(run, line, urNr_[loft]);
        urNr_[loft] = r.urNr;
        return r.booking;
    }
    if (line.startsWith('3')) {
        // Must be set before the booking, as bookPigeon takes the clock number from the run's
        // state. In an entries run clock lines are passed over, so the number stays at the "01" of
        // startFile.
        run.state().AktuelUrNr = urNr_[loftNumber(line)];
        return RegDueLinje(run, line);
    }
    // Lines of any other type, and clock lines in an entries run, are passed over without a
    // message.
    return Booking::Skipped;
}

} // namespace pv::timing
