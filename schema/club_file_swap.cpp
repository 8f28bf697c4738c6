#include "schema/club_file_swap.h"

#include "platform/dao/damaged_file.h"
#include "platform/dao/file_state.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/value/errors.h"
#include "platform/files/files.h"
#include "platform/files/open_files.h"
#include "schema/club_file_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace pv::schema {

namespace {

// Path/file access error of the runtime.
constexpr int kFileAccessError = 75;

[[noreturn]] void fileError(const QString& text)
{
    throw RuntimeError(kFileAccessError, text);
}

// Flushes a file or folder to the disk, so a rename that follows cannot overtake its contents.
void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Keeps the old file under `aside` without moving it: a second name for the same file, or a copy
// where the file system has no links.
void keepAside(const QString& dataPath, const QString& aside)
{
    removeLeftover(aside);
    if (::link(QFile::encodeName(dataPath).constData(), QFile::encodeName(aside).constData()) == 0)
        return;
    if (!QFile::copy(dataPath, aside)) {
        QFile::remove(aside);
        fileError(QStringLiteral("Databasen kunne ikke gemmes som '%1'.").arg(QFileInfo(aside).fileName()));
    }
    syncPath(aside);
}

// Opens the file as the session will and reads its settings table.
void checkOpens(const QString& path, const QString& password, CandidateCheck level)
{
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(
        path, dao::OpenOptions{false, true, passwordConnect(password)});
    try {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM [Generelt]"), dao::RecordsetType::Snapshot);
        rs.close();
        // A compaction's copy was written whole from a checked file, and SQLite opens no file
        // shorter than the pages its header counts.
        if (level == CandidateCheck::Compacted) {
            db.close();
            return;
        }
        // Anything else (joined from pieces, written row by row) must check out whole.
        if (!db.passesCheck(dao::SoundnessCheck::Full))
            throw dao::DaoError::of(dao::jet::UnrecognizedFormat, {path});
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
}

} // namespace

dao::Database takeClubFileAlone(const QString& dataPath, const QString& password)
{
    // The engine would open a file it cannot write read-only without a word, and the work fail
    // later on a working file's name; the person gets start-up's words for it instead.
    if (QFileInfo::exists(dataPath) && !dao::canWriteFile(dataPath))
        throw RuntimeError(kFileAccessError, readOnlyClubFileText(dataPath));
    dao::Database db;
    try {
        db = dao::Workspace::defaultWorkspace().openDatabase(dataPath,
                                                             dao::OpenOptions{true, false, passwordConnect(password)});
    } catch (const RuntimeError& e) {
        if (e.number() == dao::jet::FileInUse)
            throw RuntimeError(kFileAccessError, kClubFileInUse);
        throw;
    }
    // An idle connection of another copy holds no engine lock; its open file shows it.
    if (files::isOpenByAnotherProcess(dataPath)) {
        db.close();
        throw RuntimeError(kFileAccessError, kClubFileInUse);
    }
    return db;
}

std::optional<QString> whyNotAlone(const QString& dataPath, const QString& password)
{
    try {
        takeClubFileAlone(dataPath, password).close();
    } catch (const RuntimeError& e) {
        if (e.text() == kClubFileInUse || e.text() == readOnlyClubFileText(dataPath))
            return e.text();
    }
    return std::nullopt;
}

QStringList staleWorkingFiles(const QString& programFolder)
{
    static const QStringList names{QStringLiteral("TEMP.MDB"), kAsideFile, QStringLiteral("tempdata.mdb"),
                                   QStringLiteral("tempreparer.mdb")};
    QStringList found;
    for (const QString& name : names)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            const QString path = files::resolve(programFolder, name + QLatin1String(suffix));
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                found << path;
        }
    return found;
}

void removeStaleWorkingFiles(const QString& programFolder)
{
    for (const QString& path : staleWorkingFiles(programFolder))
        removeLeftover(path);
}

QString passwordConnect(const QString& password)
{
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password;
}

