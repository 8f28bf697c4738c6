#pragma once

#include "platform/value/variant.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace pv::fedimport {

// The fixed-width rules shared by the federation's and the section's files: positions are
// 1-based in a line without its line end, and a field beyond the end of a short line is what is
// left of it, possibly empty.
QStringView field(QStringView line, int from, int to);

// The text without the blanks (spaces only) at its ends.
QStringView trimBlanks(QStringView text);

// True when the field is all blanks (and not empty).
bool isBlank(QStringView text);

// The number a field spells: digits, with blanks around them allowed. Nothing for anything else,
// an empty or all-blank field included.
std::optional<qint64> spelledNumber(QStringView text);

// A line of an imported file that cannot be stored. `where` names the line and section in the
// system's words ("Linje 17, [AFSTANDE]"), `what` the fault ("feltet Afstand (pos. 6-12) er ikke
// et tal.").
class MalformedLine : public std::runtime_error {
public:
    MalformedLine(QString where, QString what)
        : std::runtime_error(what.toStdString()), where_(std::move(where)), what_(std::move(what)) {}
    const QString& where() const { return where_; }
    const QString& fault() const { return what_; }
    // "Linje 17, [AFSTANDE]: feltet ..." as the closing line of the import's error message.
    QString description() const { return where_ + QStringLiteral(": ") + what_; }

private:
    QString where_;
    QString what_;
};

// Reads the fields of one record line and raises MalformedLine naming the field that fails.
class RecordReader {
public:
    RecordReader(QStringView line, QString where) : line_(line), where_(std::move(where)) {}

    int length() const { return int(line_.size()); }
    QStringView text(int from, int to) const { return field(line_, from, to); }
    // The number the field spells, or MalformedLine naming `name`.
    qint64 number(int from, int to, const QString& name) const;
    // As number(), divided by 1000 (quantities that travel scaled).
    double scaled(int from, int to, const QString& name) const;
    // Null for a field of blanks, else its number.
    Variant numberOrNullIfBlank(int from, int to, const QString& name) const;
    [[noreturn]] void fail(const QString& fault) const;
    const QString& where() const { return where_; }

private:
    QStringView line_;
    QString where_;
};

// A whole number as the value stored in a numeric column.
Variant numberVariant(qint64 n);

// "pos. 6-12" or "pos. 25".
QString positions(int from, int to);

} // namespace pv::fedimport
