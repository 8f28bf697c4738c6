/*
 * Judges what is typed in the cells of an arrivals row, builds the input for the row's flight time
 * calculation, and keeps the rows of the Slagspil and Forfald tables. The cell checks work on text
 * alone and hand back a value or a refusal to show, while clockExists asks the database.
 * arrivalInput and sameArrivalInput belong together: the second compares what the first has
 * normalised. The two loft game functions check inside their own transaction that the rows they
 * rely on still stand; setForfaldMark opens no transaction itself.
 */
#include "races/arrivals.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "races/release.h"

namespace pv::races {

namespace {

// Tests each character because toInt alone would also take a sign, as in "+9". An empty part fails
// too.
bool digits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

const QString kArrivalMessage = QStringLiteral("Indtast udvist tid på formen TTMMSS");

} // namespace

// Cuts the text into three parts of two characters, so 093005 and 09:30:05 both give 09, 30 and 05
// and end as the same time.
ArrivalCheck checkArrival(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringView h, m, s;
    if (text.size() == 6) {
        h = QStringView(text).mid(0, 2);
        m = QStringView(text).mid(2, 2);
        s = QStringView(text).mid(4, 2);
    } else if (text.size() == 8 && text[2] == QLatin1Char(':') && text[5] == QLatin1Char(':')) {
        h = QStringView(text).mid(0, 2);
        m = QStringView(text).mid(3, 2);
        s = QStringView(text).mid(6, 2);
    } else {
        return {std::nullopt, kArrivalMessage};
    }
    // The digit tests come first, so the conversions after them cannot fail. 23:59:59 is the
    // latest time taken; 24:00:00 is refused.
    if (!digits(h) || !digits(m) || !digits(s) || h.toInt() > 23 || m.toInt() > 59 || s.toInt() > 59)
        return {std::nullopt, kArrivalMessage};
    // The conversion the date field makes of TT:MM:SS, so the time stored is the one a text gave.
    return {CDate(Variant(h.toString() + QLatin1Char(':') + m.toString() + QLatin1Char(':') + s.toString())),
            std::nullopt};
}

CellCheck checkArrivalDay(const QString& text)
{
    if (text.isEmpty())
        return {text, std::nullopt};
    bool ok = false;
    // Read as a double so that a whole number written with decimals is taken: "2.0" is kept as
    // "2", while "2.5" is refused. Blanks around the number are dropped, but a text of blanks
    // alone is refused, not treated as empty.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < 1 || value != static_cast<double>(static_cast<int>(value)) || value > 32767)
        return {text, QStringLiteral("Døgnangivelse forkert.")};
    return {QString::number(static_cast<int>(value)), std::nullopt};
}

// Judges the form alone, so "00" passes; whether the loft has such a clock is for clockExists.
CellCheck checkClockNumberForm(const QString& text)
{
    if (text.isEmpty() || (text.size() == 2 && digits(text)))
        return {text, std::nullopt};
    return {text, QStringLiteral("Ur-nr forkert udfyldt.")};
}

bool clockExists(dao::Database& db, const QString& slag, const QString& urNr, const Variant& week)
{
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("Select * From Uroplysninger Where [Slag] = ? And [Ur nr] = ? AND [UgeRef] = ?"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(slag), Variant(urNr), week});
    return !rs.eof();
}

calc::FlyvetidInput arrivalInput(const RaceRelease& release, const Variant& week, const Variant& slag,
                                 const Variant& urNr, const Variant& doegn, const Variant& hjemkomst)
{
    // An empty cell may arrive as Empty or as a text of no length. Both become Null, so that
    // sameArrivalInput, which also compares types, does not see a change between two blank cells.
    const auto blankToNull = [](const Variant& v) {
        return v.isEmpty() || (v.isText() && v.rawText().isEmpty()) ? Variant::null() : v;
    };
    return calc::FlyvetidInput{slag,         Variant(release.station), week, blankToNull(urNr), release.date,
                               release.time, blankToNull(doegn),       blankToNull(hjemkomst)};
}