void settleStoppedReplacement(const QString& programFolder)
{
    const QStringList left = staleWorkingFiles(programFolder);
    if (left.isEmpty())
        return;
    const QString dataPath = files::resolve(programFolder, QStringLiteral("data.mdb"));
    if (files::isOpenByAnotherProcess(dataPath))
        return;
    for (const QString& path : left)
        if (files::isOpenByAnotherProcess(path))
            return;
    // The old file is set aside (a second name of the club file) before the new one is renamed
    // into place, and the new one was checked before: the club file is the old or the new one,
    // both sound, unless the new one did not open for the session and the old could not be put
    // back before the stop.
    const QString aside = files::resolve(programFolder, kAsideFile);
    if (QFileInfo::exists(aside) && !dao::isSoundFile(dataPath, dao::SoundnessCheck::Quick)
        && dao::isSoundFile(aside, dao::SoundnessCheck::Quick))
        renameOver(aside, dataPath);
    for (const QString& path : staleWorkingFiles(programFolder))
        QFile::remove(path);
}

void removeLeftover(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    if (!QFile::remove(path))
        fileError(QStringLiteral("Filen '%1' kunne ikke slettes.").arg(QFileInfo(path).fileName()));
}

ClubFileReplacement::ClubFileReplacement(const QString& dataPath, const QString& asidePath)
    : dataPath_(dataPath), asidePath_(asidePath)
{
}

ClubFileReplacement::ClubFileReplacement(ClubFileReplacement&& other) noexcept
    : dataPath_(std::move(other.dataPath_)), asidePath_(std::exchange(other.asidePath_, QString())),
      keptName_(std::move(other.keptName_))
{
}

ClubFileReplacement& ClubFileReplacement::operator=(ClubFileReplacement&& other) noexcept
{
    dataPath_ = std::move(other.dataPath_);
    asidePath_ = std::exchange(other.asidePath_, QString());
    keptName_ = std::move(other.keptName_);
    return *this;
}

void ClubFileReplacement::discard()
{
    if (pending())
        QFile::remove(asidePath_);
    asidePath_.clear();
}

QString ClubFileReplacement::keep()
{
    if (!pending())
        return {};
    QString kept = files::resolve(QFileInfo(dataPath_).path(), keptName_);
    if (!renameOver(asidePath_, kept))
        kept = asidePath_;
    asidePath_.clear();
    return kept;
}

bool ClubFileReplacement::restore(QString* error)
{
    if (!pending())
        return true;
    if (!renameOver(asidePath_, dataPath_)) {
        if (error)
            *error = QStringLiteral("Den gamle database '%1' kunne ikke sættes tilbage.").arg(QFileInfo(asidePath_).fileName());
        return false;
    }
    syncPath(QFileInfo(dataPath_).absolutePath());
    asidePath_.clear();
    return true;
}

ClubFileReplacement replaceClubDatabase(const QString& candidate, const QString& dataPath, const QString& password,
                                        const Checkpoint& checkpoint, const std::optional<QString>& dataPassword,
                                        CandidateCheck check)
{
    checkOpens(candidate, password, check);
    dao::Database alone = takeClubFileAlone(dataPath, dataPassword.value_or(password));
    // The owner's, group's and others' bits only: Qt's "user" bits say what this process may do,
    // and would give root's write right to the owner.
    QFile::setPermissions(candidate, QFile::permissions(dataPath)
                                         & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    syncPath(candidate);
    const QString aside = files::resolve(QFileInfo(dataPath).path(), kAsideFile);
    if (checkpoint)
        checkpoint(QStringLiteral("renaming"));
    keepAside(dataPath, aside);
    if (!renameOver(candidate, dataPath)) {
        QFile::remove(aside);
        fileError(QStringLiteral("Filen '%1' kunne ikke erstattes af '%2'.")
                      .arg(QFileInfo(dataPath).fileName(), QFileInfo(candidate).fileName()));
    }
    syncPath(QFileInfo(dataPath).absolutePath());
    alone.close();
    return ClubFileReplacement(dataPath, aside);
}

} // namespace pv::schema
