#include "platform/forms/focus_selection.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace pv::forms {

namespace {

bool inItemView(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

class FocusSelection : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Tab, Backtab and shortcuts select by themselves; a click, a popup closing or the window
        // coming back must not.
        if (event->type() != QEvent::FocusIn || static_cast<QFocusEvent*>(event)->reason() != Qt::OtherFocusReason
            || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (inItemView(w))
            return false;
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            if (!box->isReadOnly())
                box->selectAll();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (combo->isEditable() && combo->lineEdit())
                combo->lineEdit()->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            if (!spin->isReadOnly())
                spin->selectAll();
        }
        return false;
    }
};

} // namespace

void installFocusSelection()
{
    static FocusSelection* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new FocusSelection;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace pv::forms
