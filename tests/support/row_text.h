#pragma once

#include "platform/dao/database.h"

#include <QList>
#include <QStringList>

namespace pv::test {

using Rows = QList<QStringList>;

// A field as the tests compare it: "NULL" for Null or Empty, a text as stored (trailing blanks
// kept), a yes/no field "True" or "False", a date as the program writes it, a number in its
// shortest form to 15 significant digits ("156.413", never a locale's comma).
QString cellText(const Variant& v);

// The current row of `rs`, one text per field.
QStringList rowText(const dao::Recordset& rs);

// Every row of a query on `db`, read-only, one text per field.
Rows rowsAsText(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {});

// Every row of a query, its fields joined by "|".
QStringList joinedRows(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {});

// Every row of every table of the club database (system tables left out), for "left exactly as
// before" checks.
QMap<QString, Rows> wholeDatabase(dao::Database& db);

} // namespace pv::test
