#pragma once

#include <QScrollBar>
#include <QStyleOptionSlider>

namespace pv::forms {

// The scroll bar beside a fixed column of boxes that show the rows from its value on (box k shows
// row value + k). Its thumb is small and always of one size, so where it sits tells where the list
// is: a thumb as long as the large step would fill most of a short bar, and the bit of groove left
// beside it reads as the thumb, at the bottom while the list shows its first rows. The large step
// (a click in the groove, PgDn) stays as set.
class BoxScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override
    {
        QScrollBar::initStyleOption(option);
        option->pageStep = 0; // the style's smallest thumb
    }
};

} // namespace pv::forms
