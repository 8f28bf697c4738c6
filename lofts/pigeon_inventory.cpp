/*
 * Applies the rules for ring numbers and the sex code, and reads and writes the pigeons in
 * Duebestand. Typed text is brought to its stored form by normaliseRing and normaliseSex, and
 * checkPigeonRow then judges the row as a whole. For a range of new rings, ringRangeClubNumber
 * supplies the club digits and confirmRingRange asks about large counts; createRingRange does
 * neither itself and takes their outcome as given. It reads the existing rings once and adds the
 * missing ones in a single transaction.
 */
#include "lofts/pigeon_inventory.h"

#include "lofts/digits.h"
#include "lofts/loft_register.h"
#include "platform/dao/database.h"
#include "platform/dao/stored_record.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QHash>
#include <QRegularExpression>

namespace pv::lofts {

namespace {

// Characters `from` to `to` (1-based, inclusive) of `s`; what lies beyond the end gives nothing.
QString chars(const QString& s, int from, int to)
{
    // For "123-25-0042", characters 5 to 6 become mid(4, 2), which is "25".
    return s.mid(from - 1, to - from + 1);
}

QString yearDigits(const QDate& today)
{
    return zeroPadded(QString::number(today.year() % 100), 2);
}

bool matches(const QString& text, const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

std::optional<QString> firstValue(dao::Database& db, const QString& sql, const Variant& key)
{
    // No row gives nothing, while a row holding Null gives empty text. ringHolder depends on this
    // difference: a ring stored without a loft still counts as existing.
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, {key});
    if (rs.eof())
        return std::nullopt;
    return CStr(Nz(rs.value(0), Variant("")));
}

} // namespace

bool isRingPattern(const QString& text)
{
    return matches(text, "^[0-9]{3}-[0-9]{2}-[0-9]{4}$");
}

bool isThisYearsRing(const QString& ring, const QDate& today)
{
    // The year is taken by position, so the ring must already have its dashes.
    return chars(ring, 5, 6) == yearDigits(today);
}

std::optional<QString> normaliseRing(const QString& typed)
{
    const QString club = chars(typed, 1, 3);
    QString year;
    QString serial;
    // Each dash is optional on its own, which shifts the later positions. "123250042" has no dash
    // at 4 or 6 and gives "25" and "0042"; "123-25-42" has both and gives "25" and "42", padded
    // below to "0042".
    if (chars(typed, 4, 4) != QLatin1String("-")) {
        year = chars(typed, 4, 5);
        serial = chars(typed, 6, 6) != QLatin1String("-") ? chars(typed, 6, 9) : chars(typed, 7, 10);
    } else {
        year = chars(typed, 5, 6);
        serial = chars(typed, 7, 7) != QLatin1String("-") ? chars(typed, 7, 10) : chars(typed, 8, 11);
    }
    serial = zeroPadded(serial, 4);
    // The serial's length needs no test, since at most four characters were cut out and padding
    // brings them to four.
    if (club.size() != 3 || !digitsOnly(club) || year.size() != 2 || !digitsOnly(year) || !digitsOnly(serial))
        return std::nullopt;
    return club + u'-' + year + u'-' + serial;
}

std::optional<QString> normaliseSex(const QString& typed)
{
    const QString upper = typed.toUpper();
    if (upper == QLatin1String("A") || upper == QLatin1String("U") || upper == QLatin1String("X"))
        return upper;
    return std::nullopt;
}

PigeonRowCheck checkPigeonRow(const QString& ring, const QString& sex, const QDate& today)
{
    PigeonRowCheck r;
    // Fills in the refusal and returns a copy of the result; `sex` stays empty, so it is
    // meaningful only when `ok` is true.
    auto refuse = [&](const char* message, int column) {
        r.ok = false;
        r.message = QString::fromUtf8(message);
        r.column = column;
        return r;
    };
    if (!isRingPattern(ring))
        return refuse("Ringnummer skal bestå af ni cifre.", 0);
    if (!sex.isEmpty() && sex != QLatin1String("A") && sex != QLatin1String("U") && sex != QLatin1String("X"))
        return refuse("Køn skal være A, U eller X.", 1);
    // In May 2025 the ring 123-25-0042 with sex "A" is refused; from 1 September the same row
    // passes. An empty sex is let through because the default below fits the ring's year.
    if (!sex.isEmpty() && sex != QLatin1String("X") && today.month() < 9 && isThisYearsRing(ring, today))
        return refuse("Køn skal være X for unger.", 1);
    r.sex = sex.isEmpty() ? (isThisYearsRing(ring, today) ? QStringLiteral("X") : QStringLiteral("A")) : sex;
    return r;
}

RingTypingAid ringTypingAid(const QString& text, bool typingPrefix)
{
    RingTypingAid aid;
    aid.appendDash = !typingPrefix && (matches(text, "^[0-9]{3}$") || matches(text, "^[0-9]{3}-[0-9]{2}$"));
    // The four complete forms are "123250042", "123-25-0042", "123-250042" and "12325-0042". A
    // shorter serial does not move the cursor on, although normaliseRing would pad it, because
    // more digits may follow.
    aid.advance = matches(text, "^[0-9]{9}$") || isRingPattern(text) || matches(text, "^[0-9]{3}-[0-9]{6}$")
                  || matches(text, "^[0-9]{5}-[0-9]{4}$");
    return aid;
}

QString newPigeonPrefix(const QString& currentRing, const QString& lastPrefix,
                        const std::optional<QString>& clubNumber, const QDate& today)
{
    // Eleven characters is the length of a full ring, whose first seven, such as "123-25-", are
    // the prefix.
    if (currentRing.size() == 11)
        return currentRing.left(7);
    if (!lastPrefix.isEmpty())
        return lastPrefix;
    if (!clubNumber)
        return {};
    return *clubNumber + u'-' + yearDigits(today) + u'-';
}

PigeonCounts countPigeons(dao::Database& db, const QString& slagnavn)
{
    // Exact comparisons: "x" is no young bird and Null matches nothing.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Count(*), Sum(IIf(StrComp(Aktiv, 'X', 0) = 0, 1, 0)), Sum(IIf(StrComp(Køn, 'X', 0) = 0, 1, 0)), "
                       "Sum(IIf(StrComp(Aktiv, 'X', 0) = 0 And StrComp(Køn, 'X', 0) = 0, 1, 0)) "
                       "FROM Duebestand WHERE SlagRef = ?"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(slagnavn)});
    // The query has no grouping and so returns one row even for a loft without pigeons. The sums
    // are Null then, and Nz turns them into 0.
    auto number = [&](int i) { return static_cast<long>(Nz(rs.value(i), Variant(0)).numberValue()); };
    return {number(0), number(1), number(2), number(3)};
}

