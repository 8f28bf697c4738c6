/*
 * Gives SQLite files a DAO-style interface. A Workspace opens a file, checks it against a
 * process-wide table of open files and its stored password, and returns a Database that shares one
 * DatabaseImpl, the owner of the connection. Jet SQL passes through translate, bindParameters and
 * execute, which steps a writing statement inside a savepoint so that a failure leaves nothing
 * half done. Nested transactions are numbered savepoints. The rule triggers can be off during a
 * run of checked updates, so other writes first go through beforeUncheckedWrite. One mutex guards
 * the table of open files and the read-only reasons.
 */
#include "platform/dao/database.h"

#include "platform/dao/engine_p.h"
#include "platform/files/disk_full.h"
#include "platform/files/files.h"
#include "platform/system/password_digest.h"
#include "platform/value/dates.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

namespace pv::dao {

namespace {

// Files open in this process: an exclusive open refuses a file open elsewhere in the process,
// and a shared open refuses one open exclusively (SQLite's own lock covers other processes).
struct OpenFile {
    // Connections registered on the file. close() erases the entry when this falls to 0, so a
    // missing entry reads as a count of 0.
    int count = 0;
    // Says something only while count is above 0; the latest opening sets it.
    bool exclusive = false;
};
// Guards both openFiles() and readOnlyReasons(). It is not recursive, so no code may call close()
// or readOnlyError() while holding it.
QMutex openFilesMutex;
// Callers hold openFilesMutex for as long as they use the returned reference.
QHash<QString, OpenFile>& openFiles()
{
    static QHash<QString, OpenFile> files;
    return files;
}

// Two spellings of one path, such as a symbolic link and its target, must give the same key, or an
// exclusive opening would miss the other one. canonicalFilePath() is empty for a file that does
// not exist, and then the absolute path serves.
QString fileKey(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// The refusals of writes to files opened read-only, by file (setReadOnlyReason).
QHash<QString, QString>& readOnlyReasons()
{
    static QHash<QString, QString> reasons;
    return reasons;
}

// The flag is read at each call, so SQL that calls jet_passover() sees the value execute() has set
// around its stepping.
void passOverFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* impl = static_cast<DatabaseImpl*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, impl->passOver ? 1 : 0);
}

// jet_rowidentity(field, ...): one number for a row's identifying values (its key fields, or every
// field of a table without a key), so a row another writer put under a reused row id is told from
// the record that was read. Never 0, which stands for "not yet known".
void rowIdentityFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // This is the 64-bit FNV-1a hash: each byte is xored in and the result multiplied, so the
    // order of the fields counts as well as their values.
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* data, int size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    };
    for (int i = 0; i < argc; ++i) {
        // The type goes in before the value, so the integer 1 and the text "1" give different
        // numbers. A Null adds only its type and the end mark.
        const unsigned char type = static_cast<unsigned char>(sqlite3_value_type(argv[i]));
        mix(&type, 1);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            mix(&v, sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[i]);
            mix(&v, sizeof v);
            break;
        }
        case SQLITE_TEXT:
            mix(sqlite3_value_text(argv[i]), sqlite3_value_bytes(argv[i]));
            break;
        case SQLITE_BLOB:
            mix(sqlite3_value_blob(argv[i]), sqlite3_value_bytes(argv[i]));
            break;
        default:
            break;
        }
        // The end mark keeps neighbouring fields apart: without a boundary, "ab","c" and "a","bc"
        // could run together. The byte 0xff does not occur in UTF-8 text.
        const unsigned char end = 0xff;
        mix(&end, 1);
    }
    const auto identity = static_cast<sqlite3_int64>(h);
    sqlite3_result_int64(ctx, identity == 0 ? 1 : identity);
}

void checkedFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* impl = static_cast<DatabaseImpl*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, impl->checkedWrite ? 1 : 0);
}

// jet_clock('date' | 'now' | 'time'): the program clock as a date serial. Defaults written by
// earlier versions of the layer call it from the stored column declarations.
void clockFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // A Null argument counts as "now", and so does every word other than "date" and "time".
    const char* kind = argc > 0 ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : "now";
    const QByteArray k(kind ? kind : "now");
    const Variant v = k == "date" ? pv::Date() : k == "time" ? pv::Time() : pv::Now();
    sqlite3_result_double(ctx, v.numberValue());
}

