#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <functional>

namespace pv::dao {
class Database;
}

namespace pv::schema {

inline const QString kClubFileInUse = QString::fromUtf8(
    "Databasen er åben i en anden kopi af programmet eller i et andet program. Luk den, og prøv igen.");

// The name the old club database is kept under when a rebuild could not carry every value over.
inline const QString kOldDataFile = QStringLiteral("data_gammel.mdb");

// The connect string for a file password: empty, or ";PWD=" and the password.
QString passwordConnect(const QString& password);

// Called by the repair and the rebuild at named points of their work, so tests can make a step
// fail there by throwing.
using Checkpoint = std::function<void(const QString& stage)>;

// A club database replaced by a new file, with the old file kept aside until the session has
// reopened the new one. Moves only; copying would share the aside file.
class ClubFileReplacement {
public:
    ClubFileReplacement() = default;
    ClubFileReplacement(const QString& dataPath, const QString& asidePath);
    ClubFileReplacement(ClubFileReplacement&& other) noexcept;
    ClubFileReplacement& operator=(ClubFileReplacement&& other) noexcept;
    ClubFileReplacement(const ClubFileReplacement&) = delete;
    ClubFileReplacement& operator=(const ClubFileReplacement&) = delete;

    // True while the old file is held aside and can still be put back.
    bool pending() const { return !asidePath_.isEmpty(); }
    QString dataPath() const { return dataPath_; }
    QString asidePath() const { return asidePath_; }

    // The new file is in use: the old one is deleted.
    void discard();
    // The new file is in use, and the old one stays in the folder as kOldDataFile, or the name
    // given to keepAs (replacing an older one of that name). Returns the path it lies at.
    QString keep();
    void keepAs(const QString& name) { keptName_ = name; }
    // Puts the old file back in the place of the new one, in one rename. False, with the reason
    // in `error`, when it could not.
    bool restore(QString* error = nullptr);

private:
    QString dataPath_;
    QString asidePath_;
    QString keptName_ = kOldDataFile;
};

// How much of a candidate file the replacement checks beyond its opening and its settings table.
enum class CandidateCheck {
    // SQLite's integrity check over the whole file: a file joined from pieces, or written row by row.
    Whole,
    // A copy SQLite's VACUUM INTO made from a file that passed the integrity check (the repair's):
    // SQLite wrote it from sound pages and reported any failure, and opens no file shorter than
    // the pages its header counts, so the opening and the settings table are enough.
    Compacted,
};

// Puts the finished file `candidate` in the place of the club database `dataPath`: checks that
// it opens with `password`, that its settings table reads and that it passes `check`,
// takes the club file alone (takeClubFileAlone) until the swap is done, keeps the old file aside,
// gives the candidate the old file's permissions and moves it into place in one rename (the
// checkpoint "renaming" comes before the old file is set aside). `dataPassword` opens the club
// file in place when it is not the candidate's (a restored backup). Throws pv::RuntimeError (the
// engine's or the file system's reason) and leaves `dataPath` untouched when any of it fails.
ClubFileReplacement replaceClubDatabase(const QString& candidate, const QString& dataPath,
                                        const QString& password, const Checkpoint& checkpoint = {},
                                        const std::optional<QString>& dataPassword = std::nullopt,
                                        CandidateCheck check = CandidateCheck::Whole);

// The club database `dataPath` taken for this process alone: opened exclusively (so no connection
// of this process and no lock of another has it) and held open by no other process. While the
// returned database stays open, no other copy of the program can read or write the file. Raises
// RuntimeError with kClubFileInUse when someone else has it, start-up's readOnlyClubFileText when
// it, its folder or its disk is write-protected, the engine's error when it does not open.
dao::Database takeClubFileAlone(const QString& dataPath, const QString& password);

// Why the club database cannot be replaced now (kClubFileInUse, readOnlyClubFileText), or
// nothing; other faults are left to the work that follows.
std::optional<QString> whyNotAlone(const QString& dataPath, const QString& password);

// The old club file's name while the new one is tried; it stays only when a run was stopped.
inline const QString kAsideFile = QStringLiteral("tempgammel.mdb");

// The working files (with their journals) a stopped repair, rebuild or restore left in
// `programFolder`: the paths of those that exist.
QStringList staleWorkingFiles(const QString& programFolder);

// Deletes the working files a stopped repair or rebuild may have left in `programFolder` (with
// their journals); never data.mdb nor the kept old file.
void removeStaleWorkingFiles(const QString& programFolder);

// A replacement of the club file (repair, rebuild, total restore) stopped before it cleared its
// working files (the program was killed): when the club file is no sound database and the old
// one set aside is, the old one is put back; then every working file goes. Nothing is done while
// another process holds the club file or a working file open (another copy at its work), and a
// file that cannot be deleted is left.
void settleStoppedReplacement(const QString& programFolder);

// Deletes a file when it exists; throws pv::RuntimeError when it exists and cannot be deleted.
void removeLeftover(const QString& path);

} // namespace pv::schema
