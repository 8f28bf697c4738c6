#include "platform/forms/record_gone.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/modal_wait.h"
#include "platform/interaction/interaction.h"

#include <QApplication>
#include <QWidget>

namespace pv::forms {

void tellCurrentRecordGone(QWidget* where, const QString& lost)
{
    QString text = dao::DaoError::of(dao::jet::RecordDeleted).text();
    if (!lost.isEmpty())
        text += QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: %1").arg(lost);
    // Once the press or key that met it is done, and not beneath a message up over the window.
    afterModalWindowsAbove(where ? static_cast<QObject*>(where) : qApp,
                           [text] { msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl")); });
}

} // namespace pv::forms
