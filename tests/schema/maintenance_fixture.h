#pragma once

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/value/variant.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace pv::schema {
class ClubFileReplacement;
}

namespace pv::schema::test {

// The template TOM.MDB as the build writes it, made once per test run.
QString templateFile();

// A table's rows, each as its fields' "name=value" texts in the order of the names, sorted.
using TableRows = QMap<QString, QStringList>;

// Every table of a database file, read with `password`.
TableRows readAllRows(const QString& path, const QString& password = {});

// Every table holds the same rows in both.
void expectSameRows(const TableRows& actual, const TableRows& expected);

// Gives every table of an open database `rows` rows (the settings table Generelt one, at the
// current version) with a value in every field: texts with Danish letters where they fit, counter
// keys with gaps, and Null in the date fields of the third row.
void fillEveryTable(dao::Database& db, int rows = 3);

// A checkpoint that fails (as a full disk would) at `stage`; none for an empty stage.
std::function<void(const QString&)> failingAt(const QString& stage);

// A program folder holding TOM.MDB and a data.mdb made from it with rows in every table.
class MaintenanceFolder {
public:
    explicit MaintenanceFolder(const QString& password = {});

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString dataPath() const { return file("data.mdb"); }
    QString password() const { return password_; }

    QByteArray dataBytes() const;
    // Opens data.mdb exclusively (to change it before a test runs); close it again.
    dao::Database openData() const;
    TableRows rows() const { return readAllRows(dataPath(), password_); }
    bool exists(const QString& name) const;
    // The names of the folder's files, sorted.
    QStringList files() const;

private:
    QTemporaryDir dir_;
    QString password_;
};

// A completed replacement holds the old file aside; once discarded the folder holds only the
// template and the new data.mdb.
void expectOnlyTheNewFileAfterDiscard(const MaintenanceFolder& folder, ClubFileReplacement& replacement);

} // namespace pv::schema::test
