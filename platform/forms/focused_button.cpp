#include "platform/forms/focused_button.h"

#include "platform/forms/event_rules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace pv::forms {

namespace {

// Shares EnterAsTab's place: that rule leaves a focused button's Enter to this one.
class FocusedButtonTakesEnter : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        QWidget* target = plainEnterTo(watched, event);
        // Another control's Enter goes its way: a box ignores it, and its window's default button
        // takes it there.
        if (!target || (!qobject_cast<QPushButton*>(target) && !qobject_cast<QToolButton*>(target)))
            return false;
        auto* button = static_cast<QAbstractButton*>(target);
        if (!button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }
};

} // namespace

QWidget* plainEnterTo(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return nullptr;
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return nullptr;
    // Only the key's first receiver: a key a control ignores comes here again on its way to the
    // control's parents.
    auto* target = static_cast<QWidget*>(watched);
    return target == QApplication::focusWidget() ? target : nullptr;
}

void installFocusedButtonTakesEnter()
{
    addEventRuleOnce<FocusedButtonTakesEnter>(RulePlace::EnterAsTab);
}

} // namespace pv::forms
