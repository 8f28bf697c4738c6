/*
 * Checks vaccination and ownership dates as they are typed and saved, and stamps or deletes the
 * pigeons of a check grid in bulk. Typed text goes through dateTyping, boxDate turns the result
 * into a date, and the refusal functions return a message or nothing. The three stamping functions
 * share forEachShown, which reads the grid's source again inside a transaction and writes just the
 * rings the grid showed. notVaccinated collects its lists first and deleteNotVaccinated then acts
 * on them, so the two must run in that order. Rings from the grid and the database are compared in
 * upper case.
 */
#include "lofts/pigeon_checks.h"

#include "lofts/digits.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace pv::lofts {

namespace {

bool matches(const QString& text, const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

// The two-digit year that completes a typed day and month "DDMM".
QString completingYear(const QString& ddmm, const QDate& today, CheckKind kind)
{
    // Ownership dates take the current year as it stands; the shift below applies to vaccination
    // dates.
    int year = today.year();
    // The season crosses New Year, so the month decides which calendar year is meant. In December
    // 2025 "0501" has month 1 and gets "26"; in January 2026 "1512" has month 12 and gets "25".
    if (kind == CheckKind::Vaccination) {
        const int month = ddmm.right(2).toInt();
        if (today.month() < 11 && month >= 11)
            --year;
        else if (today.month() >= 11 && month < 11)
            ++year;
    }
    return zeroPadded(QString::number(year % 100), 2);
}

QString shortDate(const QDate& d)
{
    return CStr(dateVariant(d)); // the region's short date
}

bool blank(const Variant& v)
{
    // Null, Empty and zero-length text count as the same empty cell; text made of spaces does not.
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty());
}

Variant dateOrNull(const std::optional<QDate>& date)
{
    return date ? dateVariant(*date) : Variant::null();
}

QSet<QString> ringSet(const QStringList& rings)
{
    // Upper case makes the lookup ignore letter case, so callers have to upper-case the ring they
    // look up as well.
    QSet<QString> set;
    for (const QString& ring : rings)
        set.insert(ring.toUpper());
    return set;
}

// The rings of `shown` that `met` lacks, in their order: the rows that went meanwhile.
QStringList ringsGone(const ShownPigeons& shown, const QSet<QString>& met)
{
    QStringList gone;
    for (const QString& ring : shown.rings)
        if (!met.contains(ring.toUpper()))
            gone << ring;
    return gone;
}

// Runs `write` on every shown pigeon, each row in edit mode, in one transaction: the rows of the
// grid's source whose rings it shows, never one another program added since.
QStringList forEachShown(dao::Database& db, const ShownPigeons& shown, const std::function<void(dao::Recordset&)>& write)
{
    const QSet<QString> rings = ringSet(shown.rings);
    QSet<QString> met;
    // All rows are written or none: an error thrown by `write` undoes the rows already updated.
    dao::transact(db, [&] {
        dao::Recordset rs = db.openRecordset(shown.source.sql, dao::RecordsetType::Dynaset, 0, shown.source.parameters);
        for (; !rs.eof(); rs.moveNext()) {
            const QString ring = CStr(rs.value(QStringLiteral("Ring nummer"))).toUpper();
            if (!rings.contains(ring))
                continue;
            // Noted before the write, so that a pigeon `write` chooses to leave unchanged is not
            // reported as gone.
            met.insert(ring);
            rs.edit();
            write(rs);
            rs.update();
        }
    });
    return ringsGone(shown, met);
}

bool sameDay(const Variant& stored, const QDate& date)
{
    // The blank test comes first, and a stored value that is not a date counts as a different day.
    return !blank(stored) && stored.isDate() && dateFromSerial(stored.rawDouble()) == date;
}

} // namespace

Season vaccinationSeason(const QDate& today)
{
    // On 31 October 2025 the start year is 2024, giving 1 November 2024 to 31 October 2025; one
    // day later it is 2025 and the next season begins.
    const int startYear = today.month() >= 11 ? today.year() : today.year() - 1;
    return {QDate(startYear, 11, 1), QDate(startYear + 1, 10, 31)};
}

