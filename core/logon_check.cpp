/*
 * Asks for the user password stored in `Generelt` when the session has not yet taken it, and
 * changes that password. Two passwords are in play: the user's, in the club record and
 * Session::AppPassword, and the one that opens the database file, in Session::DbPassword.
 * runLogonCheck puts the stored value into the session before it shows the dialog, because
 * logonEntryAccepted compares the entry with it. changePassword settles the file's password first
 * and then writes the club record through the reopened session database.
 */
#include "core/logon_check.h"

#include "core/app_password.h"
#include "core/settings.h"
#include "platform/value/errors.h"
#include "platform/value/value_functions.h"

namespace pv {

namespace {

// The stored user password: nothing for no row, no field or Null.
std::optional<QString> storedPassword(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Snapshot);
    if (rs.eof())
        return std::nullopt;
    Variant value;
    try {
        value = rs.value(QStringLiteral("appPassword"));
    } catch (const RuntimeError&) {
        // A club file without the field has no password set.
        return std::nullopt;
    }
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    return CStr(value);
}

// Writes the club record's password (Null when empty) into its first row, adding the row when
// the table has none.
void storePassword(dao::Database& db, const QString& stored)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Table);
    if (rs.eof())
        rs.addNew();
    else
        rs.edit();
    rs.setValue(QStringLiteral("appPassword"), stored.isEmpty() ? Variant::null() : Variant(stored));
    rs.update();
    rs.close();
}

dao::Workspace& workspaceOf(Session& s)
{
    return s.Ws ? *s.Ws : dao::Workspace::defaultWorkspace();
}

QString connectFor(const QString& password)
{
    return password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password;
}

} // namespace

bool logonEntryAccepted(const Session& s, const QString& typed)
{
    return typed == settings::databasePassword() || appPasswordMatches(s.AppPassword, typed);
}

LogonOutcome runLogonCheck(Session& s, const std::function<bool()>& showLogon)
{
    const std::optional<QString> stored = storedPassword(s.Db);
    if (!stored) {
        s.AppPassword.clear();
        return LogonOutcome::NoPassword;
    }
    // Repeated checks end here while the record is unchanged; a password that now differs is asked
    // for again.
    if (*stored == s.AppPassword)
        return stored->isEmpty() ? LogonOutcome::NoPassword : LogonOutcome::AlreadyAccepted;
    s.AppPassword = *stored;
    // Reset so that an earlier logon does not count: the dialog's result and LogonOK must both be
    // true afterwards.
    s.LogonOK = false;
    if (!showLogon() || !s.LogonOK)
        return LogonOutcome::Refused;
    // The hash is made from the stored text, not from the entry, which may have been the master
    // value. The session takes the hash too, so the next check finds the two equal.
    if (!isHashedAppPassword(*stored)) {
        // A clear-text password of an older database is accepted this once.
        const QString hashed = hashAppPassword(*stored);
        storePassword(s.Db, hashed);
        s.AppPassword = hashed;
    }
    return LogonOutcome::Accepted;
}

PasswordChange changePassword(Session& s, const QString& oldPassword, const QString& newPassword,
                              const QString& repeated, const std::function<void(Session&)>& reopen,
                              const std::function<void(const QString&)>& showError)
{
    const QString master = settings::databasePassword();
    if (oldPassword != master && !appPasswordMatches(s.AppPassword, oldPassword))
        return PasswordChange::WrongOld;
    if (newPassword != repeated)
        return PasswordChange::NotRepeated;

    // Going from one user password to another leaves the file alone, since DbPassword already
    // equals the master value.
    const bool fileMustChange = newPassword.isEmpty() ? !s.DbPassword.isEmpty() : s.DbPassword != master;
    if (fileMustChange) {
        bool failed = false;
        closeSessionDatabase(s);
        try {
            dao::Database db = workspaceOf(s).openDatabase(s.dataMdbPath(), true, false, connectFor(s.DbPassword));
            try {
                const QString target = newPassword.isEmpty() ? QString() : master;
                db.newPassword(s.DbPassword, target);
                // Set only once newPassword has returned, so after a failure DbPassword is still
                // the file's old password when `reopen` runs.
                s.DbPassword = target;
            } catch (const RuntimeError& e) {
                failed = true;
                showError(e.text());
            }
            db.close();
        } catch (const RuntimeError& e) {
            failed = true;
            showError(e.text());
        }
        // Runs after a failed change too, so that the session gets its database back before the
        // failure is returned.
        try {
            reopen(s);
        } catch (const RuntimeError& e) {
            showError(e.text());
            return PasswordChange::Failed;
        }
        if (failed)
            return PasswordChange::Failed;
    }

    const QString stored = newPassword.isEmpty() ? QString() : hashAppPassword(newPassword);
    try {
        storePassword(s.Db, stored);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return PasswordChange::Failed;
    }
    s.AppPassword = stored;
    return PasswordChange::Done;
}

} // namespace pv
