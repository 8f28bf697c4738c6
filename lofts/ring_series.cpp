/*
 * Settles which two-digit ring year is being registered, checks what is typed into the series
 * grid, and turns complete series into young pigeons. The cell checks look at the text alone and
 * pad or normalise it; checkSeriesRow() goes over the whole row again and adds what needs the
 * database: that the loft exists and that no series overlaps. Accepted serials are four-digit
 * texts, so text order equals number order. Both bulk commands run in a transaction and pass over
 * what is already there.
 */
#include "lofts/ring_series.h"

#include "lofts/digits.h"
#include "lofts/loft_register.h"
#include "lofts/pigeon_inventory.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/dao/jet_functions.h"
#include "platform/value/format.h"


namespace pv::lofts {

namespace {

CellCheck refused(const QString& message)
{
    return {false, QString(), message};
}

RowCheck refusedRow(const QString& message, int column)
{
    RowCheck r;
    r.ok = false;
    r.message = message;
    r.column = column;
    return r;
}

const QString kInvalidSerial = QStringLiteral("Ugyldigt løbenummer.");
const QString kFourDigits = QStringLiteral("Kun fire cifre tilladt.");
const QString kSupplement = QStringLiteral("Indtast X for supplerende nummerserie.");

} // namespace

// The year turns in October: 30 September 2024 gives "24", 1 October 2024 gives "25". The
// remainder and the padding keep two digits, so October 2099 gives "00".
QString ringYear(const QDate& today)
{
    const int year = today.month() >= 10 ? today.year() + 1 : today.year();
    return zeroPadded(QString::number(year % 100), 2);
}

std::optional<QString> otherSeriesYear(dao::Database& db, const QString& ringAar)
{
    // Rows without a year are not found, since comparing Null with <> is never true in SQL.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("Select Distinct År From Fodringsserier Where År <> ? Order By År Desc"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(ringAar)});
    if (rs.eof())
        return std::nullopt;
    return CStr(rs.value(0));
}

QString yearChangeQuestion(const QString& other, const QString& ringAar)
{
    return QStringLiteral("Fodringserier er registreret for år 20%1. Vil du slette disse og påbegynde registrering for år 20%2?")
        .arg(other, ringAar);
}

void deleteOtherSeriesYears(dao::Database& db, const QString& ringAar)
{
    db.execute(QStringLiteral("Delete From Fodringsserier Where År <> ?"), dao::dbFailOnError, {Variant(ringAar)});
}

QStringList loftListItems(dao::Database& db)
{
    QStringList items;
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select Kodenr, Navn From Slag Order By Kodenr"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // Loft 7 becomes "007 - " and its name; a Null name leaves nothing after the separator.
    // checkLoftCell() relies on this exact shape.
    for (; !rs.eof(); rs.moveNext())
        items << FormatS(rs.value(0), QStringLiteral("000")) + QStringLiteral(" - ") + CStr(Nz(rs.value(1), Variant("")));
    return items;
}

QString loftNameOfItem(const QString& item)
{
    const qsizetype at = item.indexOf(QStringLiteral(" - "));
    return at < 0 ? item : item.mid(at + 3);
}

// The first hit in list order wins. A typed 7 is padded to the prefix "007 - ", whose separator
// keeps it from hitting a longer number that begins alike. An empty cell passes here and is
// refused by checkSeriesRow().
CellCheck checkLoftCell(const QString& text, const QStringList& loftItems)
{
    if (text.isEmpty())
        return {true, text, {}};
    if (digitsOnly(text)) {
        const QString prefix = zeroPadded(text, 3) + QStringLiteral(" - ");
        for (const QString& item : loftItems) {
            if (item.startsWith(prefix))
                return {true, loftNameOfItem(item), {}};
        }
    } else {
        // The typed text is a Like prefix: its pattern characters keep their meaning.
        const QString pattern = text + u'*';
        for (const QString& item : loftItems) {
            if (dao::jet::like(item, pattern) || dao::jet::like(loftNameOfItem(item), pattern))
                return {true, loftNameOfItem(item), {}};
        }
    }
    return refused(QStringLiteral("Slag er ikke oprettet."));
}

// Empty stays empty instead of becoming "0000", because a series may stand without serials; 7
// becomes "0007".
CellCheck checkSerialCell(const QString& text)
{
    if (text.isEmpty())
        return {true, text, {}};
    if (!digitsOnly(text))
        return refused(kInvalidSerial);
    if (text.size() > 4)
        return refused(kFourDigits);
    return {true, zeroPadded(text, 4), {}};
}

CellCheck checkSupplementCell(const QString& text)
{
    const QString upper = text.toUpper();
    if (!upper.isEmpty() && upper != QLatin1String("X"))
        return refused(kSupplement);
    return {true, upper, {}};
}

// Stops at the first refusal. Two empty serials make a valid, empty series; one without the other
// is refused. Refusals before the padding return no serials, later ones carry the padded texts.
RowCheck checkSeriesRow(dao::Database& db, const SeriesRow& row, const QString& ringAar)
{
    if (row.slagRef.isEmpty())
        return refusedRow(QStringLiteral("Slag skal angives."), 0);
    {
        dao::Recordset rs = db.openRecordset(QStringLiteral("Select Kodenr From Slag Where Navn = ?"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(row.slagRef)});
        if (rs.eof())
            return refusedRow(QStringLiteral("Slag er ikke oprettet."), 0);
    }
    RowCheck ok;
    ok.fra = row.fra;
    ok.til = row.til;
    if (!row.fra.isEmpty() || !row.til.isEmpty()) {
        if (row.fra.isEmpty())
            return refusedRow(QStringLiteral("Fra skal angives."), 1);
        if (row.til.isEmpty())
            return refusedRow(QStringLiteral("Til skal angives."), 2);
        if (!digitsOnly(row.fra))
            return refusedRow(kInvalidSerial, 1);
        if (row.fra.size() > 4)
            return refusedRow(kFourDigits, 1);
        if (!digitsOnly(row.til))
            return refusedRow(kInvalidSerial, 2);
        if (row.til.size() > 4)
            return refusedRow(kFourDigits, 2);
        ok.fra = zeroPadded(row.fra, 4);
        ok.til = zeroPadded(row.til, 4);
        // Comparing texts is enough because both now have four digits: "0100" sorts after "0099".
        // Equal ends pass and make a series of one ring.
        if (ok.fra > ok.til) {
            RowCheck r = refusedRow(QStringLiteral("Fra overstiger Til."), 1);
            r.fra = ok.fra;
            r.til = ok.til;
            return r;
        }
        // A stored row never conflicts with itself; a new row is checked against the ring year.
        const bool stored = !row.aar.isNull() && !row.aar.isEmpty();
        // Two ranges overlap when each starts no later than the other ends. With 0010 to 0020
        // stored, a row 0015 to 0030 is refused: 0010 <= 0030 and 0020 >= 0015.
        const QString sql = QStringLiteral("Select * From Fodringsserier Where %1År = ? And Not IsNull(Fra) "
                                           "And Not IsNull(Til) And Fra <= ? And Til >= ?")
                                .arg(stored ? QStringLiteral("Nr <> ? And ") : QString());
        dao::Parameters parameters;
        if (stored)
            parameters.add(row.nr);
        // Bound in the order of the question marks: Til is held against the stored Fra, and Fra
        // against the stored Til.
        parameters.add(stored ? row.aar : Variant(ringAar)).add(Variant(ok.til)).add(Variant(ok.fra));
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
        if (!rs.eof()) {
            RowCheck r = refusedRow(QStringLiteral("Der er registreret overlappende fodringserier."), -1);
            r.fra = ok.fra;
            r.til = ok.til;
            return r;
        }
    }
    // Only a capital X passes, which is what checkSupplementCell() makes of a typed x.
    if (!row.supplerende.isEmpty() && row.supplerende != QLatin1String("X")) {
        RowCheck r = refusedRow(kSupplement, -1);
        r.fra = ok.fra;
        r.til = ok.til;
        return r;
    }
    return ok;
}

// Any series of the year, complete or not, keeps its loft from getting another, so a second run
// adds none.
int createEmptySeries(dao::Database& db, const QString& ringAar)
{
    return dao::transact(db, [&] {
        // Names are compared as bound values: a name with quotes matches only itself.
        db.execute(QStringLiteral("INSERT INTO Fodringsserier (SlagRef, År) SELECT Navn, ? FROM Slag WHERE NOT EXISTS "
                                  "(SELECT * FROM Fodringsserier WHERE År = ? AND SlagRef = Slag.Navn)"),
                   dao::dbFailOnError, {Variant(ringAar), Variant(ringAar)});
        return static_cast<int>(db.recordsAffected());
    });
}

int createPigeonsFromSeries(dao::Database& db, const QString& ringAar, const QString& clubNumber)
{
    const QString prefix = padClubNumber(clubNumber) + u'-' + ringAar + u'-';
    return dao::transact(db, [&] {
        QHash<QString, QString> existing = ringsWithPrefix(db, prefix);
        dao::Recordset series = db.openRecordset(
            QStringLiteral("Select SlagRef, Fra, Til From Fodringsserier Where År = ? And Not IsNull(Fra) And Not IsNull(Til)"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(ringAar)});
        dao::Recordset pigeons = db.openRecordset(QStringLiteral("Duebestand"), dao::RecordsetType::Table);
        int added = 0;
        for (; !series.eof(); series.moveNext()) {
            const Variant slagRef = series.value(0);
            const int from = static_cast<int>(Val(series.value(1)));
            const int to = static_cast<int>(Val(series.value(2)));
            // Fra "0098" and Til "0101" count from 98 to 101 and give the ring endings 0098, 0099,
            // 0100 and 0101.
            for (int n = from; n <= to; ++n) {
                const QString ring = prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
                if (existing.contains(ring))
                    continue;
                addYoungPigeon(pigeons, ring, slagRef, n);
                // Remembering the new ring keeps a serial that two series share from being added
                // twice.
                existing.insert(ring, CStr(slagRef));
                ++added;
            }
        }
        return added;
    });
}

} // namespace pv::lofts
