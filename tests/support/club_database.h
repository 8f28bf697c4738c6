#pragma once

#include "platform/dao/database.h"
#include "platform/value/conversions.h"
#include "tests/support/memory_folder.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace pv::test {

// The path of an empty club database at the current schema version, written once per test run
// (writing the whole schema takes a while); fixtures copy it.
QString emptyClubDatabaseFile();

// An empty club database at the current schema version in a temporary folder, open as `db`.
class ClubDatabase {
public:
    ClubDatabase()
        : dir_(memoryFolderTemplate(QStringLiteral("pelvarik")))
    {
        path_ = dir_.filePath(QStringLiteral("data.mdb"));
        EXPECT_TRUE(QFile::copy(emptyClubDatabaseFile(), path_));
        db = dao::Workspace::defaultWorkspace().openDatabase(path_);
    }
    ~ClubDatabase() { db.close(); }

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

    void exec(const QString& sql, const dao::Parameters& parameters = {})
    {
        db.execute(sql, dao::dbFailOnError, parameters);
    }
    // Runs `sql` through a connection of its own, as another program writing the file does: what
    // `db` read before is not told of it.
    void execByAnotherWriter(const QString& sql, const dao::Parameters& parameters = {})
    {
        dao::Database other = dao::Workspace::defaultWorkspace().openDatabase(path_, false, false, QString());
        other.execute(sql, dao::dbFailOnError, parameters);
        other.close();
    }
    // The number of rows a query gives.
    long count(const QString& sql, const dao::Parameters& parameters = {})
    {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
        long n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }

    dao::Database db;

private:
    QTemporaryDir dir_;
    QString path_;
};

} // namespace pv::test
