/*
 * Converts between Null, empty and zero values and answers small questions about the club database
 * and the user's folders. The two readers of settings and season year turn a RuntimeError into
 * Null, so their callers cannot tell a failed read from a missing value.
 */
#include "core/helpers.h"

#include "platform/dao/database.h"
#include "platform/files/files.h"
#include "platform/value/operators.h"

#include <QStandardPaths>

namespace pv {

Variant NullToEmpty(const Variant& v)
{
    return v.isNull() ? Variant(QString()) : v;
}

Variant NullToZero(const Variant& v)
{
    return v.isNull() ? Variant(0) : v;
}

Variant EmptyToNull(const Variant& v)
{
    // Covers both a Variant without a value and a zero-length text; a text of spaces is returned
    // unchanged.
    if (v.isEmpty() || (v.isText() && v.rawText().isEmpty()))
        return Variant::null();
    return v;
}

bool NullEqual(const Variant& a, const Variant& b)
{
    // Nulls are settled first, so `equal` only ever gets two real values.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return isTrue(equal(a, b, CompareMode::Binary));
}

Variant GetMarkering(dao::Database& db, const QString& field)
{
    try {
        dao::Recordset rs = db.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Snapshot,
                                             dao::dbReadOnly);
        if (!rs.eof())
            return rs.value(field);
    } catch (const RuntimeError&) {
        // No such table or field: the setting is missing.
    }
    return Variant::null();
}

Variant GetKapflyvningsAar(dao::Database& db)
{
    try {
        // Comparing the lowest and highest year is enough to find a single season: releases in
        // 2023 and 2024 give Null, releases only in 2024 give 2024.
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("Select Min(Year(SlipDato)) As Yr1, Max(Year(SlipDato)) As Yr2 From Kapflyvninger "
                           "Where SlipDato Is Not Null"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly);
        if (rs.eof())
            return Variant::null();
        const Variant first = rs.value(QStringLiteral("Yr1"));
        const Variant last = rs.value(QStringLiteral("Yr2"));
        // An aggregate query returns a row even when no race has a date, with Null in both
        // columns, so eof alone does not catch that case.
        if (first.isNull() || last.isNull() || !isTrue(equal(first, last)))
            return Variant::null();
        return first;
    } catch (const RuntimeError&) {
        // Any failure of the read gives Null: no season year.
        return Variant::null();
    }
}

bool TableExists(dao::Database& db, const QString& name)
{
    // Both sides are upper-cased, so "markering" finds "Markering".
    const QString wanted = name.toUpper();
    for (const QString& table : db.tableDefNames()) {
        if (table.toUpper() == wanted)
            return true;
    }
    return false;
}

QString GetSpecialFolder(int csidl)
{
    switch (csidl) {
    case 0x0005: // the user's documents
        return files::documentsFolder();
    case 0x0000: // the desktop
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    default:
        return QString();
    }
}

} // namespace pv