// Reads ";PWD=abc" as "abc". Key case and spaces around the key do not matter, but the value is
// taken as it stands after the first "=", so a password may contain "=" but not ";". Without a PWD
// part the result is empty, which openDatabase treats as no password given.
QString passwordFromConnect(const QString& connect)
{
    for (const QString& part : connect.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

// The database password as earlier versions kept it: "<salt>$<hash>" in hex, the hash 20000 rounds
// of SHA-256. Still accepted; setting a password writes the program's one hash form.
QByteArray legacyPasswordHash(const QString& password, const QByteArray& salt)
{
    // The salt stands before the password at the start and is appended again in each round, so the
    // first round hashes salt + password + salt. Any other order would no longer match the hashes
    // already stored.
    QByteArray h = salt + password.toUtf8();
    for (int i = 0; i < 20000; ++i)
        h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
    return h;
}

// The stored text itself tells which of the two forms it has, so files with either form can be
// opened.
bool passwordMatches(const QString& stored, const QString& given)
{
    if (digest::isPasswordHash(stored))
        return digest::matchesPasswordHash(stored, given);
    // Text in neither form matches no password; it is not compared as plain text.
    const qsizetype sep = stored.indexOf(QLatin1Char('$'));
    if (sep < 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    const QByteArray hash = QByteArray::fromHex(stored.mid(sep + 1).toLatin1());
    return digest::sameBytes(legacyPasswordHash(given, salt), hash);
}

// An empty result means that the file has no password. The table is looked up first because
// preparing a SELECT on a missing table would throw.
QString storedPassword(sqlite3* db)
{
    Statement has(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='MSysProperties'"));
    if (!has.step())
        return {};
    Statement st(db, QStringLiteral("SELECT Value FROM MSysProperties WHERE Name='Password'"));
    return st.step() ? st.text(0) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DatabaseImpl: connection

DatabaseImpl::~DatabaseImpl()
{
    // Dropping the last reference closes the connection and rolls back what is open. After an
    // explicit close() this does nothing.
    close();
}

// Throws 3420 once the database is closed. Several methods call it for this check alone and ignore
// the result.
sqlite3* DatabaseImpl::handle() const
{
    if (!db)
        throw DaoError::of(jet::ObjectInvalid);
    return db;
}

void DatabaseImpl::exec(const QString& sql)
{
    char* err = nullptr;
    // sqlite3_exec runs several statements separated by ";", which rollback() and the exclusive
    // opening rely on. A failure in one of them stops the rest.
    const int rc = sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc, this);
}

// SQL stored in the file, such as column defaults, can call these functions, and SQLite refuses a
// statement that uses a function the connection does not know. This supplies them to a connection
// that has no DatabaseImpl behind it.
void prepareOutsideConnection(sqlite3* h)
{
    prepareConnection(h, nullptr);
    // Outside the program nothing is checked beforehand and nothing is passed over: every write
    // meets the triggers' rules and a value that breaks one is refused.
    const auto no = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 0); };
    sqlite3_create_function(h, "jet_passover", 0, SQLITE_UTF8, nullptr, no, nullptr, nullptr);
    sqlite3_create_function(h, "jet_checked", 0, SQLITE_UTF8, nullptr, no, nullptr, nullptr);
    sqlite3_create_function(h, "jet_clock", 1, SQLITE_UTF8, nullptr, &clockFunction, nullptr, nullptr);
}

namespace {

// A file in WAL mode with no log beside it is read as it lies: a read-only connection would
// otherwise leave an empty log and a shared-memory file next to a file it only looked at.
bool readsWalFileAsIs(const QString& path, int flags)
{
    // An existing log may hold committed pages that are not yet in the main file, so such a file
    // must be opened the normal way.
    if (!(flags & SQLITE_OPEN_READONLY) || QFileInfo::exists(path + QStringLiteral("-wal")))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Byte 18 of an SQLite header is the format's write version: 1 for a rollback journal, 2 for
    // WAL. The first 20 bytes are therefore enough.
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2;
}

// With immutable=1 SQLite takes no locks and looks for no changes. The path is percent-encoded so
// that its own "?", "#" or "%" is not read as part of the URI: "/d/a?b.db" becomes
// "file:/d/a%3Fb.db?immutable=1".
QByteArray immutableUri(const QString& path)
{
    return "file:" + QFileInfo(path).absoluteFilePath().toUtf8().toPercentEncoding("/") + "?immutable=1";
}

} // namespace

// The first two functions receive impl itself, so they report this connection's current flags.
// Only jet_rowidentity is marked deterministic: its result depends on its arguments alone, while
// the flags and the clock can change between calls.
void configureConnection(DatabaseImpl& impl)
{
    sqlite3* h = impl.db;
    prepareConnection(h, &impl.catalog);
    sqlite3_create_function(h, "jet_passover", 0, SQLITE_UTF8, &impl, &passOverFunction, nullptr, nullptr);
    sqlite3_create_function(h, "jet_checked", 0, SQLITE_UTF8, &impl, &checkedFunction, nullptr, nullptr);
    sqlite3_create_function(h, "jet_clock", 1, SQLITE_UTF8, nullptr, &clockFunction, nullptr, nullptr);
    sqlite3_create_function(h, "jet_rowidentity", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &rowIdentityFunction,
                            nullptr, nullptr);
    // Waits up to one second for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(h, 1000);
}

void DatabaseImpl::open(const QString& filePath, int flags)
{
    path = filePath;
    // A connection is used by one thread at a time (the program's windows and their work), so
    // it takes no lock of its own on each call, which reading many values would pay for.
    const QByteArray name = readsWalFileAsIs(filePath, flags) ? immutableUri(filePath) : filePath.toUtf8();
    // Without this flag SQLite would take the whole URI for a file name.
    if (name.startsWith("file:"))
        flags |= SQLITE_OPEN_URI;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built before the handle is closed, because its details come from that
        // handle. A failed opening normally still leaves a handle that must be closed; it is null
        // only when memory ran out.
        const DaoError e = rc == SQLITE_CANTOPEN
            ? cannotOpenError(filePath, db ? sqlite3_system_errno(db) : 0, (flags & SQLITE_OPEN_CREATE) != 0)
            : sqliteError(db, rc);
        sqlite3_close_v2(db);
        db = nullptr;
        throw e;
    }
    sqlite3_extended_result_codes(db, 1);
    configureConnection(*this);
    try {
        // sqlite3_open_v2 does not read the file yet. This query does, so a file that is no
        // database fails here and not at some later statement.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DaoError& e) {
        close();
        // Only the general engine error is turned into 3343 with the file's name. Other numbers
        // keep their own meaning and pass on unchanged.
        if (e.number() == jet::EngineError)
            throw DaoError::of(jet::UnrecognizedFormat, {filePath});
        throw;
    }
}

// May be called repeatedly, also from the destructor. It therefore uses sqlite3_exec directly and
// ignores its result instead of calling exec(), which throws.
void DatabaseImpl::close()
{
    if (!db)
        return;
    if (transactionLevel > 0) {
        // An open transaction is rolled back when the database closes.
        ++rollbacks;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        transactionLevel = 0;
        levelStarts.clear();
    }
    // The connection's own statements go now, so the file is let go of at once; statements of
    // recordsets still held by callers give up their locks now and are finalized when those
    // recordsets go.
    schemaVersion_.reset();
    dataVersion_.reset();
    shortStatements.clear();
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        sqlite3_reset(s);
    // sqlite3_close_v2 accepts statements that are still held elsewhere and frees the connection
    // when the last of them is finalized. Plain sqlite3_close would refuse with a busy error.
    sqlite3_close_v2(db);
    db = nullptr;
    // Connections opened only for a check never joined the table of open files, so they have no
    // count to give back. Clearing the flag afterwards keeps one connection from being counted
    // down twice.
    if (!registered)
        return;
    registered = false;
    QMutexLocker lock(&openFilesMutex);
    const QString key = fileKey(path);
    auto it = openFiles().find(key);
    if (it == openFiles().end())
        return;
    if (--it->count <= 0)
        openFiles().erase(it);
}

// The number is 3027 with or without a recorded reason, so isReadOnlyRefusal recognises both; only
// the text differs.
DaoError DatabaseImpl::readOnlyError() const
{
    QMutexLocker lock(&openFilesMutex);
    const QString reason = readOnlyReasons().value(fileKey(path));
    return reason.isEmpty() ? DaoError::of(jet::ReadOnly) : DaoError(jet::ReadOnly, reason);
}

QString readOnlyReasonOf(const QString& path)
{
    QMutexLocker lock(&openFilesMutex);
    return readOnlyReasons().value(fileKey(path));
}

// An empty reason takes the entry away. The reason belongs to the file and not to a connection, so
// it applies to every DatabaseImpl on that path and stays after they close.
void setReadOnlyReason(const QString& path, const QString& reason)
{
    QMutexLocker lock(&openFilesMutex);
    if (reason.isEmpty())
        readOnlyReasons().remove(fileKey(path));
    else
        readOnlyReasons().insert(fileKey(path), reason);
}

QStringList unreadableTablesOfOpenFiles()
{
    QStringList files;
    {
        QMutexLocker lock(&openFilesMutex);
        // Only the names are collected under the lock. unreadableTables runs after it is released,
        // so it neither holds up other openings nor meets a mutex its own thread already holds.
        for (auto it = readOnlyReasons().cbegin(); it != readOnlyReasons().cend(); ++it)
            if (openFiles().contains(it.key()))
                files << it.key();
    }
    QStringList tables;
    // A table name found in several files is listed once, and the names come back sorted.
    for (const QString& file : files)
        for (const QString& table : unreadableTables(file))
            if (!tables.contains(table))
                tables << table;
    tables.sort();
    return tables;
}

bool passesCheck(sqlite3* db, SoundnessCheck depth)
{
    try {
        // The quick check leaves out comparing the indexes with their tables, which makes it
        // faster and less thorough than the full one.
        Statement st(db, depth == SoundnessCheck::Quick ? QStringLiteral("PRAGMA quick_check")
                                                        : QStringLiteral("PRAGMA integrity_check"));
        // A sound file gives the single row "ok"; otherwise the first row already describes a
        // problem, so one step decides.
        return st.step() && st.text(0) == QLatin1String("ok");
    } catch (const DaoError&) {
        // a check the engine cannot finish: damaged
        return false;
    }
}

bool isSoundFile(const QString& path, SoundnessCheck depth)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return false;
    DatabaseImpl impl;
    try {
        // Opened read-only and without registration: the check does not change the file, and it
        // does not count as an opening that could block an exclusive one.
        impl.open(path, SQLITE_OPEN_READONLY);
    } catch (const DaoError&) {
        // a file the engine cannot open is no sound database
        return false;
    }
    const bool sound = passesCheck(impl.handle(), depth);
    impl.close();
    return sound;
}

