#include "championships/ui/championship_tab_support.h"

#include "platform/interaction/interaction.h"

#include <QKeyEvent>

namespace pv::champs {

const QKeyEvent* filteredKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab || code == Qt::Key_Backtab)
        return nullptr;
    return key;
}

void showFejl(const QString& text)
{
    msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
}

} // namespace pv::champs
