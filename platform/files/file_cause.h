#pragma once

#include <QString>

class QFileDevice;

namespace pv::files {

// Why a file or folder could not be used, in the terms a user can act on.
enum class FileCause { None, WriteProtected, Full, Missing, NoPermission, InUse, Other };

// The cause of a failed system call from its errno. `path` is the file or folder the call touched
// (or would have made): a refusal (EACCES, EPERM) on a file system mounted read-only is write
// protection, not a want of permission.
FileCause causeOf(int systemError, const QString& path = {});

// The cause in Danish, in small letters and without a full stop, to follow a colon:
// "disken eller mappen er skrivebeskyttet", "disken er fuld", "filen eller mappen findes ikke",
// "programmet har ikke tilladelse til at bruge filen eller mappen", "filen er i brug af et andet
// program". Other errors keep the system's own text (qt_error_string), which Qt's Danish texts
// turn into Danish where they have it.
QString causeText(int systemError, const QString& path = {});

// The errno a write of `path` meets now, as the system tells it without writing: its folder
// missing (ENOENT), the file or its folder not writable (EROFS on a write-protected disk, EACCES);
// 0 when nothing is seen in the way. A failed call's own errno may be of a later try (SQLite tries a
// file it could not make read-write read-only next, and that finds no file): this says what stood
// in the write's way.
int writeRefusalOf(const QString& path);

// The same for a file that failed (QFile, QSaveFile): Qt words a failed open, read or write with
// the system's text for its errno, and that errno is known again by its text. A text that no
// errno gives (Qt's own) is returned as it is.
QString causeText(const QFileDevice& file);

} // namespace pv::files
