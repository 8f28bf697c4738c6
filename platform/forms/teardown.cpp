/*
 * Silences a widget tree just before it is destroyed. An application-wide rule watches for
 * deferred deletes of widgets and passes each to the quieting function, which can also be called
 * directly.
 */
#include "platform/forms/teardown.h"

#include "platform/forms/event_rules.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pv::forms {

namespace {

bool within(const QObject* object, const QWidget* root)
{
    for (; object; object = object->parent()) {
        if (object == root)
            return true;
    }
    return false;
}

// Swallows the focus events of a tree while its focus is taken away.
class FocusSilence : public QObject {
public:
    explicit FocusSilence(const QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~FocusSilence() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::FocusIn:
        case QEvent::FocusAboutToChange:
            return within(watched, root_);
        default:
            return false;
        }
    }

private:
    const QWidget* root_;
};

// Acts while the tree is still whole, then lets the event through so that the deletion goes ahead.
class TeardownGuard : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DeferredDelete && watched->isWidgetType())
            quietForDestruction(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void quietForDestruction(QWidget* root)
{
    if (!root)
        return;
    // Blocked before the focus is cleared, so that signals the children would emit on losing it
    // are already stopped.
    for (QObject* child : root->findChildren<QObject*>())
        child->blockSignals(true);
    QWidget* focus = QApplication::focusWidget();
    if (focus && within(focus, root)) {
        // Must last through clearFocus and no longer; focus events outside the tree pass even
        // meanwhile.
        FocusSilence silence(root);
        focus->clearFocus();
    }
}

void installTeardownGuard()
{
    addEventRuleOnce<TeardownGuard>(RulePlace::Teardown);
}

} // namespace pv::forms
