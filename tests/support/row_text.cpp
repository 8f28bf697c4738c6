#include "tests/support/row_text.h"

#include "platform/value/conversions.h"

#include <QMap>

namespace pv::test {

QString cellText(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return QStringLiteral("NULL");
    if (v.isText() || v.isBoolean() || v.isDate())
        return CStr(v);
    return QString::number(v.numberValue(), 'g', 15);
}

QStringList rowText(const dao::Recordset& rs)
{
    QStringList out;
    for (int i = 0; i < rs.fieldCount(); ++i)
        out << cellText(rs.value(i));
    return out;
}

Rows rowsAsText(dao::Database& db, const QString& sql, const dao::Parameters& parameters)
{
    Rows rows;
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
    for (; !rs.eof(); rs.moveNext())
        rows << rowText(rs);
    return rows;
}

QStringList joinedRows(dao::Database& db, const QString& sql, const dao::Parameters& parameters)
{
    QStringList out;
    for (const QStringList& row : rowsAsText(db, sql, parameters))
        out << row.join(QLatin1Char('|'));
    return out;
}

QMap<QString, Rows> wholeDatabase(dao::Database& db)
{
    QMap<QString, Rows> all;
    for (const QString& t : db.tableDefNames())
        if (!t.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive))
            all.insert(t, rowsAsText(db, QStringLiteral("SELECT * FROM [%1]").arg(t)));
    return all;
}

} // namespace pv::test
