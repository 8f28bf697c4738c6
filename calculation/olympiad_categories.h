#pragma once

// The olympiad categories as the category editor keeps them: every box checked and stored on its
// own, a sub-category row existing while one of its boxes holds a value.

#include "calculation/olympiad.h"
#include "platform/dao/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pv::calc {

// The field a box edits: 1 Titel .. 7 MaxDeltDuer (6 is the method combo), and for sub-category
// row k the boxes 10k+1 .. 10k+7; empty for an index without a box.
QString olFieldOfBox(int index);

// Checks a box's text as it is left, completing a two-digit year in boxes 2 and 3 with the
// century of `currentYear`; the refusal's message, or nothing when the text is accepted.
std::optional<QString> olBoxRefusal(int index, QString& text, int currentYear);
// Completes a method text to the first of "100 points" and "Plac.koefficient" it begins
// (case-sensitive); nothing when none does. The empty text stays empty.
std::optional<QString> olCompleteMethod(const QString& text);

// Stores an accepted box of the category (the row is made when missing; an empty text is Null);
// a sub-category row without any value left is deleted. `boxes` holds the row's texts with the
// new one.
void olStoreBox(dao::Database& db, const QString& code, int index, const OLBoxes& boxes);
// Stores the method, empty as Null.
void olStoreMethod(dao::Database& db, const QString& code, const QString& method);

// A category loaded for the editor, by its code in upper case: made with the code alone when
// missing.
struct OLCategory {
    OLBoxes boxes;
    QStringList rings; // pigeons with a result
};
OLCategory olLoadCategory(dao::Database& db, const QString& code);

} // namespace pv::calc
