#include "platform/forms/option_groups.h"

#include "platform/forms/event_rules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFocusEvent>

namespace pv::forms {

namespace {

// The chosen option of the group `option` is in, or nullptr where it is in none or none is chosen.
// Qt's own grouping: the exclusive button group, or else the auto-exclusive buttons under the
// same parent.
QAbstractButton* chosenOfGroup(const QAbstractButton* option)
{
    if (const QButtonGroup* group = option->group())
        return group->exclusive() ? group->checkedButton() : nullptr;
    if (!option->autoExclusive() || !option->parentWidget())
        return nullptr;
    for (QAbstractButton* b : option->parentWidget()->findChildren<QAbstractButton*>())
        if (b->autoExclusive() && !b->group() && b->isCheckable() && b->isChecked())
            return b;
    return nullptr;
}

// A focus-in brought by Tab or Shift+Tab onto an option that is not the chosen one of its group
// is handed to the chosen one; the option passed over never hears of it. Qt's own then makes the
// chosen option the group's one stop.
class OptionGroupStops : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        auto* option = qobject_cast<QAbstractButton*>(watched);
        if (!option || !option->isCheckable() || option->isChecked())
            return false;
        QAbstractButton* chosen = chosenOfGroup(option);
        if (!chosen || chosen == option || !chosen->isEnabled() || !chosen->isVisible()
            || chosen->window() != option->window())
            return false;
        chosen->setFocus(reason);
        return true;
    }
};

} // namespace

void installOptionGroupStops()
{
    addEventRuleOnce<OptionGroupStops>(RulePlace::FirstFocus);
}

} // namespace pv::forms
