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

// True when the activation coming back hands `w` a focus the person did not leave there: the
// window's first activation (its own first choice of control), or a control the program focused
// while the window was not active (a refused box taking the focus back while its message box was
// up), which on a desktop hears of it only as the activation returns.
bool enteredAnew(const QWidget* window, const QWidget* w)
{
    const QVariant left = window->property(kLeftAt);
    return !left.isValid() || left.value<quintptr>() != quintptr(w);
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
            && !(reason == Qt::ActiveWindowFocusReason && enteredAnew(window, w)))
            return false;
        if (inItemView(w))
            return false;
        selectWholeText(w);
        return false;
    }

};

} // namespace

void selectWholeText(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        if (!edit->isReadOnly())
            edit->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (combo->isEditable() && combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) {
        if (!spin->isReadOnly())
            spin->selectAll();
    }
}

void installFocusSelection()
{
    addEventRuleOnce<FocusSelection>(RulePlace::FocusSelection);
}

} // namespace pv::forms