std::optional<QString> ringHolder(dao::Database& db, const QString& ring)
{
    return firstValue(db, QStringLiteral("SELECT SlagRef FROM Duebestand WHERE [Ring nummer] = ?"), Variant(ring));
}

std::optional<QString> ringEntryLoft(dao::Database& db, const QString& ring)
{
    return firstValue(db, QStringLiteral("SELECT SlagRef FROM Deltagere WHERE [Ring nummer] = ?"), Variant(ring));
}

void deletePigeon(dao::Database& db, const QString& ring)
{
    // A ring that is not stored deletes nothing and raises no error. The statement leaves race
    // entries in Deltagere alone.
    db.execute(QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = ?"), dao::dbFailOnError, {Variant(ring)});
}

std::optional<QString> settingsClubNumber(dao::Database& db)
{
    const std::optional<QString> forening =
        firstValue(db, QStringLiteral("SELECT Forening FROM Generelt WHERE ID = ?"), Variant(1));
    if (!forening)
        return std::nullopt;
    return padClubNumber(*forening);
}

QString ringRangeClubNumber(dao::Database& db, const QString& sessionNumber)
{
    const std::optional<QString> stored =
        firstValue(db, QStringLiteral("SELECT Forening FROM Generelt WHERE ID = ?"), Variant(1));
    // The session's number stands in when the settings row is missing, not when that row holds an
    // empty number; the latter raises the error below.
    const QString number = stored ? *stored : sessionNumber;
    // Tested before padding, because padClubNumber would turn an empty number into "000".
    if (number.trimmed().isEmpty())
        throw RuntimeError(94, QStringLiteral("Foreningsnummeret mangler i databasen. Indlæs sæsonstart, før ringnumre "
                                              "oprettes."));
    return padClubNumber(number);
}

bool confirmRingRange(int start, int end)
{
    // Both ends count: 1 to 500 is 500 rings and passes unasked, 1 to 501 is asked about. A range
    // whose end lies before its start also passes, and createRingRange then adds nothing.
    const int count = end - start + 1;
    if (count <= kLargeRingRange)
        return true;
    return msgBox(QStringLiteral("Der oprettes %1 duer med løbenumrene %2 til %3. Ønsker du at fortsætte?")
                      .arg(count)
                      .arg(start)
                      .arg(end),
                  Buttons::YesNo, Icon::Question, QStringLiteral("Opret ringnumre"), 2)
           == Answer::Yes;
}

QHash<QString, QString> ringsWithPrefix(dao::Database& db, const QString& prefix)
{
    QHash<QString, QString> rings;
    // The comparison uses the first seven characters, so a prefix of another length finds nothing.
    dao::Recordset rs =
        db.openRecordset(QStringLiteral("SELECT [Ring nummer], SlagRef FROM Duebestand WHERE Left([Ring nummer], 7) = ?"),
                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(prefix)});
    for (; !rs.eof(); rs.moveNext())
        rings.insert(CStr(rs.value(0)), CStr(Nz(rs.value(1), Variant(""))));
    return rings;
}

