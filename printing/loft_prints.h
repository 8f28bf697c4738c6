#pragma once

#include "platform/dao/database.h"
#include "printing/print_kinds.h"

#include <QString>

namespace pv::printing {

// The loft forms ("Blanket"), the pigeon inventory with its sub-kinds ("Duebestand": inventory,
// vaccination form, collective voucher, foreign pigeons, foot-ring series) and the distance lists
// ("Afstandsliste", by loft or as a matrix of lofts against stations).

// What the "Duebestand" print-outs take from the request.
struct InventorySelection {
    QString loft;        // Valg: the loft name
    bool allLofts = false; // Param1
    int age = 0;         // Param2: 0 all, 1 young birds, 2 old birds, 3 an empty form
    bool controlList = false; // Param4 of the foreign pigeons and the vaccination form
};

QString foreignPigeonsStatement(const InventorySelection& s, const QString& clubNumber);
QString vaccinationBlanksStatement(const InventorySelection& s); // Q_Vacc_AntalTomme
QString vaccinationFormStatement(const InventorySelection& s);   // Q_VaccStam1
// Q_VaccBilag for a voucher date typed as "05-06-24" (empty: every date).
QString voucherStatement(int age, const QString& date);
// Numbers the distinct vaccination dates and controllers of each loft in temp_VaccDato (emptied
// first), in one transaction; nothing is numbered for a control list or an empty form.
void fillVaccinationLegend(dao::Database& db, const InventorySelection& s);
// Fills CrosstabHeaders and CrosstabResult with the distance matrix, eight stations a page, the
// stations in number order; hidden stations and lofts without a distance to a shown one are left
// out. One transaction.
void fillDistanceMatrix(dao::Database& db);

PrintOut printLoftForm(const Udskriftsjob& job, dao::Database& db);
PrintOut printInventory(const Udskriftsjob& job, dao::Database& db);
PrintOut printDistances(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
