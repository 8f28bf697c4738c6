#pragma once

#include "printing/print_kinds.h"

#include <QList>
#include <QString>

class QWidget;

namespace pv::printing {

// The member list and the address labels of the print form's "Medlemmer/Labels" tab: every
// loft with the club's number and name beside it; the templates order the rows.
inline constexpr const char* kMedlListeSql =
    "SELECT Slag.*, Generelt.Forening, Generelt.Navn AS Foreningsnavn FROM Slag, Generelt";

// One option of the frame "Labelformat" and the print-out it chooses.
struct MemberListOption {
    QString objectName; // option button
    QString caption;
    QString kind;       // Rapporttype
    QString templateName;
    QString title;
};
const QList<MemberListOption>& memberListOptions();

// The print box's branch of the four kinds: rewrites Q_Print_MedlListe, opens the kind's
// template and recordset 1 on the same SQL, and sets the title.
PrintOut printMemberList(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
