/*
 * Builds the texts that tell a person which box or value a refused row write is about, and hands
 * that box the keyboard afterwards. The text functions are plain string work without shared state.
 * The hold passes its step to afterModalWindowsAbove, so the box is looked at afresh when that
 * step runs.
 */
#include "platform/forms/write_refusal.h"

#include "platform/forms/leave_check.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/tab_widget.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

namespace pv::forms {

QString refusalNaming(const QString& text, const QString& place)
{
    if (place.isEmpty())
        return text;
    return text + QStringLiteral("\r\n\r\nFelt: ") + place;
}

QString duplicateText(const QString& place, const QString& value)
{
    // A blank value would leave a hole in the sentence, so only the place is named then: "Ur nr"
    // ends it with "med samme Ur nr."
    if (value.trimmed().isEmpty())
        return QStringLiteral("Der findes allerede en post med samme %1.").arg(place);
    return QStringLiteral("Der findes allerede en post med %1 %2.").arg(place, value.trimmed());
}

QString captionOf(const QWidget* box)
{
    if (!box)
        return {};
    QString caption;
    if (QWidget* parent = box->parentWidget()) {
        for (QLabel* label : parent->findChildren<QLabel*>()) {
            if (label->buddy() == box) {
                caption = label->text();
                break;
            }
        }
    }
    // A tick or option without a label beside it reads its own text.
    if (const auto* button = qobject_cast<const QAbstractButton*>(box); button && caption.isEmpty())
        caption = button->text();
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    // Trimming after each colon lets "Dato : :" come down to "Dato".
    while (caption.endsWith(QLatin1Char(':')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

void holdRefusedPlace(QWidget* box, std::function<void()> ownHold)
{
    if (!box)
        return;
    // The message is told first: the place is taken once it is answered, never beneath it.
    afterModalWindowsAbove(box, [box = QPointer<QWidget>(box), ownHold = std::move(ownHold)] {
        // The box is tested again after showPagesHolding, as handlers run by a change of tab may
        // delete it.
        if (!box || !box->window()->isVisible() || !showPagesHolding(box) || !box)
            return;
        if (!box->isVisible() || !box->isEnabled())
            return;
        if (ownHold)
            return ownHold();
        holdRefusedBox(box);
    });
}

} // namespace pv::forms
