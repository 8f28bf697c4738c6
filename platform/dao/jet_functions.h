#pragma once

#include "platform/dao/dialect.h"

#include <QString>

struct sqlite3;

namespace pv::dao::jet {

// Registers the SQL functions the translated statements call: the value functions as jet_<name>
// (jet_format, jet_left, ...), the operators that SQLite lacks (jet_concat, jet_add, jet_mod,
// jet_intdiv, jet_pow, jet_like), the aggregates jet_first, jet_last, jet_stdev, jet_var, and
// jet_domain for domain functions whose criteria is computed per row.
void registerFunctions(sqlite3* db, const Catalog* catalog);

// The engine's Like outside a statement, for code that matches typed text as the engine would:
// * any run, ? one character, # one digit, [abc], [!abc], [a-z]; without regard to case.
// Raises 3075 for a pattern with an unclosed "[".
bool like(const QString& value, const QString& pattern);

} // namespace pv::dao::jet
