#pragma once

#include <QString>

namespace pv::kinds {

// The kinds of the windows that subsystems reach in one another (shell/windows.h). Each subsystem
// installs the windows of its own kinds; until it does, core's stand-ins do.

// Lofts
inline const QString SlagList = QStringLiteral("SlagList");
inline const QString SlagDialog = QStringLiteral("SlagDialog");
inline const QString Stationer = QStringLiteral("Stationer");
// Races; a request with isNew opens the new-race dialog "NyKapfl".
inline const QString KapflyvningerList = QStringLiteral("KapflyvningerList");
inline const QString KapflyvningerDialog = QStringLiteral("KapflyvningerDialog");
// Championships and stakes
inline const QString MesterskaberList = QStringLiteral("MesterskaberList");
inline const QString MesterskaberDialog = QStringLiteral("MesterskaberDialog");
inline const QString Indskud = QStringLiteral("Indskud");

} // namespace pv::kinds

namespace pv::commands {

// Commands run by name (shell::Registry::runCommand). The menu entries' commands are named by
// their entries ("ImporterResultater", "mnuGemBackup", ...).
inline const QString DoCommand = QStringLiteral("DoCommand"); // the dispatcher, on the session's Kommando

} // namespace pv::commands
