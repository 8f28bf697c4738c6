#include "platform/forms/focus_selection.h"

#include "platform/forms/event_rules.h"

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

// The address of the control a window had the focus in as it lost the activation (only compared).
constexpr const char* kLeftAt = "pvFocusLeftAt";

// True when the window's focus went to `w` while the window was not active: only the program moves
// it then (a refused box taking it back while its message box was up), and on a desktop the
// focus-in that tells of it comes only with the activation coming back.
bool movedAway(const QWidget* window, const QWidget* w)
{
    const QVariant left = window->property(kLeftAt);
    return left.isValid() && left.value<quintptr>() != quintptr(w);
}

class FocusSelection : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowDeactivate && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow())
                window->setProperty(kLeftAt, QVariant::fromValue(quintptr(window->focusWidget())));
            return false;
        }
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
        const auto* focus = static_cast<QFocusEvent*>(event);
        const Qt::FocusReason reason = focus->reason();
        if (reason != Qt::OtherFocusReason
            && !(reason == Qt::ActiveWindowFocusReason && (!focusCameBack(focus, w) || movedAway(window, w))))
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

bool focusCameBack(const QFocusEvent* event, const QWidget* w)
{
    if (event->reason() == Qt::PopupFocusReason)
        return true;
    return event->reason() == Qt::ActiveWindowFocusReason && w->window()->property(kLeftAt).isValid();
}

void installFocusSelection()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    addEventRule(RulePlace::FocusSelection, new FocusSelection);
}

} // namespace pv::forms
