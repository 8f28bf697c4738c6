#include "platform/forms/tab_widget.h"

namespace pv::forms {

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TabWidget::onCurrentChanged);
}

void TabWidget::onCurrentChanged(int index)
{
    if (reverting_)
        return;
    if (shown_ < 0 || index < 0) {
        // The first tab added, or the last one removed: nothing to refuse.
        shown_ = index;
        return;
    }
    if (index == shown_)
        return;
    TabChangeEvent e;
    e.from = shown_;
    e.to = index;
    emit beforeTabChange(e);
    if (currentIndex() != index) {
        // The handler selected another tab itself; that change has run its own events.
        return;
    }
    if (e.cancel) {
        reverting_ = true;
        setCurrentIndex(shown_);
        reverting_ = false;
        return;
    }
    previous_ = shown_;
    shown_ = index;
    emit tabChanged(previous_);
}

} // namespace pv::forms
