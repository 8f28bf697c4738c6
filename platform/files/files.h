#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace pv::files {

// File names as the program writes them ("TOM.MDB", "Reports\kapres.rpt") name files on a system
// that ignores letter case, so "TOM.MDB", "tom.mdb" and "Tom.mdb" are one file. These functions
// find such a name in a folder.

// The path of `name` inside `folder`. `name` may hold several parts separated by "\" or "/"; each
// part is matched without regard to case against what exists. Parts that do not exist keep the
// spelling given, so the result is also the path at which to create a new file. An exact match
// wins over a match that differs in case.
QString resolve(const QString& folder, const QString& name);

// True when `name` exists in `folder` in any letter case.
bool exists(const QString& folder, const QString& name);

// A path the program holds in Windows form ("A:\", "a:\BACKUP", "sub\file.txt") as a path on this
// system: the diskette drives "A:" and "B:" become the diskette folder, "\" separators become "/".
// Another drive letter has no meaning here and is dropped, leaving a path from the root.
QString nativePath(const QString& windowsPath, const QString& diskFolder);

// The diskette drive's stand-in when no folder is configured: "Diskette A" in the program folder,
// made when missing. The program owns it, so emptying it as a diskette deletes no one's files.
QString defaultDiskFolder();

// The Danish text of "drive not ready", raised as runtime error 71 when the diskette folder (or a
// folder standing for a drive) is missing.
inline constexpr int DiskNotReady = 71;
QString diskNotReadyText();

// Throws pv::RuntimeError(DiskNotReady) when `folder` is not an existing folder.
void requireDriveReady(const QString& folder);

// Copies the file `from` to `to`, which must not exist yet. A copy that fails raises
// pv::RuntimeError: DiskFull with diskFullText(to) when the disk of `to` has less room than the
// file, else 75 "Filen '<name of from>' kunne ikke kopieres: <the file error's text>".
void copyFile(const QString& from, const QString& to);

// The user's documents folder, without a trailing separator.
QString documentsFolder();

// Starts `program` detached, with `arguments` passed one by one (never one command line), in the
// program folder as working directory. A program without a folder part is looked for in the
// program folder, without regard to case. Returns the process id, or nothing with `error` set.
std::optional<std::int64_t> startProgram(const QString& program, const QStringList& arguments,
                                         QString* error = nullptr);

} // namespace pv::files
