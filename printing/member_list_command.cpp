/*
 * Hands the chosen print kind to the shared print job and opens the modal print box on the given
 * database; an empty kind ends in a message instead.
 */
#include "printing/member_list_command.h"

#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "printing/Udskrivbox.h"
#include "printing/udskriftsjob.h"

namespace pv::printing {

void UdskrivMedlemmerLabels(const QString& kind, dao::Database db, QWidget* parent)
{
    forms::SetBusy(true);
    if (kind.isEmpty()) {
        forms::SetBusy(false);
        msgBox(QString::fromUtf8("Vælg en udskrift."), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // Must be stored before the box opens.
    udskriftsjob().Rapporttype = kind;
    forms::SetBusy(false);
    Udskrivbox::showModal(std::move(db), parent);
}

} // namespace pv::printing
