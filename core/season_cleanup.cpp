/*
 * Tests the pigeon table Duebestand with SELECTs and, where one finds a row, asks the user and
 * runs the matching UPDATE. anyRow() and runUpdate() catch the database's RuntimeError, so a
 * failed statement does not end the run. The order of the steps matters, as an earlier update
 * changes what a later test would find.
 */
#include "core/season_cleanup.h"

#include "platform/dao/database.h"
#include "platform/value/errors.h"

namespace pv {

namespace {

// True when `sql` returns a row; a failing test finds nothing.
bool anyRow(dao::Database& db, const QString& sql)
{
    try {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        return !rs.eof();
    } catch (const RuntimeError&) {
        // A test that fails finds nothing: the start-up passes over it and goes on.
        return false;
    }
}

void runUpdate(dao::Database& db, const QString& sql, const std::function<void(const QString&)>& failed)
{
    try {
        db.execute(sql, dao::dbFailOnError);
    } catch (const RuntimeError& e) {
        // The statement changed no row; the user is told, so an OK is never taken for done.
        if (failed)
            failed(e.text());
    }
}

QString twoDigitYear(const QDate& today)
{
    // The remainder is padded to two digits with a zero: 2007 gives 7 and then "07".
    return QStringLiteral("%1").arg(today.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QDate seasonCutoff(const QDate& today)
{
    // 15 October 2024 gives 1 November 2023; 3 November 2024 gives 1 November 2024.
    return QDate(today.month() >= 11 ? today.year() : today.year() - 1, 11, 1);
}

QString cleanupVaccinationText()
{
    return QString::fromUtf8("Der er registreret vaccinationsdatoer fra sidste år. Vaccinationsdatoer samt "
                             "markering af aktive duer vil blive slettet.");
}

QString cleanupInactiveText()
{
    return QString::fromUtf8("Der er registreret aktive duer uden vaccinationsdatoer. Disse duer vil blive "
                             "markeret inaktive.");
}

QString cleanupYoungBirdsText(const QDate& today)
{
    return QString::fromUtf8("Der er registreret duer fra årgang ") + twoDigitYear(today)
        + QString::fromUtf8(" med køn andet end X. Kønnet for disse vil blive sat til X.");
}

CleanupOutcome runSeasonCleanup(dao::Database& db, const QDate& today,
                                const std::function<bool(const QString&)>& confirm,
                                const std::function<void(const QString&)>& failed)
{
    // The cut-off as a Jet date literal, month first whatever the region.
    const QString cutoff = seasonCutoff(today).toString(QStringLiteral("MM'/'dd'/'yyyy"));
    // One arg() call fills both %1 places. The comparison is strict, so a date on the cut-off
    // itself is not old.
    const bool oldVaccinations = anyRow(db, QStringLiteral("Select * From Duebestand Where VaccDato1 < #%1# "
                                                           "Or VaccDato2 < #%1#").arg(cutoff));
    // The second test runs only when no old date is found: once the update below has run, no
    // pigeon is marked active and that test would find nothing.
    if (oldVaccinations) {
        if (!confirm(cleanupVaccinationText()))
            return CleanupOutcome::Refused;
        // There is no Where clause: a single old date, once confirmed, clears the dates and marks
        // of every pigeon, also of those with recent dates.
        runUpdate(db, QStringLiteral("Update Duebestand Set Aktiv = Null, VaccDato1 = Null, VaccKontrollant1 = Null, "
                                     "VaccDato2 = Null, VaccKontrollant2 = Null"), failed);
    } else if (anyRow(db, QStringLiteral("Select * From Duebestand Where Aktiv = 'X' And IsNull(VaccDato1) "
                                         "And IsNull(VaccDato2)"))) {
        if (!confirm(cleanupInactiveText()))
            return CleanupOutcome::Refused;
        runUpdate(db, QStringLiteral("Update Duebestand Set Aktiv = Null Where Aktiv = 'X' And IsNull(VaccDato1) "
                                     "And IsNull(VaccDato2)"), failed);
    }

    // Asked from January to August only. Characters 5 and 6 of the ring number are compared with
    // the two-digit year, 24 in 2024, which the SQL takes from Date() and not from `today`.
    if (today.month() <= 8
        && anyRow(db, QString::fromUtf8("Select * From Duebestand Where Køn <> 'X' And "
                                        "Mid([Ring nummer], 5, 2) = Format(Date(), 'yy')"))) {
        if (!confirm(cleanupYoungBirdsText(today)))
            return CleanupOutcome::Refused;
        runUpdate(db, QString::fromUtf8("Update DueBestand Set Køn = 'X' Where Mid([Ring nummer], 5, 2) = "
                                        "Format(Date(), 'yy')"), failed);
    }
    return CleanupOutcome::Done;
}

} // namespace pv
