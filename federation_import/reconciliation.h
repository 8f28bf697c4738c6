#pragma once

#include "platform/interaction/interaction.h"

#include <QList>
#include <QString>

#include <optional>

namespace pv::dao {
class Database;
}

namespace pv::fedimport {

// The club's lofts brought into line with the lofts of a federation file (season start or
// adjustments) before the file is stored. The checks and questions come first and change nothing;
// apply() then makes every change, inside the caller's transaction.
class Reconciliation {
public:
    struct Loft {
        int number = 0;
        QString current;
        QString newName; // empty: the loft is to be deleted
        bool keep = false; // a local loft (Temp) that the file has not named
    };

    enum class Kind { Delete, Rename };
    struct Question {
        Kind kind;
        int loft; // index into lofts()
        Message message;
    };

    // The loft list, read before the file is fetched.
    static Reconciliation build(dao::Database& db);

    // The pre-pass over the file's first [SLAG] section (club check, new names) and the
    // duplicate-name check. Returns the message that ends the run, or nothing. `typedClub` is the
    // number the user gave for a database that has none yet: the file must be that club's.
    std::optional<Message> check(dao::Database& db, const QString& text, const QString& typedClub = QString());

    // The questions to ask, in order. Each answer goes to answer(); false means the run ends there.
    QList<Question> questions() const;
    bool answer(const Question& question, Answer answer);

    // Season reset (season start) or the orphan deletions (adjustments), the orphan pigeons and
    // feeding series, and the deletions and renames with their cascades.
    void apply(dao::Database& db, bool seasonStart) const;

    const QList<Loft>& lofts() const { return lofts_; }

private:
    QList<Loft> lofts_;
};

} // namespace pv::fedimport