namespace {
bool accessible(const QString& path, int mode)
{
    // The effective user decides, and a file system mounted read-only refuses even root.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}
} // namespace

// The folder counts too, because SQLite creates its journal or log beside the file and needs write
// and search permission there.
bool canWriteFile(const QString& path)
{
    return accessible(path, W_OK) && accessible(QFileInfo(path).absolutePath(), W_OK | X_OK);
}

void DatabaseImpl::checkWritable() const
{
    // The check for a closed database comes first, so a closed read-only database reports 3420 and
    // not 3027.
    handle();
    if (readOnly)
        throw readOnlyError();
}

// ---------------------------------------------------------------------------------------------
// Transactions

DatabaseImpl::Savepoint::Savepoint(DatabaseImpl& db) : db_(db)
{
    // The counter gives each savepoint its own name, so nested ones are told apart. Outside a
    // transaction SAVEPOINT begins one, and releasing it commits. If the statement throws, the
    // destructor does not run and there is nothing to undo.
    name_ = QStringLiteral("jet_op_%1").arg(++db_.savepointCounter);
    db_.exec(QStringLiteral("SAVEPOINT ") + name_);
}

// Takes a mark of the data's state to compare with a later one. Rollbacks are counted separately
// because SQLite's total of changes does not go down when changes are undone.
DatabaseImpl::DataStamp DatabaseImpl::stamp()
{
    DataStamp s;
    s.changes = sqlite3_total_changes64(db);
    s.rollbacks = rollbacks;
    s.inTransaction = !sqlite3_get_autocommit(db);
    if (s.inTransaction) {
        // Inside a transaction only this connection changes what it sees.
        unsigned version = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
        s.version = version;
    } else {
        // Outside one, another connection may have committed: the pragma asks the file.
        if (!dataVersion_)
            dataVersion_ = std::make_unique<Statement>(handle(), QStringLiteral("PRAGMA data_version"));
        // Resetting before the step clears what a failed call may have left. The reset after
        // reading ends the statement, so it holds no read lock in the meantime.
        dataVersion_->reset();
        dataVersion_->step();
        s.version = dataVersion_->int64(0);
        dataVersion_->reset();
    }
    return s;
}

DatabaseImpl::Savepoint::~Savepoint()
{
    // Without release() the work is undone, also when an exception passes through. The connection
    // may have been closed meanwhile, and then close() has already rolled back.
    if (!done_ && db_.db) {
        // Runs while the data about to be undone is still there, in the same order as in
        // DatabaseImpl::rollback().
        if (!db_.editing.empty())
            db_.completeEdits();
        ++db_.rollbacks;
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE
        // removes it. The result is ignored because a destructor must not throw while another
        // exception is under way.
        const QByteArray sql = QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(name_).toUtf8();
        sqlite3_exec(db_.db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

void DatabaseImpl::Savepoint::release()
{
    // done_ is set only after RELEASE has succeeded, so when it throws, the destructor still rolls
    // the work back.
    db_.exec(QStringLiteral("RELEASE ") + name_);
    done_ = true;
}

void DatabaseImpl::beforeCheckedUpdate(bool batch, const RecordsetImpl* writer)
{
    if (!editing.empty())
        completeEdits(writer);
    // Switching expires the connection's prepared statements, so only a run of updates pays it.
    constexpr int kRunBeforeSwitching = 8;
    // Single updates let checkedRun go from 1 to 7 and return with the triggers on; the eighth in
    // a row switches them off. A batch switches at once, as it is a run by itself.
    if (triggersOff || (++checkedRun < kRunBeforeSwitching && !batch))
        return;
    int enabled = 1;
    sqlite3_db_config(handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled);
    // The state comes from SQLite's own answer. If the switch did not take, triggersOff stays
    // false and the triggers simply keep running.
    triggersOff = enabled == 0;
}

// Must come before every write whose values were not checked beforehand, because the triggers are
// then what enforces the rules. It also ends the run of checked updates, so the next one counts
// from the start.
void DatabaseImpl::beforeUncheckedWrite()
{
    if (!editing.empty())
        completeEdits();
    checkedRun = 0;
    if (!triggersOff)
        return;
    int enabled = 0;
    sqlite3_db_config(handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &enabled);
    // A write without its rules would be worse than no write, so this throws. triggersOff stays
    // true and the next call tries again.
    if (enabled != 1)
        throw DaoError::of(jet::EngineError);
    triggersOff = false;
}

// Pairs this connection's own count of definition writes with the schema version SQLite keeps in
// the file. rollback() compares two such pairs to see whether definitions changed since a level
// began.
DatabaseImpl::LevelStart DatabaseImpl::definitionState()
{
    if (!schemaVersion_)
        schemaVersion_ = std::make_unique<Statement>(handle(), QStringLiteral("PRAGMA schema_version"));
    schemaVersion_->reset();
    schemaVersion_->step();
    const LevelStart state{definitionWrites, schemaVersion_->int64(0)};
    schemaVersion_->reset();
    return state;
}

void DatabaseImpl::beginTrans()
{
    handle();
    // Autocommit is off if a transaction was already begun by other means. In that case the first
    // level is only a savepoint inside it, and rollback() must not end the whole transaction.
    if (transactionLevel == 0)
        startedTransaction = sqlite3_get_autocommit(db) != 0;
    // Levels are numbered from 1: at level 0 this creates jet_trans_1, whose starting state is
    // stored at levelStarts[0]. The resize drops leftovers so that this index always fits.
    exec(QStringLiteral("SAVEPOINT jet_trans_%1").arg(transactionLevel + 1));
    levelStarts.resize(size_t(transactionLevel));
    levelStarts.push_back(definitionState());
    ++transactionLevel;
}

void DatabaseImpl::commitTrans()
{
    handle();
    if (transactionLevel == 0)
        throw DaoError::of(jet::NoTransaction);
    // Releasing an inner level only merges it into the one outside. Releasing jet_trans_1 commits
    // to the file if that level began the transaction. When it throws, the level still counts, so
    // the caller can try again or roll back.
    exec(QStringLiteral("RELEASE jet_trans_%1").arg(transactionLevel));
    --transactionLevel;
    levelStarts.resize(size_t(transactionLevel));
}

void DatabaseImpl::rollback()
{
    handle();
    if (transactionLevel == 0)
        throw DaoError::of(jet::NoTransaction);
    if (!editing.empty())
        completeEdits();
    ++rollbacks;
    // Reloading the definitions costs far more than most rollbacks: only when one of them is undone.
    const bool definitionsUndone = size_t(transactionLevel) > levelStarts.size()
                                   || levelStarts[size_t(transactionLevel) - 1] != definitionState();
    // The outermost level that began the file's transaction ends it: undoing it and releasing it
    // would commit an empty transaction, which writes the undone pages back and syncs the file.
    if (transactionLevel == 1 && startedTransaction)
        exec(QStringLiteral("ROLLBACK"));
    else
        exec(QStringLiteral("ROLLBACK TO jet_trans_%1; RELEASE jet_trans_%1").arg(transactionLevel));
    --transactionLevel;
    levelStarts.resize(size_t(transactionLevel));
    if (definitionsUndone)
        invalidateSchema();
}

// ---------------------------------------------------------------------------------------------
// Statements

TranslatedStatement translateChecked(const QString& jetSql, const Catalog& catalog)
{
    // Turns the translator's general errors into DaoError with the same number and text, so
    // callers need to catch only one type. A DaoError passes through as it is, since rebuilding it
    // would lose its marks, such as isDamagedRead().
    try {
        return translateJet(jetSql, catalog);
    } catch (const DaoError&) {
        throw;
    } catch (const pv::RuntimeError& e) {
        throw DaoError(e.number(), e.text());
    }
}

// The returned reference holds only until the next call, which may clear or grow the cache or
// overwrite uncached. Whoever translates again while using it must keep a copy, as execute() does.
const TranslatedStatement& DatabaseImpl::translate(const QString& jetSql)
{
    auto it = translations.constFind(jetSql);
    if (it != translations.constEnd())
        return *it;
    // The cache is emptied as a whole when it grows past 500 entries, which bounds it when callers
    // write values straight into their SQL text.
    if (translations.size() > 500)
        translations.clear();
    TranslatedStatement t = translateChecked(jetSql, catalog);
    if (!t.cacheable) {
        uncached = std::move(t);
        return uncached;
    }
    return *translations.insert(jetSql, std::move(t));
}

// First finds a name for every placeholder, then binds each one by name, by number or by order.
// Gaps are counted to the end, so the error reports how many values are missing; SQLite itself
// would silently take an unbound placeholder as Null.
void DatabaseImpl::bindParameters(sqlite3_stmt* stmt, const TranslatedStatement& t, const Parameters& p,
                                  int count) const
{
    const int firstIndex = 1;
    // A negative count means the number of translated names or, when there are none, the number of
    // placeholders in the statement.
    if (count < 0)
        count = t.parameterNames.isEmpty() ? sqlite3_bind_parameter_count(stmt) : int(t.parameterNames.size());
    QStringList names;
    for (int i = firstIndex; i <= count; ++i) {
        if (i - firstIndex < t.parameterNames.size()) {
            names << t.parameterNames.at(i - firstIndex);
        } else {
            // SQLite returns the name with its prefix: "?3" becomes "3" and ":uge" becomes "uge".
            // A plain "?" has no name and stays empty.
            const char* n = sqlite3_bind_parameter_name(stmt, i);
            QString name = n ? QString::fromUtf8(n) : QString();
            if (name.startsWith(QLatin1Char('?')))
                name = name.mid(1);
            else if (!name.isEmpty())
                name = name.mid(1); // :name, @name, $name
            names << name;
        }
    }
    // Brings both sides to one form, so a value set as "Uge" meets the placeholder "[Uge]".
    auto strip = [](QString n) {
        n = n.trimmed();
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            n = n.mid(1, n.size() - 2);
        return foldName(n);
    };
    // Distinct names without a named value take the positional values in order of appearance.
    QHash<QString, int> positionOfName;
    int nextPositional = 0;
    int missing = 0;
    for (int k = 0; k < names.size(); ++k) {
        const QString& raw = names.at(k);
        const int index = firstIndex + k;
        bool isNumber = false;
        const int pos = raw.toInt(&isNumber);
        // A placeholder without a name takes the next positional value, from the same sequence
        // that unmatched names draw on.
        if (raw.isEmpty()) {
            if (nextPositional < p.positional().size())
                bindVariant(stmt, index, p.positional().at(nextPositional++));
            else
                ++missing;
            continue;
        }
        // A number picks its value directly, so "3" takes the third positional value, and the
        // running sequence does not advance.
        if (isNumber) {
            if (pos >= 1 && pos <= p.positional().size())
                bindVariant(stmt, index, p.positional().at(pos - 1));
            else
                ++missing;
            continue;
        }
        const QString key = strip(raw);
        bool bound = false;
        // Named values win, and among several with the same name the first one counts.
        for (const auto& nv : p.named())
            if (strip(nv.first) == key) {
                bindVariant(stmt, index, nv.second);
                bound = true;
                break;
            }
        if (bound)
            continue;
        // A repeated name keeps the position of its first appearance. With A, B, A and the values
        // 10 and 20, A gets 10, B gets 20 and the second A gets 10 again. If B has a named value,
        // it takes none of the positional ones.
        auto it = positionOfName.find(key);
        if (it == positionOfName.end())
            it = positionOfName.insert(key, nextPositional++);
        if (*it < p.positional().size())
            bindVariant(stmt, index, p.positional().at(*it));
        else
            ++missing;
    }
    if (missing > 0)
        throw DaoError::of(jet::TooFewParameters, {QString::number(missing)});
}

long long DatabaseImpl::execute(const QString& jetSql, int options, const Parameters& parameters)
{
    handle();
    // Copied on purpose: the reference from translate() would not survive another translation.
    const TranslatedStatement t = translate(jetSql);
    if (t.kind == TranslatedStatement::Kind::SelectInto) {
        selectInto(t, parameters);
        return recordsAffected;
    }
    if (t.kind == TranslatedStatement::Kind::Select)
        throw DaoError(3065, QStringLiteral("En udvælgelsesforespørgsel kan ikke udføres."));
    checkWritable();
    const bool failOnError = (options & dbFailOnError) != 0;
    QString sql = t.sql;
    // Without dbFailOnError, "INSERT INTO T ..." becomes "INSERT OR IGNORE INTO T ...", and
    // "UPDATE T SET ..." becomes "UPDATE OR IGNORE T SET ...". A DELETE does not match and stays
    // as it is.
    if (!failOnError) {
        // Rows that break a unique index are passed over; the rule triggers pass over theirs.
        static const QRegularExpression head(QStringLiteral("^\\s*(INSERT|UPDATE)\\s+(?!OR\\s)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = head.match(sql);
        if (m.hasMatch())
            sql = sql.left(m.capturedEnd(1)) + QStringLiteral(" OR IGNORE ") + sql.mid(m.capturedEnd(0));
    }
    // Switching the triggers expires prepared statements, so it comes before the statement is
    // prepared.
    beforeUncheckedWrite();
    Statement st(handle(), sql);
    bindParameters(st.get(), t, parameters);
    // Begins after binding, so a missing parameter fails before any savepoint exists. From here an
    // exception undoes all rows the statement has written.
    Savepoint sp(*this);
    passOver = failOnError ? 0 : 1;
    try {
        while (st.step()) {
        }
    } catch (...) {
        // The flag must not outlive the statement, or later writes would pass over rows that break
        // a rule instead of refusing them.
        passOver = 0;
        throw;
    }
    passOver = 0;
    // Counts the rows the statement itself changed, without those changed by triggers. It is read
    // before another statement can replace the number.
    recordsAffected = sqlite3_changes64(db);
    sp.release();
    return recordsAffected;
}

void DatabaseImpl::selectInto(const TranslatedStatement& t, const Parameters& parameters)
{
    checkWritable();
    beforeUncheckedWrite();
    if (findTable(t.intoTable))
        throw DaoError::of(jet::TableExists, {t.intoTable});
    // This statement is never stepped; it only tells the columns. The rows are copied further down
    // by an INSERT around the same SELECT.
    Statement select(handle(), t.sql);
    bindParameters(select.get(), t, parameters);
    // The new table's fields take the type and size of their source fields.
    auto td = std::make_shared<TableDefData>();
    td->name = t.intoTable;
    const int n = select.columnCount();
    for (int i = 0; i < n; ++i) {
        auto f = std::make_shared<FieldData>();
        f->name = i < t.columnNames.size() ? t.columnNames.at(i) : QString::fromUtf8(sqlite3_column_name(select.get(), i));
        // Allows empty strings, so that those in the source rows can be copied.
        f->allowZeroLength = true;
        const char* table = sqlite3_column_table_name(select.get(), i);
        const char* origin = sqlite3_column_origin_name(select.get(), i);
        std::shared_ptr<FieldData> source;
        // SQLite gives no table or origin name for a computed column. Such a field falls to the
        // branch below, and without a declared type, as for a count or a sum, it becomes Double.
        if (table && origin)
            if (auto st = findTable(QString::fromUtf8(table)))
                source = st->findField(QString::fromUtf8(origin));
        if (source) {
            f->type = source->type;
            f->size = source->size;
        } else {
            const char* decl = sqlite3_column_decltype(select.get(), i);
            const QString d = decl ? QString::fromUtf8(decl).toUpper() : QString();
            f->type = d.contains(QLatin1String("INT")) ? FieldType::Long
                      : d.contains(QLatin1String("TEXT")) ? FieldType::Memo
                                                          : FieldType::Double;
        }
        // Two columns with one name cannot both be fields, so the later one gets its column index:
        // a second "Navn" at index 2 becomes "Navn2".
        if (td->findField(f->name))
            f->name += QString::number(i);
        td->fields.push_back(f);
    }
    // Covers both the new table and its rows, so a failed copy does not leave an empty table
    // behind.
    Savepoint sp(*this);
    appendTable(td);
    QStringList cols;
    for (const auto& f : td->fields)
        cols << quoteId(f->name);
    Statement insert(handle(), QStringLiteral("INSERT INTO %1 (%2) %3").arg(quoteId(td->name), cols.join(QStringLiteral(", ")), t.sql));
    // The text around the SELECT adds no placeholders, so the parameters keep the numbers they had
    // in the first statement.
    bindParameters(insert.get(), t, parameters);
    while (insert.step()) {
    }
    recordsAffected = sqlite3_changes64(db);
    sp.release();
}

// ---------------------------------------------------------------------------------------------
// Database

Database::Database() = default;

bool Database::isOpen() const { return d_ && d_->isOpen(); }
// Damage is reported only for a connection opened read-only; one opened for writing counts as
// Sound.
FileState Database::fileState() const
{
    if (!d_ || !d_->readOnly)
        return FileState::Sound;
    return d_->damaged ? FileState::Damaged : FileState::ReadOnly;
}
bool Database::nothingCanBeStored() const { return d_ && d_->readOnly; }
DaoError Database::writeRefusal() const { return d_ ? d_->readOnlyError() : DaoError::of(jet::ReadOnly); }
QString Database::name() const { return d_ ? d_->path : QString(); }
void Database::close()
{
    if (d_)
        d_->close();
}
// Turns both a Database that was never opened and one that has been closed into error 3420.
static DatabaseImpl& need(const std::shared_ptr<DatabaseImpl>& d)
{
    if (!d || !d->isOpen())
        throw DaoError::of(jet::ObjectInvalid);
    return *d;
}

bool Database::passesCheck(SoundnessCheck depth) const { return dao::passesCheck(need(d_).handle(), depth); }

// An entry point that reads definitions: another connection may have changed them.
static DatabaseImpl& current(const std::shared_ptr<DatabaseImpl>& d)
{
    DatabaseImpl& impl = need(d);
    impl.refreshIfChanged();
    return impl;
}
void Database::beginTrans() { need(d_).beginTrans(); }
void Database::commitTrans() { need(d_).commitTrans(); }
void Database::rollback() { need(d_).rollback(); }
bool Database::refreshRuleTriggers() { return current(d_).refreshTriggers(); }
int Database::transactionLevel() const { return d_ ? d_->transactionLevel : 0; }
void Database::execute(const QString& jetSql, int options, const Parameters& parameters)
{
    current(d_).execute(jetSql, options, parameters);
}
long long Database::recordsAffected() const { return d_ ? d_->recordsAffected : 0; }
sqlite3* Database::handle() const
{
    // The caller may write through it: the rule triggers must be there.
    DatabaseImpl& impl = need(d_);
    // This holds only for now: a later run of checked updates may switch the triggers off again.
    // Take the handle anew before each piece of writing and do not store it.
    impl.beforeUncheckedWrite();
    return impl.handle();
}

// Builds the definition in memory only. The file changes when it is passed to appendTableDef.
TableDef Database::createTableDef(const QString& name) const
{
    auto t = std::make_shared<TableDefData>();
    t->name = name;
    t->db = d_;
    return TableDef(t);
}
void Database::appendTableDef(const TableDef& table)
{
    if (!table.d_)
        throw DaoError::of(jet::ObjectInvalid);
    need(d_).appendTable(table.d_);
}
void Database::deleteTableDef(const QString& name) { need(d_).deleteTable(name); }
void Database::renameTableDef(const QString& oldName, const QString& newName) { need(d_).renameTable(oldName, newName); }
TableDef Database::tableDef(const QString& name) const { return TableDef(current(d_).requireTable(name)); }
bool Database::hasTableDef(const QString& name) const { return current(d_).findTable(name) != nullptr; }
QStringList Database::tableDefNames() const
{
    current(d_).loadSchema();
    QStringList names;
    for (const auto& t : d_->tables)
        names << t->name;
    return names;
}

QueryDef Database::createQueryDef(const QString& name, const QString& jetSql)
{
    return QueryDef(need(d_).createQuery(name, jetSql));
}
QueryDef Database::queryDef(const QString& name) const
{
    auto q = current(d_).findQuery(name);
    if (!q)
        throw DaoError::of(jet::ItemNotFound, {name});
    return QueryDef(q);
}
bool Database::hasQueryDef(const QString& name) const { return current(d_).findQuery(name) != nullptr; }
void Database::deleteQueryDef(const QString& name) { need(d_).deleteQuery(name); }
QStringList Database::queryDefNames() const
{
    current(d_).loadSchema();
    QStringList names;
    for (const auto& q : d_->queries)
        names << q->name;
    return names;
}

void Database::newPassword(const QString& oldPassword, const QString& newPassword)
{
    DatabaseImpl& impl = need(d_);
    if (!impl.exclusive)
        throw DaoError::of(jet::PasswordOnShared);
    impl.checkWritable();
    const QString stored = storedPassword(impl.handle());
    // Without a stored password the old one must be given as empty; otherwise it must match.
    if (stored.isEmpty() ? !oldPassword.isEmpty() : !passwordMatches(stored, oldPassword))
        throw DaoError::of(jet::NotValidPassword);
    impl.ensureMetadata();
    // An empty new password removes the row, which storedPassword() reads as no password.
    if (newPassword.isEmpty()) {
        impl.exec(QStringLiteral("DELETE FROM MSysProperties WHERE Name='Password'"));
        return;
    }
    Statement st(impl.handle(), QStringLiteral("INSERT OR REPLACE INTO MSysProperties(Name, Value) VALUES ('Password', ?)"));
    st.bind(1, Variant(digest::hashPassword(newPassword)));
    st.step();
}

// ---------------------------------------------------------------------------------------------
// Workspace

Workspace& Workspace::defaultWorkspace()
{
    static Workspace ws;
    return ws;
}

// The workspace holds only weak references and so keeps no database open by itself. The closed and
// vanished ones are dropped here, while the returned pointers keep the others alive during the
// caller's loop.
std::vector<std::shared_ptr<DatabaseImpl>> Workspace::openNow()
{
    std::vector<std::shared_ptr<DatabaseImpl>> result;
    std::vector<std::weak_ptr<DatabaseImpl>> keep;
    for (const auto& w : opened_)
        if (auto d = w.lock(); d && d->isOpen()) {
            result.push_back(d);
            keep.push_back(w);
        }
    opened_ = keep;
    return result;
}

Database Workspace::openDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect)
{
    return openDatabase(path, OpenOptions{exclusive, readOnly, connect});
}

Database Workspace::openDatabase(const QString& requested, const OpenOptions& options)
{
    const QString path = files::resolve({}, requested);
    if (!QFileInfo(path).isFile())
        throw DaoError::of(jet::CannotOpenFile, {requested});
    // SQLite would take an empty file for an empty database; it is no club database.
    if (QFileInfo(path).size() == 0)
        throw DaoError::of(jet::UnrecognizedFormat, {requested});
    const QString key = fileKey(path);
    {
        QMutexLocker lock(&openFilesMutex);
        const OpenFile current = openFiles().value(key);
        // An exclusive opening needs the file unused in this process; a shared one is refused only
        // by an exclusive holder.
        if (current.count > 0 && (options.exclusive || current.exclusive))
            throw DaoError::of(jet::FileInUse, {requested});
    }
    auto impl = std::make_shared<DatabaseImpl>();
    impl->readOnly = options.readOnly;
    // The damage mark counts only together with read-only.
    impl->damaged = options.readOnly && options.damaged;
    impl->exclusive = options.exclusive;
    impl->open(path, options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    {
        QMutexLocker lock(&openFilesMutex);
        OpenFile& f = openFiles()[key];
        ++f.count;
        // From here on close() gives the count back, also on the failures below.
        impl->registered = true;
        f.exclusive = options.exclusive;
    }
    if (options.exclusive) {
        impl->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        try {
            impl->exec(options.readOnly ? QStringLiteral("SELECT count(*) FROM sqlite_master")
                                        : QStringLiteral("BEGIN EXCLUSIVE; COMMIT"));
        } catch (const DaoError&) {
            impl->close();
            throw DaoError::of(jet::FileInUse, {requested});
        }
    }
    const QString stored = storedPassword(impl->handle());
    if (!stored.isEmpty() && !passwordMatches(stored, passwordFromConnect(options.connect))) {
        impl->close();
        throw DaoError::of(jet::NotValidPassword);
    }
    // Comes after the password check, so an opening with a wrong password does not add anything to
    // the file.
    if (!options.readOnly)
        impl->ensureMetadata();
    opened_.push_back(impl);
    return Database(impl);
}

Database Workspace::createDatabase(const QString& requested)
{
    const QString existing = files::resolve({}, requested);
    if (QFileInfo::exists(existing))
        throw DaoError::of(jet::DatabaseExists);
    {
        auto impl = std::make_shared<DatabaseImpl>();
        impl->open(requested, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // SQLite leaves a new file at 0 bytes until something is written, and openDatabase refuses
        // an empty file. The metadata gives it content.
        impl->ensureMetadata();
        impl->close();
    }
    // Opened again the usual way, so the new file is registered and joins the workspace like any
    // other.
    return openDatabase(requested);
}

void Workspace::compactDatabase(const QString& source, const QString& target, const QString& connect)
{
    if (QFileInfo::exists(files::resolve({}, target)))
        throw DaoError::of(jet::DatabaseExists);
    Database src = openDatabase(source, OpenOptions{false, false, connect});
    try {
        // VACUUM INTO writes a compact copy to the target and leaves the source as it is.
        Statement vacuum(src.handle(), QStringLiteral("VACUUM INTO ?"));
        vacuum.bind(1, Variant(target));
        vacuum.step();
    } catch (...) {
        src.close();
        QFile::remove(target);
        throw;
    }
    src.close();
}

void Workspace::repairDatabase(const QString& requested)
{
    repairDamagedFile(requested);
}

RepairReport repairDamagedFile(const QString& requested)
{
    const QString path = files::resolve({}, requested);
    if (!QFileInfo(path).isFile())
        throw DaoError::of(jet::CannotOpenFile, {requested});
    auto check = [](const QString& file) {
        DatabaseImpl impl;
        // Opened for writing so that SQLite can first roll back a journal left by an interrupted
        // write; the check then sees the recovered state.
        impl.open(file, SQLITE_OPEN_READWRITE);
        const bool ok = passesCheck(impl.handle(), SoundnessCheck::Full);
        impl.close();
        return ok;
    };
    if (check(path))
        return {};
    // Write a fresh copy aside and put it in place only when it checks out.
    RepairReport report;
    report.damaged = true;
    const QString copy = path + QStringLiteral(".repair");
    // An earlier attempt that was interrupted may have left a copy here.
    QFile::remove(copy);
    try {
        report.lost = salvageDatabase(path, copy);
        if (!check(copy))
            throw DaoError::of(jet::UnrecognizedFormat, {requested});
    } catch (const DaoError& e) {
        QFile::remove(copy);
        // A full disk says nothing about the damaged file, so that error passes on as it is. Every
        // other failure becomes 3343. In both cases the file itself has not been touched yet.
        if (files::isDiskFull(e.number()))
            throw;
        throw DaoError::of(jet::UnrecognizedFormat, {requested});
    }
    QFile::remove(path);
    QFile::rename(copy, path);
    return report;
}

void Workspace::beginTrans()
{
    for (const auto& d : openNow())
        d->beginTrans();
}
void Workspace::commitTrans()
{
    const auto dbs = openNow();
    bool any = false;
    // A database opened after beginTrans() has no level of its own and is skipped. Only when no
    // database has one is it error 3034.
    for (const auto& d : dbs)
        if (d->transactionLevel > 0) {
            d->commitTrans();
            any = true;
        }
    if (!any)
        throw DaoError::of(jet::NoTransaction);
}
void Workspace::rollback()
{
    const auto dbs = openNow();
    bool any = false;
    // As in commitTrans(), one level is undone in each database that has one, and the rest are
    // left alone.
    for (const auto& d : dbs)
        if (d->transactionLevel > 0) {
            d->rollback();
            any = true;
        }
    if (!any)
        throw DaoError::of(jet::NoTransaction);
}

} // namespace pv::dao
