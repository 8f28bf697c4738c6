/*
 * Stands in for the person at the program's questions, and reads, changes and restores the club
 * file from outside the program. A run starts from the copy that keep made: putBack restores it,
 * write alters a row, and two results of everything go to changes, which names the rows lost and
 * gained. The ClubFile methods share only the two paths; each opens what it needs and closes it
 * before returning, so the file is left free for the program.
 */
#include "tests/program_census/census.h"

#include "platform/dao/database.h"
#include "platform/dao/dialect.h"
#include "tests/support/on_screen_questions.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace pv::test::census {

const char* caseName(Case c)
{
    switch (c) {
    case Case::OwnGone:
        return "own record gone";
    case Case::OwnReplaced:
        return "own record replaced";
    case Case::CurrentGone:
        return "current record gone";
    case Case::CurrentReplaced:
        return "current record replaced";
    }
    return "?";
}

CensusInteraction::CensusInteraction() : previous_(setInteraction(this)) {}

CensusInteraction::~CensusInteraction()
{
    setInteraction(previous_);
}

void CensusInteraction::show(const QString& text, const QString& title)
{
    ScriptedInteraction::Call call;
    call.text = text;
    call.title = title;
    onScreenQuestion()(call);
}

Answer CensusInteraction::message(const Message& message)
{
    said << message.text;
    if (message.buttons != Buttons::OkOnly)
        ++questions;
    show(message.text, message.title);
    // The list is an order of preference: of Yes, No and Cancel it takes Yes, and Cancel is taken
    // only where neither Yes nor Ok is offered, so that a command goes on to its writes.
    for (Answer a : {Answer::Yes, Answer::Ok, Answer::Cancel, Answer::Abort})
        if (offers(message.buttons, a))
            return a;
    return Answer::Ok;
}

std::optional<QString> CensusInteraction::input(const InputRequest& request)
{
    said << request.prompt;
    show(request.prompt, request.title);
    return std::nullopt;
}

std::optional<QString> CensusInteraction::openFile(const FileRequest& request)
{
    asked << QStringLiteral("open-file picker \"%1\"").arg(request.title);
    return std::nullopt;
}

std::optional<QString> CensusInteraction::saveFile(const FileRequest& request)
{
    asked << QStringLiteral("save-file picker \"%1\"").arg(request.title);
    return std::nullopt;
}

std::optional<QString> CensusInteraction::folder(const FolderRequest& request)
{
    asked << QStringLiteral("folder picker \"%1\"").arg(request.title);
    return std::nullopt;
}

bool CensusInteraction::printerSetup(QPrinter*)
{
    asked << QStringLiteral("printer dialog");
    return false;
}

// Matches anywhere in the text, so one such word is enough to reject a whole sentence. The number
// patterns are tied to the start: "3167: x" is caught by its three to five digits and colon, "12:
// x" is not, and a text that is only "12" is.
bool notASentence(const QString& text)
{
    // "Error in DBList1_DblClick3021", "3167: ...", "no such column", a field's name.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(Error|error|Exception|exception|SQL|sqlite|SQLITE|constraint|failed|no such)\b)"
                       R"(|\b[A-Za-z]+[0-9]*_[A-Za-z0-9_]+\b|^\s*-?\d+\s*$|^\s*\d{3,5}\s*[:-])"));
    return pattern.match(text).hasMatch();
}

namespace {

struct Connection {
    explicit Connection(const QString& path)
    {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        dao::prepareOutsideConnection(db);
        // Waits up to five seconds for a lock the program holds instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
    }
    // sqlite3_close refuses while a statement is unfinalized, so the methods finalize theirs
    // before their Connection goes out of scope.
    ~Connection() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

} // namespace

// The statements run in order up to the first that fails, all on one connection, so a temporary
// table made by one serves the next and is gone when the connection closes.
void ClubFile::write(const QString& sql) const
{
    Connection c(path_);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(c.db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << sql.toStdString() << ": " << (error ? error : "");
    sqlite3_free(error);
}

qint64 ClubFile::rowidOf(const QString& table, const QString& row) const
{
    Connection c(path_);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(table, row).toUtf8();
    if (sqlite3_prepare_v2(c.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.constData() << ": " << sqlite3_errmsg(c.db);
        return -1;
    }
    qint64 rowid = -1;
    int found = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rowid = sqlite3_column_int64(st, 0);
        ++found;
    }
    sqlite3_finalize(st);
    return found == 1 ? rowid : -1;
}

QMap<QString, Rows> ClubFile::everything() const
{
    dao::OpenOptions options;
    options.readOnly = true;
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path_, options);
    QMap<QString, Rows> all = wholeDatabase(db);
    db.close();
    return all;
}

Rows ClubFile::rowsOf(const QString& table, const QString& row) const
{
    Connection c(path_);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" WHERE %2").arg(table, row).toUtf8();
    Rows rows;
    if (sqlite3_prepare_v2(c.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.constData() << ": " << sqlite3_errmsg(c.db);
        return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList fields;
        // The type is asked before the text, since sqlite3_column_text may convert the value and
        // the type is then undefined.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            fields << (sqlite3_column_type(st, i) == SQLITE_NULL
                           ? QStringLiteral("NULL")
                           : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
        rows << fields;
    }
    sqlite3_finalize(st);
    return rows;
}

namespace {

void copyFile(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    ASSERT_NE(backup, nullptr) << sqlite3_errmsg(to);
    EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK) << sqlite3_errmsg(to);
}

} // namespace

void ClubFile::keep()
{
    kept_ = path_ + QStringLiteral(".kept");
    QFile::remove(kept_);
    Connection from(path_);
    Connection to(kept_);
    copyFile(from.db, to.db);
}

// Needs an earlier keep. It overwrites the contents in place, so the program should hold no lock
// on the file meanwhile.
void ClubFile::putBack() const
{
    Connection from(kept_);
    Connection to(path_);
    copyFile(from.db, to.db);
}

// Compares each table as a bag of rows, so order does not matter and duplicates count. With A, A,
// B before and A, C after, one A pairs off; what is left is lost A, lost B and got C. A changed
// row shows as one lost and one got.
QStringList changes(const QMap<QString, Rows>& before, const QMap<QString, Rows>& after)
{
    QStringList out;
    QStringList tables = before.keys() + after.keys();
    tables.removeDuplicates();
    for (const QString& table : tables) {
        Rows gone = before.value(table);
        Rows came = after.value(table);
        // Backwards, so that removeAt shifts only rows already looked at.
        for (qsizetype i = gone.size() - 1; i >= 0; --i) {
            const qsizetype at = came.indexOf(gone[i]);
            if (at >= 0) {
                came.removeAt(at);
                gone.removeAt(i);
            }
        }
        for (const QStringList& row : gone)
            out << QStringLiteral("%1 lost [%2]").arg(table, row.join(u'|'));
        for (const QStringList& row : came)
            out << QStringLiteral("%1 got [%2]").arg(table, row.join(u'|'));
    }
    return out;
}

} // namespace pv::test::census
