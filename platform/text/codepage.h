#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pv::text {

// Windows-1252 (the "ANSI" code page of the files and settings) and code page 850 (the "OEM" code
// page that some export records are converted to). Bytes 0x00-0x7F are ASCII in both.
//
// Decoding never fails: every byte has a character (the five bytes Windows-1252 leaves undefined
// decode to the C1 control of the same value, as Windows does), so every byte string round-trips.
// Encoding writes '?' for a character the code page cannot hold.

QString fromAnsi(const QByteArray& bytes);
QByteArray toAnsi(const QString& text);

QString fromOem(const QByteArray& bytes);
QByteArray toOem(const QString& text);

// ANSI bytes to OEM bytes, one byte for one byte (the Windows CharToOem conversion).
QByteArray ansiToOem(const QByteArray& ansi);
QByteArray oemToAnsi(const QByteArray& oem);

// The character of one byte, and the byte of one character (false when it has none).
char16_t ansiChar(unsigned char byte);
char16_t oemChar(unsigned char byte);
bool ansiByte(char16_t ch, unsigned char* byte);
bool oemByte(char16_t ch, unsigned char* byte);

// Splits file bytes into lines. A line ends at CR LF, and also at a lone CR or a lone LF, so files
// edited on other systems still read line by line; the line ends are not part of the lines. A
// final line end does not start another (empty) line.
QList<QByteArray> splitLines(const QByteArray& bytes);

// Joins lines with CR LF after each line, the line end of the files the program writes.
QByteArray joinCrLf(const QList<QByteArray>& lines);

} // namespace pv::text
