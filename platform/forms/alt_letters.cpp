#include "platform/forms/alt_letters.h"

#include "platform/forms/event_rules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcutEvent>

namespace pv::forms {

namespace {

class AltLettersNeverType : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut)
            return pressAtOnce(watched, static_cast<QShortcutEvent*>(event));
        // A shortcut that carries the letter took the key before it became a key press.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Alt is AltGr on some keyboards, which types "@", "{", "€" ...
        const Qt::KeyboardModifiers held = key->modifiers();
        if (!(held & Qt::AltModifier) || (held & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        if (key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        if (qobject_cast<QMenu*>(watched) || qobject_cast<QMenuBar*>(watched))
            return false;
        return true;
    }

private:
    // A button its letter names acts at once, as a click does. Qt presses it 100 ms later
    // (animateClick) with the keyboard on it, so a key typed in between reached the button before
    // its action: an Enter pressed it a second time, and its message came twice. Where a letter
    // names several buttons, Qt's turns stay: each press focuses the next.
    static bool pressAtOnce(QObject* watched, const QShortcutEvent* shortcut)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || shortcut->isAmbiguous() || !button->isEnabled())
            return false;
        const QPointer<QAbstractButton> alive(button);
        button->setFocus(Qt::ShortcutFocusReason);
        // The box the person was in refused to be left: the button does not act, as a click whose
        // focus move was refused does not.
        if (!alive || (button->focusPolicy() != Qt::NoFocus && button->window()->focusWidget() != button))
            return true;
        button->click();
        return true;
    }
};

} // namespace

void installAltLettersNeverType()
{
    addEventRuleOnce<AltLettersNeverType>(RulePlace::AltLetters);
}

} // namespace pv::forms
