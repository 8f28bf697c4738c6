#pragma once

#include "printing/print_database.h"

#include <QString>

#include <memory>

class QWidget;

namespace pv::printing {

// "&Udskriv" of the print form's "Medlemmer/Labels" tab. `kind` is the Rapporttype of the chosen
// option of the frame "Labelformat" (memberListOptions()), empty when none is chosen: then the
// user is told "Vælg en udskrift." and no print box opens.
void UdskrivMedlemmerLabels(const QString& kind, std::shared_ptr<PrintDatabase> prints, QWidget* parent = nullptr);

} // namespace pv::printing
