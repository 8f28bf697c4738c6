#pragma once

#include <QList>
#include <QString>

namespace pv::dao {

// What a dynaset needs to know of an SQLite SELECT to reach the rows of its base tables.
struct SelectShape {
    struct Source {
        QString table; // as written (unquoted)
        QString alias; // the name the statement uses for it
    };
    bool updatable = false;    // no DISTINCT, GROUP BY, UNION, ...
    qsizetype insertAt = -1;   // where key columns can go in the select list
    QList<Source> sources;     // plain tables of the FROM clause, in order
};

SelectShape analyzeSelect(const QString& sql);

} // namespace pv::dao
