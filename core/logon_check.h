#pragma once

#include "core/session.h"

#include <QString>

#include <functional>

namespace pv {

// ---- Logon check --------------------------------------------------------------------------
// The last step of every schema upgrade run: when the club record holds a user password that
// this session has not accepted yet, the logon dialog asks for it.

enum class LogonOutcome {
    NoPassword,      // no row, no field, Null or an empty stored value: nothing asked
    AlreadyAccepted, // the stored password is the one accepted in this session
    Accepted,        // the dialog was answered with the password or the master value
    Refused,         // the dialog was cancelled: the program must end ("Programmet afsluttes.")
};

// `showLogon` shows the logon dialog modally and returns LogonOK. Errors reading Generelt raise
// RuntimeError (the upgrade's error handler takes them). On acceptance of a clear-text password
// from an older database, the record gets its hash instead.
LogonOutcome runLogonCheck(Session& s, const std::function<bool()>& showLogon);

// The logon dialog's test of an entry: the accepted stored password or the master value.
bool logonEntryAccepted(const Session& s, const QString& typed);

// ---- Password change ----------------------------------------------------------------------

enum class PasswordChange {
    WrongOld,    // "Gammelt password er ikke korrekt angivet."
    NotRepeated, // "Nyt password er ikke gentaget korrekt."
    Failed,      // a failure was reported through showError; nothing stored
    Done,        // the club record and the session hold the new password
};

inline const QString kWrongOldPassword = QString::fromUtf8("Gammelt password er ikke korrekt angivet.");
inline const QString kNotRepeated = QString::fromUtf8("Nyt password er ikke gentaget korrekt.");

// Sets, changes or removes (empty new password) the user password. The file gets the built-in
// password exactly when a user password is set; when that changes the file is closed, reopened
// exclusively to change it, and reopened for the session with `reopen` (ReopenDatabase).
// Failures of the file steps are shown through `showError` with the error's own text.
PasswordChange changePassword(Session& s, const QString& oldPassword, const QString& newPassword,
                              const QString& repeated, const std::function<void(Session&)>& reopen,
                              const std::function<void(const QString&)>& showError);

} // namespace pv
