#pragma once

// The frame of a command that replaces the club file, case by case:
// A command that replaces the club database (repair, rebuild, total backup and restore) runs in
// one frame (and one killed on the way is settled at the next start,
// `schema::settleStoppedReplacement`), `schema::runWithClosedDatabase`
// (`schema/maintenance_commands.h`): refused while a child window is open, busy, the session
// database closed around the work, reopened on its result, the old file put back when the new one
// does not open; the context comes from the core's `schema::MaintenanceHost`. Its `checkpoint`
// (empty in the program) is called at the named steps of the work ("compacted", "renaming", ...),
// where tests make a step fail. The total backup's and restore's copies run under the backup
// dialog's `forms::LongWorkHost`, its status line (`lblStatus`) naming the step or the piece
// written, checked or read while the other commands are greyed; a copy the user stopped says in
// one line that no new backup was made (`backup::kBackupStopped`) or that the club file is
// unchanged (`backup::kRestoreStopped`). Their files go through `backup::Medium`, which tests
// replace with `test::FakeDrive` (`tests/support/`). A backup's failure message gives its reason
// on a second line (`backup/failure.h`). The week restore merges into the open file, outside this
// frame, but is refused as the total restore is while a child window is open
// (`backup::restoreRefused`, the dialog asking the host's `childWindowOpen`): the windows would
// store their old rows over the week put back.

#include "schema/club_file_swap.h"

#include <QString>

#include <functional>

namespace pv::schema {

inline const QString kRepairRefused = QString::fromUtf8("Luk alle vinduer før reparation af databasen.");
inline const QString kRebuildRefused = QString::fromUtf8("Luk alle vinduer før opgradering af databasen.");
inline const QString kRepairFailed = QString::fromUtf8("Fejl ved reparation af database.");
inline const QString kRebuildFailed = QString::fromUtf8("Fejl ved opgradering af database.");
// The session's club file did not open again after a command closed it; the error's text follows.
inline const QString kReopenFailed =
    QString::fromUtf8("Databasen kunne ikke åbnes igen, og programmet har nu ingen åben database. "
                      "Afslut programmet, og start det igen.");

// What the menu commands "&Reparer" and "&Opgrader" need of the session and the main window.
struct MaintenanceContext {
    QString programFolder;          // AppPath
    QString dbPassword;             // DbPassword
    bool childWindowOpen = false;   // the main window has an active child window
    std::function<void()> closeDatabase;    // closes the shared recordsets and Db
    // ReopenDatabase: opens data.mdb shared with DbPassword, runs the schema upgrade with its
    // logon check and reopens the shared recordsets; throws when the file does not open.
    std::function<void()> reopenDatabase;
    // Sets DbPassword for the reopen (the total restore opens a file with or without it).
    std::function<void(const QString&)> setDbPassword;
    // Called at the named points of the work that replaces the club file; empty in the program.
    Checkpoint checkpoint;
};

// What the maintenance commands need of the session and the main window when chosen (the
// database password changes with the password change); the core's install provides it, and
// runs "&Reparer" and "&Opgrader" through it.
struct MaintenanceHost {
    std::function<MaintenanceContext()> context;
};

// The frame of every command that replaces the club database: refused with `refusal` while a
// child window is open; otherwise busy, the session database closed around `work`, reopened on
// its result. When that does not open, the old file is put back (after `beforePutBack`) and
// reopened, and `failure` is shown with, after an empty line, why the new file did not open. Refused too, after the file is reopened, while another
// program has the file open. Whenever the session's file does not open again, the program ends
// with `endProgramText` when it is given, else kReopenFailed and the error's text are shown. `work` shows its own messages and returns the
// replacement it made, with `keepOld` set when the old file is to stay in the folder. True when
// the session database opened on the work's result.
struct FrameOptions {
    QString endProgramText;
    std::function<void()> beforePutBack;
};
bool runWithClosedDatabase(const MaintenanceContext& c, const QString& refusal, const QString& failure,
                           const std::function<ClubFileReplacement(bool& keepOld)>& work,
                           const FrameOptions& options = {});

// "&Reparer": refuses while a child window is open; otherwise closes the session database,
// repairs and compacts data.mdb, reopens it through the context and shows the outcome through
// the interaction service. The old file stays in place until the repaired one has been reopened;
// when that fails the old one is put back and reopened.
void runRepairCommand(const MaintenanceContext& context);

// "&Opgrader": as the repair, with the rebuild from the template TOM.MDB. "Opgradering færdig."
// closes a complete rebuild; values the new file did not take are listed there and the old file
// is then kept as data_gammel.mdb.
void runRebuildCommand(const MaintenanceContext& context);

} // namespace pv::schema
