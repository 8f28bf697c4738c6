/*
 * Takes the saved query's text from the upgrade's list and narrows it by a condition when one is
 * given.
 */
#include "schema/race_accounts_query.h"

#include "schema/query_texts.h"

namespace pv::schema {

QString kapflyvningsregnskabF1Sql(const QString& condition)
{
    QString sql;
    for (const QuerySpec& q : upgradeQueryTexts()) {
        if (q.name == QLatin1String("Q_KapflyvningsregnskabF1"))
            sql = q.sql;
    }
    if (condition.isEmpty())
        return sql;
    // WHERE must stand before the outer grouping.
    const qsizetype group = sql.lastIndexOf(QLatin1String(" GROUP BY "));
    return sql.left(group) + QStringLiteral(" WHERE (") + condition + QLatin1Char(')') + sql.mid(group);
}

} // namespace pv::schema