DateTyping dateTyping(const QString& text, const QDate& today, CheckKind kind, bool box)
{
    DateTyping t;
    QString s = text;
    // The steps feed one another, so their order matters: in December 2025 the vaccination text
    // "0501" becomes "050126" here and "05-01-26" in the next step.
    if (matches(s, "^[0-9]{4}$"))
        s += completingYear(s, today, kind);
    if (matches(s, "^[0-9]{6}$"))
        s = s.mid(0, 2) + u'-' + s.mid(2, 2) + u'-' + s.mid(4, 2);
    else if (box && matches(s, "^[0-9]{8}$"))
        s = s.mid(0, 2) + u'-' + s.mid(2, 2) + u'-' + s.mid(4, 4);
    // A four-digit year loses its century, because boxDate accepts two year digits: "05012026" has
    // become "05-01-2026" and now ends as "05-01-26".
    if (box && matches(s, "^[0-9]{2}-[0-9]{2}-[0-9]{4}$"))
        s = s.left(6) + s.right(2);
    if (s != text)
        t.text = s;
    // Only the shape is tested. "31-02-25" counts as complete and is turned down later, when
    // dateBoxRefusal asks boxDate for a real date.
    t.complete = box && matches(s, "^[0-9]{2}-[0-9]{2}-[0-9]{2}$");
    return t;
}

std::optional<QDate> boxDate(const QString& text)
{
    if (!matches(text, "^[0-9]{2}-[0-9]{2}-[0-9]{2}$"))
        return std::nullopt;
    const int day = text.mid(0, 2).toInt();
    const int month = text.mid(3, 2).toInt();
    const int year = text.mid(6, 2).toInt();
    // Built as the platform builds it, a day or month out of range rolls over and then differs.
    const QDate built = dateFromSerial(DateSerial(year, month, day));
    // For "31-02-25" the built date is 3 March 2025, whose day 3 differs from 31. The year is
    // compared by its last two digits because DateSerial has filled in the century.
    if (built.day() != day || built.month() != month || built.year() % 100 != year)
        return std::nullopt;
    return built;
}

std::optional<QString> dateBoxRefusal(const QString& text, const QDate& today, CheckKind kind)
{
    // An empty box has to leave here, since boxDate gives nothing for empty text and the box would
    // be refused as an invalid date.
    if (text.isEmpty())
        return std::nullopt;
    // The box names its form and its way out: Esc brings back the last date it held.
    const std::optional<QDate> date = boxDate(text);
    if (!date)
        return kind == CheckKind::Vaccination
                   ? QStringLiteral("Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc.")
                   : QStringLiteral("Ugyldig dato.\r\n\r\nIndtast ejerkontroldatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc.");
    // The season rule is shared with the grid cells. An ownership date that boxDate accepted is
    // not refused here, because the season test applies to vaccination.
    if (const std::optional<QString> refusal = dateCellRefusal(dateVariant(*date), today, kind))
        return *refusal + QStringLiteral("\r\n\r\nRet datoen, eller fortryd ændringen med Esc.");
    return std::nullopt;
}

std::optional<QString> dateCellRefusal(const Variant& value, const QDate& today, CheckKind kind)
{
    if (blank(value))
        return std::nullopt;
    QDate date;
    // A cell may hold a real date or still hold text; both are brought to a QDate before the
    // season test.
    if (value.isDate()) {
        date = dateFromSerial(value.rawDouble());
    } else {
        const std::optional<double> serial = parseDateText(CStr(value));
        if (!serial)
            return QStringLiteral("Ugyldig dato.");
        date = dateFromSerial(*serial);
    }
    // Both ends belong to the season: 1 November and 31 October pass.
    if (kind == CheckKind::Vaccination) {
        const Season season = vaccinationSeason(today);
        if (date < season.first || date > season.last)
            return QStringLiteral("Dato skal ligge mellem %1 og %2.").arg(shortDate(season.first), shortDate(season.last));
    }
    return std::nullopt;
}

