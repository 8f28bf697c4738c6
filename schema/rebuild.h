#pragma once

#include "schema/club_file_swap.h"

#include <QString>
#include <QStringList>

namespace pv::schema {

// The empty template that the rebuild starts from, and its working copy.
inline const QString kTemplateFile = QStringLiteral("TOM.MDB");
inline const QString kRebuildWorkFile = QStringLiteral("TEMP.MDB");

inline const QString kRebuildDone = QString::fromUtf8("Opgradering færdig.");

// The tables the rebuild copies first, in this order; every other table that both files have
// follows in the club database's order.
const QStringList& rebuildCopyList();

struct RebuildOutcome {
    enum class Status {
        Done,            // data.mdb is the rebuilt file
        TableCopyFailed, // a table's rows could not be copied (shown in a plain message box)
        Failed,          // any other error (shown with the title "Fejl")
    };
    Status status = Status::Failed;
    QString errorText;
    int templateVersion = 0; // the schema version the rebuilt file carries
    // What the new file did not take: values it refused, fields and tables it lacks. One line
    // each, the first kMaxListed of them; notCarriedOverCount counts them all.
    QStringList notCarriedOver;
    int notCarriedOverCount = 0;
    ClubFileReplacement replacement; // on success: the old file, kept aside until the reopen

    static constexpr int kMaxListed = 200;
};

// The rebuild: copies TOM.MDB of `programFolder` to TEMP.MDB, copies the club's rows from the
// closed data.mdb (opened read-only with `dbPassword`) into it table by table and field by field
// by name, keeping counter keys, gives it the template's schema version and the file password,
// checks that it opens, and puts it in place of data.mdb in one rename. Stops at the first row
// that the new file refuses as a whole; a single refused value is left out and listed. On any
// stop data.mdb stays exactly as it was and TEMP.MDB is deleted.
RebuildOutcome GenopbygDatabase(const QString& programFolder, const QString& dbPassword,
                                const Checkpoint& checkpoint = {});

// The closing message of a complete rebuild: "Opgradering færdig." and, when something was not
// carried over, the list of it and where the old file was kept.
QString rebuildDoneText(const RebuildOutcome& outcome, const QString& keptOldFile);

} // namespace pv::schema
