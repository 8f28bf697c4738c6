#pragma once

#include "federation_import/field_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <climits>

namespace pv::dao {
class Recordset;
}

namespace pv::fedimport {

// How one fixed-width field of a record becomes a column value.
enum class Rule {
    Number,             // the number the field spells
    Thousandths,        // the number the field spells, divided by 1000
    Text,               // the characters as they stand, trailing blanks included
    Flag,               // true for the digit 1, false for anything else (a missing position too)
    NumberUnlessBlank,  // three blanks leave the column as it is
    NullIfBlank,        // blanks empty the column (no limit), anything else is a number
    TextNullIfBlank,    // blanks store Null, anything else the characters as they stand
    TrimmedNullIfBlank, // blanks store Null, anything else the text without blanks at its ends
    ThousandthsOrZero,  // blanks store 0, anything else the number divided by 1000
};

// One row of a section's layout table: the column, its positions, how it is read, and the line
// length from which it is read at all.
struct FieldSpec {
    const char* column;
    int from;
    int to;
    Rule rule;
    int minLength = 0;
};

using Layout = QList<FieldSpec>;

// Sets the columns of the row being edited or added from the fields of `record`, as the layout
// says. Raises MalformedLine for a field that spells no number where one is stored. With `skipped`,
// a field that cannot be read or that the column will not take is left out instead and its
// description ("Linje 5, [SLAG]: feltet ...") added there; the other fields are still set.
void applyLayout(dao::Recordset& rs, const RecordReader& record, const Layout& layout,
                 QStringList* skipped = nullptr);

} // namespace pv::fedimport
