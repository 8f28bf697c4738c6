#pragma once

#include "platform/dao/dao_error.h"
#include "platform/dao/dao_types.h"
#include "platform/dao/recordset.h"
#include "platform/dao/tabledef.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace pv::dao {

class DatabaseImpl;

struct OpenOptions {
    bool exclusive = false;
    bool readOnly = false;
    // The connect string: "" or ";PWD=secret" for a file with a password.
    QString connect;
    // Opened read-only because the file failed its soundness check (Database::fileState).
    bool damaged = false;
};

// What can be stored in an open file.
enum class FileState {
    Sound,    // opened for writing
    ReadOnly, // opened read-only: write-protected, or only to be read
    Damaged,  // opened read-only because it failed its soundness check
};

// How far a soundness check looks: SQLite's quick check (pages, cells and the free list, not
// the indexes' contents) or its integrity check over the whole file.
enum class SoundnessCheck { Quick, Full };

// An open database file (an SQLite file under the program's own name, such as data.mdb).
// Copies share one connection; close() ends it for every copy and for its recordsets. A
// connection, its copies and its recordsets are used by one thread at a time.
class Database {
public:
    Database();

    bool isOpen() const;
    // Whether `other` is this very connection (or both are none).
    bool sameConnection(const Database& other) const { return d_ == other.d_; }
    // The state of the file as it was opened (Sound for a database never opened).
    FileState fileState() const;
    // Nothing written through this database can be stored: it was opened read-only (a
    // write-protected or damaged file, or one only to be read), and every write is refused. The
    // one meaning of the question, asked of the open a window stores through. Stays so after
    // close().
    bool nothingCanBeStored() const;
    // The refusal every write through this database meets while nothing can be stored: the
    // file's reason where one is set (setReadOnlyReason), else the engine's own.
    DaoError writeRefusal() const;
    // Whether the file passes SQLite's check of `depth`; a check the engine cannot finish counts
    // as damage.
    bool passesCheck(SoundnessCheck depth) const;
    QString name() const; // the path of the file as opened
    void close();

    // Transactions. They nest: a routine's own transaction may run inside its caller's, whose
    // rollback undoes both.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    // Action SQL in the Jet dialect. With dbFailOnError the statement applies completely or not
    // at all and raises the error; without it, rows that break a rule are passed over.
    void execute(const QString& jetSql, int options = 0, const Parameters& parameters = {});
    long long recordsAffected() const;

    // A table name, a saved query's name, or a SELECT text.
    Recordset openRecordset(const QString& source, RecordsetType type = RecordsetType::Dynaset,
                            int options = 0, const Parameters& parameters = {});

    // Definitions.
    TableDef createTableDef(const QString& name) const;
    void appendTableDef(const TableDef& table); // 3010 when a table of that name exists
    void deleteTableDef(const QString& name);   // 3265 when missing
    void renameTableDef(const QString& oldName, const QString& newName);
    TableDef tableDef(const QString& name) const; // 3265 when missing
    bool hasTableDef(const QString& name) const;
    QStringList tableDefNames() const;

    // Gives the tables this layer made the rule triggers it writes now, where a file made by an
    // earlier build holds others (in one transaction); true when any table's were rewritten.
    bool refreshRuleTriggers();

    // A saved query is stored at once; an empty name makes a temporary one. 3012 when taken.
    QueryDef createQueryDef(const QString& name, const QString& jetSql = {});
    QueryDef queryDef(const QString& name) const; // 3265 when missing
    bool hasQueryDef(const QString& name) const;
    void deleteQueryDef(const QString& name);
    QStringList queryDefNames() const;

    // Sets, changes or removes (empty new password) the file's password; exclusive open only.
    // 3031 when the old password is wrong.
    void newPassword(const QString& oldPassword, const QString& newPassword);

    // The underlying connection, for the dialect's tests and the benchmarks.
    sqlite3* handle() const;

private:
    friend class Workspace;
    friend class QueryDef;
    friend class TableRows;
    friend class Recordset;
    explicit Database(std::shared_ptr<DatabaseImpl> d) : d_(std::move(d)) {}
    std::shared_ptr<DatabaseImpl> d_;
};

// The engine's workspace: opens, creates, compacts and repairs database files. File names are
// found without regard to case, so "DATA.MDB" opens data.mdb.
class Workspace {
public:
    static Workspace& defaultWorkspace();

    Database openDatabase(const QString& path, const OpenOptions& options = {});
    Database openDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect);
    // 3204 when the file exists.
    Database createDatabase(const QString& path);
    // Copies a closed database into a new file, without its free space (3204 when the target
    // exists). The copy keeps the password.
    void compactDatabase(const QString& source, const QString& target, const QString& connect = {});
    // Checks the file's integrity and rebuilds it when damaged; 3343 when it cannot be read.
    void repairDatabase(const QString& path);

    // Transactions over every database opened through this workspace and still open.
    void beginTrans();
    void commitTrans();
    void rollback();

private:
    std::vector<std::weak_ptr<DatabaseImpl>> opened_;
    std::vector<std::shared_ptr<DatabaseImpl>> openNow();
};

} // namespace pv::dao
