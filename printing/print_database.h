#pragma once

#include "platform/dao/database.h"

#include <QString>

#include <memory>

class QTemporaryDir;

namespace pv::printing {

// Where a print stores what its report reads (the saved queries the print box rewrites, the
// working tables and standings some prints fill first): the club file itself, or, when nothing
// can be stored in it (write-protected or damaged), a working copy of it in a temporary folder of
// its own, so the club file stays byte for byte as it was. The print form holds one for its life;
// its commands and the print box store and read through it.
class PrintDatabase {
public:
    explicit PrintDatabase(dao::Database club);
    ~PrintDatabase();
    PrintDatabase(const PrintDatabase&) = delete;
    PrintDatabase& operator=(const PrintDatabase&) = delete;

    // The database a print works on: the club's, or the working copy, made at the first call.
    // A copy that cannot be made raises a RuntimeError that says so.
    dao::Database& db();
    bool onWorkingCopy() const { return copy_.isOpen(); }
    // The club's database, for what only reads.
    dao::Database& club() { return club_; }

    // A text of the engine's or a calculation's about the database a print worked on, as a person
    // is shown it: the working copy named as the club file it stands for.
    QString shownText(const QString& text) const;

    // The message of a print that could not be made. On the club file the error's own text; where
    // nothing can be stored, it says that printing failed and why, naming the club file where the
    // engine named the working copy, and for a damaged file which tables cannot be read and what
    // start said of it (damageText).
    QString failureText(const QString& why) const;
    // For a damaged club file, what follows a message of its damage: the tables that cannot be
    // read, and what to do (Filer > Reparer); empty for a sound one.
    QString damageText() const;

private:
    dao::Database club_;
    std::unique_ptr<QTemporaryDir> dir_;
    dao::Database copy_;
};

} // namespace pv::printing
