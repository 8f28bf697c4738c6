#pragma once

#include <QString>

namespace pv::ini {

// Settings files in the Windows INI format, read and written one key at a time with the Windows
// profile-string rules:
// - the file is text in Windows-1252 (a file an editor saved as UTF-8 is read and kept as UTF-8);
//   its name is found in its folder without regard to case;
// - section and key names are matched without regard to case, the first match counting;
// - spaces and tabs around names and values are ignored, a value in matching single or double
//   quotes loses the quotes, lines starting with ';' are comments;
// - a missing file, section or key gives the default (trailing spaces removed), a key present with
//   an empty value gives the empty text;
// - a value is read through a buffer of `bufferSize` characters: at most bufferSize - 1 of them
//   come back.
// A write replaces the key's value in place, or adds the key at the end of its section, or the
// section at the end of the file; it deletes nothing and keeps every other line as it was.
//
// Callers go through the named accessors in core/settings.h, which hold each key's section,
// buffer and default.

QString getString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue, int bufferSize);

// A whole number read as GetPrivateProfileInt does: a missing or empty value gives the default;
// otherwise the leading sign and digits of the value count, and a value without digits is 0.
int getInt(const QString& file, const QString& section, const QString& key, int defaultValue);

// Stores `value` (line breaks in it become spaces, so the file keeps its shape). Returns false
// when the file could not be written; the program's callers go on without it: a setting not kept
// only means its default at the next start.
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);

// The path at which `file` exists in any letter case, or `file` itself when it does not exist.
QString locate(const QString& file);

} // namespace pv::ini
