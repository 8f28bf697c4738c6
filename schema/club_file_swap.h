#pragma once

#include <QString>

#include <functional>

namespace pv::schema {

// The name the old club database is kept under when a rebuild could not carry every value over.
inline const QString kOldDataFile = QStringLiteral("data_gammel.mdb");

// The connect string for a file password: empty, or ";PWD=" and the password.
QString passwordConnect(const QString& password);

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
    // The new file is in use, and the old one stays in the folder as kOldDataFile (replacing an
    // older one of that name). Returns the path it lies at.
    QString keep();
    // Puts the old file back in the place of the new one, in one rename. False, with the reason
    // in `error`, when it could not.
    bool restore(QString* error = nullptr);

private:
    QString dataPath_;
    QString asidePath_;
};

// Puts the finished file `candidate` in the place of the club database `dataPath`: checks that
// it opens with `password` and that its settings table reads, keeps the old file aside, and moves the candidate into place in one rename. Throws pv::RuntimeError (the
// engine's or the file system's reason) and leaves `dataPath` untouched when any of it fails.
ClubFileReplacement replaceClubDatabase(const QString& candidate, const QString& dataPath,
                                        const QString& password);

// Called by the repair and the rebuild at named points of their work, so tests can make a step
// fail there by throwing.
using Checkpoint = std::function<void(const QString& stage)>;

// Deletes a file when it exists; throws pv::RuntimeError when it exists and cannot be deleted.
void removeLeftover(const QString& path);

} // namespace pv::schema
