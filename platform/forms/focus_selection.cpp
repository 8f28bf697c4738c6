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

// Set on a window once one of its controls had the focus.
constexpr const char* kHadFocus = "pvHadFocus";

class FocusSelection : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Tab, Backtab and shortcuts select by themselves; a click, a popup closing or the window
        // coming back must not. A window's first activation hands its first box the focus as
        // the window's own choice, so it selects as well: a dialog opening on "Total" takes
        // "20" in its place.
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* window = w->window();
        if (w == window)
            return false; // the window's own focus-in as it is shown, before its first control's
        const bool firstFocusOfWindow = !window->property(kHadFocus).toBool();
        window->setProperty(kHadFocus, true);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::OtherFocusReason && !(reason == Qt::ActiveWindowFocusReason && firstFocusOfWindow))
            return false;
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
