#pragma once

#include <QString>

#include <exception>

namespace pv::backup {

// A backup's failure message with its reason on a second line, as the program's other failures
// say why: "Fejl ved lagring af backup." and the missing folder, the full disk, the engine's text.
QString failureText(const QString& failed, const QString& reason);
// The reason an error gives: a run-time or database error's own text, else what it says.
QString reasonOf(const std::exception& e);
// The reason a folder that does not exist gives: "Drevet er ikke klar." for a drive ("A:\"),
// else "Mappen <folder> findes ikke." with the folder as settings::shownPath gives it.
QString missingFolderText(const QString& folderText);
// The reason a folder text that names a file gives: it is no folder, and a folder is to be chosen.
QString notAFolderText(const QString& folderText);
// The reason a folder the program may not write in gives, with the system's own reason.
QString unwritableFolderText(const QString& folderText, const QString& why);
// Why the folder of `folderText` (a local `folder`) cannot take a new file: missing, a file, or
// not writable; empty when it can.
QString folderRefusal(const QString& folderText, const QString& folder);

} // namespace pv::backup