std::optional<QString> vaccinationRowRefusal(const VaccinationRow& row)
{
    // Comparing the two blank tests with != is true when exactly one of the fields is filled.
    if (blank(row.date1) != blank(row.controller1))
        return QStringLiteral("Dato og kontrollant for 1. vaccination skal begge angives eller være tomme.");
    if (blank(row.date2) != blank(row.controller2))
        return QStringLiteral("Dato og kontrollant for 2. vaccination skal begge angives eller være tomme.");
    // Both dates must be present before CDate converts them; two empty dates are not equal dates
    // in this sense.
    if (!blank(row.date1) && !blank(row.date2) && CDbl(CDate(row.date1)) == CDbl(CDate(row.date2)))
        return QStringLiteral("Dato for 1. og 2. vaccination kan ikke være ens.");
    // Either of the two dates is enough for an active pigeon.
    if (!blank(row.aktiv) && CStr(row.aktiv) == QLatin1String("X") && blank(row.date1) && blank(row.date2))
        return QStringLiteral("Due kan ikke gøres aktiv uden vaccination.");
    return std::nullopt;
}

std::optional<QString> ownershipRowRefusal(const Variant& date, const Variant& controller)
{
    // Only the pairing is checked here; the date itself is judged by dateCellRefusal.
    if (blank(date) != blank(controller))
        return boxesRefusal(CheckKind::Ownership);
    return std::nullopt;
}

QString passedOverText(const QStringList& gone)
{
    // The two-argument form of arg fills both places in one pass, so a percent sign in the
    // database's message is not taken for a placeholder.
    return QStringLiteral("%1\r\n\r\nSprunget over: %2")
        .arg(dao::DaoError::of(dao::jet::RecordDeleted).text(), gone.join(QStringLiteral(", ")));
}

QString boxesRefusal(CheckKind kind)
{
    return kind == CheckKind::Vaccination
               ? QStringLiteral("Vaccinationsdato og kontrollant skal begge angives eller være tomme.")
               : QStringLiteral("Dato og kontrollant skal begge angives eller være tomme.");
}

QStringList stampVaccination(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                      const QString& controller)
{
    return forEachShown(db, shown, [&](dao::Recordset& rs) {
        // An empty date box removes the first vaccination and leaves the second as it is.
        if (!date) {
            rs.setValue(QStringLiteral("VaccDato1"), Variant::null());
            rs.setValue(QStringLiteral("VaccKontrollant1"), Variant::null());
        } else if (!sameDay(rs.value(QStringLiteral("VaccDato2")), *date)) {
            rs.setValue(QStringLiteral("VaccDato1"), dateVariant(*date));
            rs.setValue(QStringLiteral("VaccKontrollant1"), Variant(controller));
        }
        // This has to follow the writes above, as it judges the row by its new first date. A
        // pigeon that still has a second date keeps its active mark.
        if (blank(rs.value(QStringLiteral("VaccDato1"))) && blank(rs.value(QStringLiteral("VaccDato2"))))
            rs.setValue(QStringLiteral("Aktiv"), Variant::null());
    });
}

QStringList stampActive(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                 const QString& controller)
{
    return forEachShown(db, shown, [&](dao::Recordset& rs) {
        // A vaccination already stored is kept, and the boxes are not used for that pigeon. With
        // no stored date and a box empty, the row stays unchanged.
        if (!blank(rs.value(QStringLiteral("VaccDato1"))) || !blank(rs.value(QStringLiteral("VaccDato2")))) {
            rs.setValue(QStringLiteral("Aktiv"), Variant("X"));
        } else if (date && !controller.isEmpty()) {
            rs.setValue(QStringLiteral("VaccDato1"), dateVariant(*date));
            rs.setValue(QStringLiteral("VaccKontrollant1"), Variant(controller));
            rs.setValue(QStringLiteral("Aktiv"), Variant("X"));
        }
    });
}