void addYoungPigeon(dao::Recordset& pigeons, const QString& ring, const Variant& slagRef, int serial)
{
    pigeons.addNew();
    pigeons.setValue(QStringLiteral("Ring nummer"), Variant(ring));
    pigeons.setValue(QStringLiteral("SlagRef"), slagRef);
    pigeons.setValue(QStringLiteral("Køn"), Variant("X"));
    pigeons.setValue(QStringLiteral("Lnr"), Variant(serial));
    // The new row is stored by this call; without it the values set since addNew would be lost.
    pigeons.update();
}

int createRingRange(dao::Database& db, const QString& slagnavn, const QString& clubNumber3, int start, int end,
                    const QDate& today, const std::function<bool(const QString& ring, const QString& loft)>& existing)
{
    // `clubNumber3` must have its three digits, or the prefix would not have the seven characters
    // ringsWithPrefix compares.
    const QString prefix = clubNumber3 + u'-' + yearDigits(today) + u'-';
    return dao::transact(db, [&] {
        // The loft may have been deleted by another program since its window read it: pigeons
        // naming it would be orphans.
        dao::requireStored(db, QStringLiteral("Slag"), QStringLiteral("Navn"), Variant(slagnavn));
        // The rings of the year that exist already, with their lofts, read once.
        const QHash<QString, QString> holders = ringsWithPrefix(db, prefix);
        dao::Recordset pigeons = db.openRecordset(QStringLiteral("Duebestand"), dao::RecordsetType::Table);
        int added = 0;
        // For 1 to 3 with serial 2 already stored, a true answer from `existing` adds 1 and 3 and
        // returns 2; a false one stops after 1 and returns 1.
        for (int n = start; n <= end; ++n) {
            const QString ring = prefix + zeroPadded(QString::number(n), 4);
            if (const auto holder = holders.constFind(ring); holder != holders.constEnd()) {
                // Leaving the loop is a normal end, so the transaction keeps the rings added so
                // far; an exception would undo them.
                if (!existing(ring, *holder))
                    break;
                continue;
            }
            addYoungPigeon(pigeons, ring, Variant(slagnavn), n);
            ++added;
        }
        return added;
    });
}

} // namespace pv::lofts
