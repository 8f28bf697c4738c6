/*
 * Passes the chosen list kind to the print box through the shared print job.
 */
#include "printing/ui/member_list_command.h"

#include "platform/shell/busy.h"
#include "platform/interaction/interaction.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/udskriftsjob.h"

namespace pv::printing {

void UdskrivMedlemmerLabels(const QString& kind, std::shared_ptr<PrintDatabase> prints, QWidget* parent)
{
    shell::BusySection busy;
    if (kind.isEmpty()) {
        busy.release();
        msgBox(QString::fromUtf8("Vælg en udskrift."), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    udskriftsjob().Rapporttype = kind;
    // The modal box runs inside this scope, so the busy section has to end here first.
    busy.release();
    Udskrivbox::showModal(std::move(prints), parent);
}

} // namespace pv::printing
