#pragma once

#include "platform/report/report_template.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace pv::report {

// A laid-out report: pages of placed items in millimetres, ready to be painted onto any device
// (printer, PDF, viewer) or dumped as text.
struct DocItem {
    Item::Kind kind = Item::Kind::Text;
    QRectF rect; // on the page, from the paper's top left corner
    QString text;
    FontSpec font;
    int align = 0;
    bool wrap = false;
    bool border = false;
    double pen = 0.25;
};

struct DocPage {
    QList<DocItem> items;
};

struct Document {
    QString title;
    QSizeF paper{210, 297};
    bool landscape = false;
    QList<DocPage> pages;
};

// The text items of every page in reading order (top to bottom, then left to right), one line
// per row of items with the items of a row separated by " | ", each page under a line
// "--- Side n ---". Golden-file tests compare this.
QString dumpText(const Document& document);

// Like dumpText, but every line starts with its row's top ("12.5:") and every cell shows where
// its text stands: "<x" left edge, "^x" centre or ">x" right edge of its box, in millimetres
// from the paper's left; a text left empty by its values shows as "∅". So a value under the
// wrong heading, a missing value or a moved row changes the dump. Golden-file tests compare this.
QString dumpColumns(const Document& document);

} // namespace pv::report
