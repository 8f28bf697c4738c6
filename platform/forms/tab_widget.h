#pragma once

#include "platform/forms/events.h"

#include <QTabWidget>

namespace pv::forms {

// A tab widget whose change of tab the dialog can refuse. When the user (or code) selects another
// tab, beforeTabChange runs first with the tab being left and the tab chosen; a handler that sets
// `cancel` keeps the tab that was shown (it may also select a third tab itself). Otherwise
// tabChanged follows with the tab that was left, as the dialogs' tab Click handlers expect.
class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    // The tab shown before the last accepted change (-1 at first).
    int previousTab() const { return previous_; }

signals:
    void beforeTabChange(pv::forms::TabChangeEvent& event);
    void tabChanged(int previousTab);

private:
    void onCurrentChanged(int index);

    int shown_ = -1;
    int previous_ = -1;
    bool reverting_ = false;
};

} // namespace pv::forms
