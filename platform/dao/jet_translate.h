#pragma once

#include "platform/dao/dialect.h"

namespace pv::dao::jet {

// DAO type numbers used for result columns.
enum DaoType : int {
    TypeUnknown = 0, TypeBoolean = 1, TypeByte = 2, TypeInteger = 3, TypeLong = 4, TypeCurrency = 5,
    TypeSingle = 6, TypeDouble = 7, TypeDate = 8, TypeText = 10, TypeMemo = 12,
};

// The Jet SQL functions that run as SQL functions of the connection ("jet_" + lower-case name).
struct ValueFunction {
    const char* name; // lower case
    int minArgs;
    int maxArgs;
    int resultType;   // DaoType; TypeUnknown when it follows the first argument
};
const ValueFunction* findValueFunction(const QString& lowerName);

TranslatedStatement translate(const QString& jetSql, const Catalog& catalog);

// A field's validation rule as an SQLite condition over the field of the row named `row` (NEW in
// a trigger), and a default value as an SQLite expression: both in the dialect's own terms, so
// Like, date literals and text comparison mean in them what they mean in a query.
QString translateRule(const QString& rule, const QString& field, int daoType, const QString& row,
                      const Catalog& catalog);
QString translateDefault(const QString& expression, const Catalog& catalog);

// The SQLite text that computes a domain function (DCount, DSum, DLookup, ...) over a table or
// saved query with an optional criteria text; one result row, one column.
TranslatedStatement translateDomain(const QString& function, const QString& expression, const QString& domain,
                                    const QString& criteria, const Catalog& catalog);

} // namespace pv::dao::jet
