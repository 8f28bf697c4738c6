#pragma once

#include "schema/catalogue.h"

namespace pv::schema {

// The texts that upgrade steps give the saved queries, each the one the query carries once the
// upgrade is complete (the texts the print box replaces at run time start from these).
const QList<QuerySpec>& upgradeQueryTexts();

// Texts derived from others by the upgrade's own rules.
QString printUdstAnmeld1Text();   // Q_Print_Præstationskort1 with the point columns
QString anmeldFormattedText();    // Q_Anmeld as a database first given it at version 73 holds it

} // namespace pv::schema
