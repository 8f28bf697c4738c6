#pragma once

#include <QString>

namespace pv::settings {

// The catalogue of the two settings files in the program folder. Every key is read and written
// only here, with its section, buffer size and default, so no caller repeats them.
//
// CONFIG.INI holds the installation's settings; the program never writes it.
// QVN.INI remembers the dialogs' choices between runs; a missing file reads as all defaults and
// the first write creates it. Writes that fail are lost without a message, as callers expect.

QString configIniPath();
QString qvnIniPath();

// ---- CONFIG.INI -------------------------------------------------------------------------------

// [Generelt] Land: the club's country, "DK", "SE" or "NO" (compared exactly by callers).
QString land();
// [Generelt] Log Anlæg: the timing imports write their logs unless the value is empty, "NEJ" or
// "NO" (in any case) or "-".
bool logAnlaeg();

// [Qvn] The federation's fixed addresses. Until the federation supplies them, the defaults are
// placeholders under the reserved ".invalid" domain.
QString secretariatUrl();   // SekretariatURL: base address of the secretariat service
QString memberProgramUrl(); // MedlemsprogramURL: base address of the web member program

// The federation's mail address for each of its exports ([Qvn] AdrRegnskab ... AdrDM).
enum class QvnExport { Regnskab, Resultat, Duebestand, Ringserier, DM };
QString qvnMailAddress(QvnExport which);

// [Database] Kodeord: the database file password and logon master value.
QString databasePassword();

// [Porte] COM1 to COM9 (serial devices) are read by the serial layer itself,
// serialDevicePath() in platform/serial/port_names.h, since the reader program shares them.

// [Mail] The mail submission command (sendmail stand-in) and the SMTP server for the Outlook
// stand-in. The SMTP password is never stored.
QString mailCommand(); // Kommando
QString smtpHost();    // SmtpServer
int smtpPort();        // SmtpPort
QString smtpUser();    // SmtpBruger
QString mailSender();  // Afsender: the sender of the mails; default SmtpBruger

// [Diskette] Folder: the folder that stands for the diskette drive "A:\". Its default is "Diskette A"
// in the program folder, made when missing.
QString diskFolder();
// Why `folder` must not be emptied as a diskette (the home folder, the program folder, a folder
// holding the club database), as the message to show; empty when it may be emptied.
QString diskEmptyingRefusal(const QString& folder);
// [Diskette] FolderB: the folder that stands for the diskette drive "B:\"; unset, "B:\" is a
// drive that is not ready.
QString diskFolderB();
// A folder text as the dialogs keep it ("A:\", "A:\BACKUP") as a path on this system, with the
// diskette drives mapped to diskFolder() and diskFolderB().
QString localPath(const QString& windowsPath);
// A file or folder the user named in the program's form (a folder text ending in "\", a diskette
// drive "A:\", a file below one) as the messages show it: the path on this system, its parts
// joined by the system's one separator, as the program's other messages name files. Only for
// showing: the names stored, compared and written keep their form.
QString shownPath(const QString& pathText);

// [Programmer] The outside programs the timing import starts: the Tipes reader and the older
// Kelvor transfer program. A bare name is looked for in the program folder.
QString tipesProgram();          // Tipes, default "TIPESDK.EXE"
QString kelvorTransferProgram(); // KelvorOverfoersel, default "PNKLOADR.EXE"
// TipesMappe: the folder the Tipes reader and the import exchange their files in; default (and
// when empty) "TIPES" in the program folder.
QString tipesFolder();

// ---- QVN.INI ----------------------------------------------------------------------------------

// [Import] (the timing import and the import dialog)
QString importSystem(); // System: "Unikon", "Tipes", "Kelvor" or empty
void setImportSystem(const QString& value);
QString importPort(); // Port: "COM1" to "COM6" or empty (compared exactly by the caller)
void setImportPort(const QString& value);
bool kelvorRemoteStrike(); // KelvorRemoteStrike: exactly "True"; only ever set outside the program
QString kelvorRemoteStrikeFileLocation();
void setKelvorRemoteStrikeFileLocation(const QString& value);
QString importFilePath(); // FilePath
void setImportFilePath(const QString& value);
void setImportSource(const QString& value); // Source: "Diskette", "URL", "Path" or empty; never read
QString sektionUrl();                       // SektionURL
void setSektionUrl(const QString& value);
void setQvnUrl(const QString& value);    // QVNURL; never read
void setMedlemUrl(const QString& value); // MedlemURL; never read

// [Eksport] (the export dialog and the export to other programs)
QString eksportMedie(); // Medie: "Disk", "Fil", "Email", "EmailOutlook"
void setEksportMedie(const QString& value);
QString eksportFilPlacering(); // FilPlacering
void setEksportFilPlacering(const QString& value);
QString sektionAdr(); // SektionAdr
void setSektionAdr(const QString& value);
void setQvnAdr(QvnExport which, const QString& value); // QVNAdrRegnskab ... QVNAdrDM; never read
QString medlFileExpPos(); // MedlFileExpPos, default "A:\"
void setMedlFileExpPos(const QString& value);

// [Rapport] (the print box)
QString rapportDestination(); // Destination: "Skærm" or "Printer"
void setRapportDestination(const QString& value);
QString rapportKopier(); // Kopier: copies in digits
void setRapportKopier(const QString& value);

// [Backup] BackupFolder, default "A:\"
QString backupFolder();
void setBackupFolder(const QString& value);

// [Kapflyvninger] Vis tællere: "True" shows the race list's counters; written "True" or "False".
bool visTaellere();
void setVisTaellere(bool on);

} // namespace pv::settings
