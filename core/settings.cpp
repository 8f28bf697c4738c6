/*
 * Reads and writes the program's settings in two INI files in the program folder. A setting is a
 * Key constant with its file, section, name, size and default; the short functions further down
 * pass it to read() or write(), which build the path and call the ini layer. No value is kept
 * here, so a getter asks the ini layer again at each call. CONFIG.INI is only read by this code,
 * while the setters write to QVN.INI. The path functions build on the disk folders named in
 * CONFIG.INI.
 */
#include "core/settings.h"

#include "platform/files/files.h"
#include "platform/ini/ini.h"
#include "platform/system/program.h"

#include <QDir>
#include <QFileInfo>

namespace pv::settings {

namespace {

// pathOf() treats everything but Config as QVN.INI, so a third file needs a branch there as well.
enum class File { Config, Qvn };

// One key of the catalogue. Names and defaults are UTF-8 ("Log Anlæg").
struct Key {
    File file;
    const char* section;
    const char* name;
    // The size handed to ini::getString() on reading; write() uses neither it nor the default.
    int buffer;
    // nullptr where the reading function supplies the default itself through the two-argument
    // read().
    const char* defaultValue;
};

constexpr int kPathBuffer = 255;

// CONFIG.INI
constexpr Key kLand{File::Config, "Generelt", "Land", 100, "DK"};
constexpr Key kLogAnlaeg{File::Config, "Generelt", "Log Anlæg", 100, ""};
constexpr Key kSecretariatUrl{File::Config, "Qvn", "SekretariatURL", kPathBuffer, "https://sekretariat.qvn.invalid"};
constexpr Key kMemberProgramUrl{File::Config, "Qvn", "MedlemsprogramURL", kPathBuffer,
                                "https://medlemsprogram.qvn.invalid"};
// Indexed by the number of the QvnExport value, so the order must follow that enum; kQvnAdr below
// keeps the same order.
constexpr Key kQvnMail[] = {
    {File::Config, "Qvn", "AdrRegnskab", kPathBuffer, "regnskab@qvn.invalid"},
    {File::Config, "Qvn", "AdrResultat", kPathBuffer, "resultat@qvn.invalid"},
    {File::Config, "Qvn", "AdrDuebestand", kPathBuffer, "duebestand@qvn.invalid"},
    {File::Config, "Qvn", "AdrRingserier", kPathBuffer, "ringserier@qvn.invalid"},
    {File::Config, "Qvn", "AdrDM", kPathBuffer, "dm@qvn.invalid"},
};
constexpr Key kDatabasePassword{File::Config, "Database", "Kodeord", 100, "qorvandel"};
constexpr Key kMailCommand{File::Config, "Mail", "Kommando", kPathBuffer, "/usr/sbin/sendmail"};
constexpr Key kSmtpHost{File::Config, "Mail", "SmtpServer", kPathBuffer, ""};
constexpr Key kSmtpPort{File::Config, "Mail", "SmtpPort", 10, "587"};
constexpr Key kSmtpUser{File::Config, "Mail", "SmtpBruger", kPathBuffer, ""};
constexpr Key kMailSender{File::Config, "Mail", "Afsender", kPathBuffer, ""};
constexpr Key kDiskFolder{File::Config, "Diskette", "Folder", kPathBuffer, nullptr}; // default computed
// No default: an empty value means that drive B has no folder, a case localPath() handles.
constexpr Key kDiskFolderB{File::Config, "Diskette", "FolderB", kPathBuffer, nullptr};
constexpr Key kTipesProgram{File::Config, "Programmer", "Tipes", kPathBuffer, "TIPESDK.EXE"};
constexpr Key kKelvorTransferProgram{File::Config, "Programmer", "KelvorOverfoersel", kPathBuffer, "PNKLOADR.EXE"};
constexpr Key kTipesFolder{File::Config, "Programmer", "TipesMappe", kPathBuffer, nullptr}; // default computed

// QVN.INI
constexpr Key kImportSystem{File::Qvn, "Import", "System", 10, ""};
constexpr Key kImportPort{File::Qvn, "Import", "Port", 10, ""};
constexpr Key kKelvorRemoteStrike{File::Qvn, "Import", "KelvorRemoteStrike", 10, ""};
constexpr Key kKelvorRemoteStrikeFileLocation{File::Qvn, "Import", "KelvorRemoteStrikeFileLocation", kPathBuffer, ""};
constexpr Key kImportFilePath{File::Qvn, "Import", "FilePath", kPathBuffer, ""};
// Size 0 goes with the keys that are written but not read here: Source, QVNURL, MedlemURL and the
// QVNAdr keys.
constexpr Key kImportSource{File::Qvn, "Import", "Source", 0, ""};
constexpr Key kSektionUrl{File::Qvn, "Import", "SektionURL", kPathBuffer, ""};
constexpr Key kQvnUrl{File::Qvn, "Import", "QVNURL", 0, ""};
constexpr Key kMedlemUrl{File::Qvn, "Import", "MedlemURL", 0, ""};
constexpr Key kEksportMedie{File::Qvn, "Eksport", "Medie", 20, ""};
constexpr Key kEksportFilPlacering{File::Qvn, "Eksport", "FilPlacering", kPathBuffer, ""};
constexpr Key kSektionAdr{File::Qvn, "Eksport", "SektionAdr", kPathBuffer, ""};
constexpr Key kQvnAdr[] = {
    {File::Qvn, "Eksport", "QVNAdrRegnskab", 0, ""},   {File::Qvn, "Eksport", "QVNAdrResultat", 0, ""},
    {File::Qvn, "Eksport", "QVNAdrDuebestand", 0, ""}, {File::Qvn, "Eksport", "QVNAdrRingserier", 0, ""},
    {File::Qvn, "Eksport", "QVNAdrDM", 0, ""},
};
// A Windows drive path, returned as it is stored; localPath() turns such a path into one on this
// machine.
constexpr Key kMedlFileExpPos{File::Qvn, "Eksport", "MedlFileExpPos", kPathBuffer, "A:\\"};
constexpr Key kRapportDestination{File::Qvn, "Rapport", "Destination", 10, ""};
constexpr Key kRapportKopier{File::Qvn, "Rapport", "Kopier", 10, ""};
constexpr Key kBackupFolder{File::Qvn, "Backup", "BackupFolder", kPathBuffer, "A:\\"};
constexpr Key kVisTaellere{File::Qvn, "Kapflyvninger", "Vis tællere", 10, ""};

QString pathOf(File file)
{
    return QDir(Program::appPath()).filePath(file == File::Config ? QStringLiteral("CONFIG.INI")
                                                                  : QStringLiteral("QVN.INI"));
}

QString read(const Key& key, const QString& defaultValue)
{
    // Section and key names go through fromUtf8() because some, such as "Log Anlæg", hold letters
    // outside ASCII.
    return ini::getString(pathOf(key.file), QString::fromUtf8(key.section), QString::fromUtf8(key.name),
                          defaultValue, key.buffer);
}

QString read(const Key& key)
{
    return read(key, QString::fromUtf8(key.defaultValue));
}

void write(const Key& key, const QString& value)
{
    ini::writeString(pathOf(key.file), QString::fromUtf8(key.section), QString::fromUtf8(key.name), value);
}

const Key& pick(const Key (&keys)[5], QvnExport which)
{
    // The index is not checked: `which` must have a value from 0 to 4.
    return keys[static_cast<int>(which)];
}

} // namespace

QString configIniPath() { return ini::locate(pathOf(File::Config)); }
QString qvnIniPath() { return ini::locate(pathOf(File::Qvn)); }

QString land() { return read(kLand); }

bool logAnlaeg()
{
    // Any other non-empty text means on, and upper or lower case does not matter: "Ja" and "1"
    // give true, "nej" and "-" false.
    const QString value = read(kLogAnlaeg).toUpper();
    return !value.isEmpty() && value != QLatin1String("NEJ") && value != QLatin1String("NO")
           && value != QLatin1String("-");
}

QString secretariatUrl() { return read(kSecretariatUrl); }
QString memberProgramUrl() { return read(kMemberProgramUrl); }
QString qvnMailAddress(QvnExport which) { return read(pick(kQvnMail, which)); }
QString databasePassword() { return read(kDatabasePassword); }

QString mailCommand() { return read(kMailCommand); }
QString smtpHost() { return read(kSmtpHost); }

int smtpPort()
{
    const int port = ini::getInt(pathOf(kSmtpPort.file), QString::fromUtf8(kSmtpPort.section),
                                 QString::fromUtf8(kSmtpPort.name), QByteArray(kSmtpPort.defaultValue).toInt());
    // A port outside 1 to 65535 falls back to the default: 0 and 70000 give 587, while 465 stays.
    return port > 0 && port < 65536 ? port : QByteArray(kSmtpPort.defaultValue).toInt();
}

QString smtpUser() { return read(kSmtpUser); }
// The SMTP user is the default sender and is looked up at each call, even when Afsender is set.
QString mailSender() { return read(kMailSender, smtpUser()); }

QString diskFolder()
{
    // Read with an empty default and tested afterwards, so a key that is present but empty also
    // gives the standard folder.
    const QString value = read(kDiskFolder, QString());
    return value.isEmpty() ? files::defaultDiskFolder() : value;
}

QString diskFolderB() { return read(kDiskFolderB, QString()); }

// An empty answer means no objection; otherwise it is the whole message for the user, naming the
// first reason that matches.
QString diskEmptyingRefusal(const QString& folder)
{
    // The canonical path resolves links and "..", so a link to the home folder is recognised as
    // the home folder. It is empty for a folder that does not exist, and then there is nothing to
    // refuse.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    const auto is = [&](const QString& other) { return QFileInfo(other).canonicalFilePath() == canonical; };
    QString what;
    if (is(QDir::homePath()))
        what = QStringLiteral("er hjemmemappen");
    else if (is(Program::appPath()))
        what = QStringLiteral("er programmets mappe");
    else if (files::exists(canonical, QStringLiteral("data.mdb")))
        what = QStringLiteral("indeholder klubbens database");
    if (what.isEmpty())
        return {};
    // One arg() call fills both places, so a "%2" in the folder name is not taken for a
    // placeholder.
    return QStringLiteral("Mappen %1 %2 og slettes ikke som en diskette.\r\n"
                          "Angiv en anden mappe som diskette under [Diskette] i CONFIG.INI.")
        .arg(QDir::toNativeSeparators(folder), what);
}

QString localPath(const QString& windowsPath)
{
    // Only a leading "B:" or "b:" selects folder B; "A:\x" and a path without a drive go with
    // diskFolder().
    const bool driveB = windowsPath.size() >= 2 && windowsPath.at(1) == QLatin1Char(':')
        && windowsPath.at(0).toUpper() == QLatin1Char('B');
    if (!driveB)
        return files::nativePath(windowsPath, diskFolder());
    const QString folderB = diskFolderB();
    // Without a folder, drive B is a drive that is not ready: a path below a file never exists.
    return files::nativePath(windowsPath, folderB.isEmpty() ? QStringLiteral("/dev/null/B") : folderB);
}

QString shownPath(const QString& pathText)
{
    QString path = localPath(pathText);
    // One trailing slash is dropped, so "/mnt/disk/" shows as "/mnt/disk"; the size test keeps the
    // root "/" from becoming empty.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QDir::toNativeSeparators(path);
}

QString tipesProgram() { return read(kTipesProgram); }
QString kelvorTransferProgram() { return read(kKelvorTransferProgram); }
QString tipesFolder()
{
    const QString folder = read(kTipesFolder, QString());
    if (folder.isEmpty())
        return QDir(Program::appPath()).filePath(QStringLiteral("TIPES"));
    // filePath() returns an absolute name unchanged: "/opt/tipes" stays, while "T2" becomes T2
    // below the program folder.
    return QDir(Program::appPath()).filePath(folder); // a relative folder lies in the program folder
}

QString importSystem() { return read(kImportSystem); }
void setImportSystem(const QString& value) { write(kImportSystem, value); }
QString importPort() { return read(kImportPort); }
void setImportPort(const QString& value) { write(kImportPort, value); }
// Only the exact text "True" counts; "true", "1" and a missing key give false.
bool kelvorRemoteStrike() { return read(kKelvorRemoteStrike) == QLatin1String("True"); }
QString kelvorRemoteStrikeFileLocation() { return read(kKelvorRemoteStrikeFileLocation); }
void setKelvorRemoteStrikeFileLocation(const QString& value) { write(kKelvorRemoteStrikeFileLocation, value); }
QString importFilePath() { return read(kImportFilePath); }
void setImportFilePath(const QString& value) { write(kImportFilePath, value); }
void setImportSource(const QString& value) { write(kImportSource, value); }
QString sektionUrl() { return read(kSektionUrl); }
void setSektionUrl(const QString& value) { write(kSektionUrl, value); }
void setQvnUrl(const QString& value) { write(kQvnUrl, value); }
void setMedlemUrl(const QString& value) { write(kMedlemUrl, value); }

QString eksportMedie() { return read(kEksportMedie); }
void setEksportMedie(const QString& value) { write(kEksportMedie, value); }
QString eksportFilPlacering() { return read(kEksportFilPlacering); }
void setEksportFilPlacering(const QString& value) { write(kEksportFilPlacering, value); }
QString sektionAdr() { return read(kSektionAdr); }
void setSektionAdr(const QString& value) { write(kSektionAdr, value); }
// Writes the QVNAdr keys of QVN.INI. qvnMailAddress() reads the Adr keys of CONFIG.INI, so a value
// set here does not change its answer.
void setQvnAdr(QvnExport which, const QString& value) { write(pick(kQvnAdr, which), value); }
QString medlFileExpPos() { return read(kMedlFileExpPos); }
void setMedlFileExpPos(const QString& value) { write(kMedlFileExpPos, value); }

QString rapportDestination() { return read(kRapportDestination); }
void setRapportDestination(const QString& value) { write(kRapportDestination, value); }
QString rapportKopier() { return read(kRapportKopier); }
void setRapportKopier(const QString& value) { write(kRapportKopier, value); }

QString backupFolder() { return read(kBackupFolder); }
void setBackupFolder(const QString& value) { write(kBackupFolder, value); }

bool visTaellere() { return read(kVisTaellere) == QLatin1String("True"); }
// The word for on must match the comparison in visTaellere(), which is case-sensitive.
void setVisTaellere(bool on) { write(kVisTaellere, on ? QStringLiteral("True") : QStringLiteral("False")); }

} // namespace pv::settings