QStringList stampOwnership(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                    const QString& controller)
{
    return forEachShown(db, shown, [&](dao::Recordset& rs) {
        // Date and controller are written as a pair, and without a date the controller is cleared
        // whatever its box holds. Both boxes must be filled or both empty on entry, which is the
        // rule boxesRefusal words.
        rs.setValue(QStringLiteral("EjerKontrolDato"), dateOrNull(date));
        rs.setValue(QStringLiteral("EjerKontrollant"), date ? Variant(controller) : Variant::null());
    });
}

NotVaccinated notVaccinated(dao::Database& db, const ShownPigeons& shown, const QString& slagnavn)
{
    // The entries of the loft's pigeons, read once.
    QHash<QString, QList<int>> races;
    {
        // One query serves the whole loft instead of one for each pigeon. A ring entered in three
        // races ends up with three race numbers under its upper-case key.
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Deltagere.[Ring nummer], Deltagere.KapflyvningREF FROM Deltagere INNER JOIN Duebestand "
                           "ON Deltagere.[Ring nummer] = Duebestand.[Ring nummer] WHERE Duebestand.SlagRef = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(slagnavn)});
        for (; !rs.eof(); rs.moveNext())
            races[CStr(rs.value(0)).toUpper()] << CLng(rs.value(1));
    }
    NotVaccinated found;
    const QSet<QString> rings = ringSet(shown.rings);
    QSet<QString> met;
    dao::Recordset rs = db.openRecordset(shown.source.sql, dao::RecordsetType::Snapshot, dao::dbReadOnly,
                                         shown.source.parameters);
    for (; !rs.eof(); rs.moveNext()) {
        const QString ring = CStr(rs.value(QStringLiteral("Ring nummer")));
        if (!rings.contains(ring.toUpper()))
            continue;
        // Noted before the vaccination test, so that a pigeon vaccinated meanwhile is left out of
        // the lists but not reported as gone.
        met.insert(ring.toUpper());
        // The first date alone decides: a pigeon with just a second date is still listed.
        if (!blank(rs.value(QStringLiteral("VaccDato1"))))
            continue;
        const auto entered = races.constFind(ring.toUpper());
        if (entered == races.constEnd()) {
            found.others << ring;
            continue;
        }
        found.entered << ring;
        // A ring entered in races 4 and 7 gives two pairs here but stands once in `entered`.
        for (int race : *entered)
            found.entries << qMakePair(race, ring);
    }
    found.gone = ringsGone(shown, met);
    return found;
}

void deleteNotVaccinated(dao::Database& db, const NotVaccinated& pigeons, bool withEntries,
                         const std::function<void(int race)>& markRace)
{
    // Entries, pigeons and race marks belong to one transaction, so an error in any step,
    // `markRace` included, undoes the deletions.
    dao::transact(db, [&] {
        auto deletePigeon = [&](const QString& ring) {
            // dbFailOnError makes a failed deletion raise an error, which is what lets the
            // transaction undo the rest.
            db.execute(QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = ?"), dao::dbFailOnError, {Variant(ring)});
        };
        if (withEntries) {
            // A set, so that a race losing several entries is marked once. The order in which
            // races are marked is not defined.
            QSet<int> races;
            for (const auto& [race, ring] : pigeons.entries) {
                db.execute(QStringLiteral("DELETE FROM Deltagere WHERE KapflyvningREF = ? AND [Ring nummer] = ?"),
                           dao::dbFailOnError, {Variant(race), Variant(ring)});
                races.insert(race);
            }
            for (const QString& ring : pigeons.entered)
                deletePigeon(ring);
            // The races that lost an entry are computed again.
            for (int race : races)
                markRace(race);
        }
        // These pigeons had no race entries when the lists were made, so they go whatever
        // `withEntries` says.
        for (const QString& ring : pigeons.others)
            deletePigeon(ring);
    });
}

} // namespace pv::lofts
