#include "platform/forms/alt_letters.h"

#include "platform/forms/event_rules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pv::forms {

namespace {

class AltLettersNeverType : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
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
};

} // namespace

void installAltLettersNeverType()
{
    addEventRuleOnce<AltLettersNeverType>(RulePlace::AltLetters);
}

} // namespace pv::forms
