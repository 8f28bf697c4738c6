#pragma once

#include "platform/report/report_document.h"

#include <QStringList>

namespace pv::test {

// What a reader of the printed page would stumble over: a text cut at its box (wider, also a word
// of a wrapped text; for wrapped text taller than the box; a line taller than its box), two texts
// side by side closer than `minGapMm` as drawn (so "Hun" and "Sek A 1-6" read as one heading;
// a wrapped text by its widest line), or an item outside the paper. One line per finding, naming the page and the texts; empty when the pages are clean.
QStringList crowdedTexts(const report::Document& document, double minGapMm = 1.5);

} // namespace pv::test
