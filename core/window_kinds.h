#pragma once

#include <QString>
#include <QStringList>

namespace pv::kinds {

// The kinds of the windows that subsystems reach in one another (shell/windows.h). Each subsystem
// installs the windows of its own kinds.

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

// Every kind, by its contract: the program installs an opener for each.
inline const QStringList listWindows{SlagList, Stationer, KapflyvningerList, MesterskaberList, Indskud};
inline const QStringList recordWindows{SlagDialog, KapflyvningerDialog, MesterskaberDialog};

} // namespace pv::kinds

namespace pv::commands {

// Commands run by name (shell::Registry::runCommand).
inline const QString DoCommand = QStringLiteral("DoCommand"); // the dispatcher, on the session's Kommando

// The dispatcher's commands: what the main window's "Vis" entries and the list windows' buttons
// put in the session's Kommando before they run DoCommand. Any other text is a fault of the
// program's make-up, and the dispatcher raises it.
namespace dispatch {
inline const QString StartApplication = QStringLiteral("Start_Application");
inline const QString ShowDialog = QStringLiteral("ShowDialog"); // the active list's record
inline const QString NewDialog = QStringLiteral("NewDialog");   // a new record of the active list's kind
inline const QString Delete = QStringLiteral("Delete");         // the active list's record
inline const QString ApplEnd = QStringLiteral("ApplEnd");

// Shows the list window of a kind of kinds::listWindows (an open one comes forward): the command
// is "Show_" and the kind it shows, but the race list's is "Show_KapflyvningList".
inline QString showList(const QString& listKind)
{
    if (listKind == kinds::KapflyvningerList)
        return QStringLiteral("Show_KapflyvningList");
    return QStringLiteral("Show_") + listKind;
}
} // namespace dispatch

// The main window's entries that run an installed command, named as the entries are; an entry
// whose command is missing stays disabled.
inline const QString Udskriv = QStringLiteral("Udskriv");
inline const QString ImporterResultater = QStringLiteral("ImporterResultater");
inline const QString Importer = QStringLiteral("Importer");
inline const QString Eksporter = QStringLiteral("Eksporter");
inline const QString mnuEksporterSlagadm = QStringLiteral("mnuEksporterSlagadm");
inline const QString mnuMedlWeb = QStringLiteral("mnuMedlWeb");
inline const QString mnuGemBackup = QStringLiteral("mnuGemBackup");
inline const QString mnuLaesBackup = QStringLiteral("mnuLæsBackup");
inline const QString mnuReparer = QStringLiteral("mnuReparer");
inline const QString mnuOpgrader = QStringLiteral("mnuOpgrader");
inline const QString mnuRinge = QStringLiteral("mnuRinge");

// All of them, in menu order.
inline const QStringList menuCommands{Udskriv,      ImporterResultater, Importer,   Eksporter,
                                      mnuEksporterSlagadm, mnuMedlWeb, mnuGemBackup, mnuLaesBackup,
                                      mnuReparer,   mnuOpgrader,        mnuRinge};

} // namespace pv::commands
