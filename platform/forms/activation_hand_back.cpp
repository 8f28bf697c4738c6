#include "platform/forms/activation_hand_back.h"

#include "platform/forms/event_rules.h"

#include "platform/forms/mdi_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QWidget>

namespace pv::forms {

namespace {

// The window that a closing modal window leaves on top: another modal window still open, else the
// nearest visible window among its parents, else the main window (a dialog made without a parent).
QWidget* windowUnder(QWidget* closing)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != closing && modal->isVisible())
        return modal;
    for (QWidget* p = closing->parentWidget(); p; p = p->window()->parentWidget())
        if (p->window()->isVisible())
            return p->window();
    if (QMdiArea* area = mainMdiArea(); area && area->window() != closing && area->window()->isVisible())
        return area->window();
    return nullptr;
}

class ActivationHandBack : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* closing = static_cast<QWidget*>(watched);
        if (!closing->isWindow() || !closing->isModal())
            return false;
        // Another window of the program that has the activation keeps it.
        if (QWidget* active = QApplication::activeWindow(); active && active != closing)
            return false;
        if (QWidget* under = windowUnder(closing))
            under->activateWindow();
        return false;
    }
};

} // namespace

void installActivationHandBack()
{
    addEventRuleOnce<ActivationHandBack>(RulePlace::ActivationHandBack);
}

} // namespace pv::forms