// Compares the eight values that arrivalInput fills. A value added there must be added here too,
// or a result computed from an older input would pass for current.
bool sameArrivalInput(const calc::FlyvetidInput& a, const calc::FlyvetidInput& b)
{
    return a.slagRef.identical(b.slagRef) && a.station.identical(b.station) && a.uge.identical(b.uge)
        && a.urNr.identical(b.urNr) && a.slipDato.identical(b.slipDato) && a.slipTid.identical(b.slipTid)
        && a.doegn.identical(b.doegn) && a.hjemkomst.identical(b.hjemkomst);
}

// "12 - Nord" gives 12. An entry that starts with the dash has no text before it and gives
// nothing, so a negative number never comes out.
std::optional<int> loftNumberOfEntry(const QString& entry)
{
    const qsizetype dash = entry.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    bool ok = false;
    const int number = entry.left(dash).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

bool joinLoftGame(dao::Database& db, int raceKey, const LoftAsRead& loft)
{
    return dao::transact(db, [&] {
        // The loft list and the race shown may be older than the file: another program, or another
        // window, may have deleted either (a row naming it would be an orphan), or given the loft's
        // number to another loft, which the person did not choose.
        requireLoftAsRead(db, loft);
        dao::requireStored(db, QStringLiteral("Kapflyvninger"), QStringLiteral("RecordCounter"), Variant(raceKey));
        dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Slagspil Where KapRef = ? And SlagRef = ?"),
                                             dao::RecordsetType::Dynaset, 0, {Variant(raceKey), Variant(loft.kodenr)});
        // The loft is in the game already: nothing is written, and no second row arises for the
        // same race and loft.
        if (!rs.eof())
            return false;
        rs.addNew();
        rs.setValue(QStringLiteral("KapRef"), Variant(raceKey));
        rs.setValue(QStringLiteral("SlagRef"), Variant(loft.kodenr));
        rs.setValue(QStringLiteral("Slagspil_S"), Variant(true));
        rs.update();
        return true;
    });
}

void leaveLoftGame(dao::Database& db, int raceKey, const LoftAsRead& loft)
{
    dao::transact(db, [&] {
        // The loft chosen, still in the game, not another that took its number meanwhile.
        requireLoftAsRead(db, loft);
        // A Delete that matches no row is no error in SQL, so the row is required first; otherwise
        // a loft that had already left would seem to be taken out now.
        dao::requireAsRead(db, {QStringLiteral("Slagspil"),
                                {{QStringLiteral("KapRef"), Variant(raceKey)}, {QStringLiteral("SlagRef"), Variant(loft.kodenr)}}});
        db.execute(QStringLiteral("Delete From Slagspil Where KapRef = ? And SlagRef = ?"), dao::dbFailOnError,
                   {Variant(raceKey), Variant(loft.kodenr)});
    });
}

QSet<int> forfaldMarks(dao::Database& db, int week)
{
    QSet<int> marks;
    for (dao::Recordset rs = db.openRecordset(QStringLiteral("Select Slag From Forfald Where Uge = ?"),
                                              dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
         !rs.eof(); rs.moveNext())
        marks.insert(CLng(rs.value(0)));
    return marks;
}

// Looks for the row first and writes only when it differs from the wish, so marking twice adds no
// second row and unmarking a loft without a mark does nothing.
void setForfaldMark(dao::Database& db, int week, int kodenr, bool marked)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Forfald Where Uge = ? And Slag = ?"),
                                         dao::RecordsetType::Dynaset, 0, {Variant(week), Variant(kodenr)});
    if (marked && rs.eof()) {
        rs.addNew();
        rs.setValue(QStringLiteral("Uge"), Variant(week));
        rs.setValue(QStringLiteral("Slag"), Variant(kodenr));
        rs.update();
    } else if (!marked && !rs.eof()) {
        // Removes the one row the recordset stands on, which is enough while a loft has at most
        // one row per week.
        rs.remove();
    }
}

} // namespace pv::races
