#pragma once

#include "schema/catalogue.h"

#include <QString>
#include <QStringList>

namespace pv::dao {
class Database;
}

namespace pv::schema {

// Creates a new file holding the empty template's base: its tables, indexes and queries, and
// one Generelt row at version 0. Fails (DaoError 3204) when the file exists.
void createBaseDatabase(const QString& path);

// Creates a new file with the tables, indexes and queries of the current schema made directly
// from the catalogue, and the rows the upgrade writes into its own tables; Generelt holds one row
// at the current version.
void createCurrentDatabase(const QString& path);

// Writes the template TOM.MDB: the base brought to the current version by the upgrade itself,
// written aside and moved into place only when complete. Returns the upgrade's error texts
// (empty when it went through).
QStringList writeTemplate(const QString& path);

// Writes an empty club database (the template with its settings rows) unless a file of that
// name (without regard to case) exists: that one holds a club's data. True when written.
bool writeEmptyDataDatabase(const QString& templatePath, const QString& dataPath);

// True when the open database is a club database of any version: it holds every base table and
// field of the oldest club schema that the upgrade keeps, and a settings row. Start-up refuses any
// other file before anything is written into it.
bool isClubDatabase(dao::Database& db);

// The structure of an open database in catalogue form (tables, fields with their rules,
// indexes, saved queries).
Catalogue readCatalogue(dao::Database& db);

// Every way in which a database's structure differs from the expected one, one line each;
// empty when they agree. Names compare without regard to case, fields in any order.
QStringList compareCatalogues(const Catalogue& expected, const Catalogue& actual);

} // namespace pv::schema
