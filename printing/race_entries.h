#pragma once

#include "platform/dao/database.h"
#include "printing/print_kinds.h"

#include <QString>

namespace pv::printing {

// The entry list ("Kapflyvningsanmeldelse"), the correction form ("Korrektionsskema"), the
// participant list ("Deltagerliste") and the race plan ("Kapflyvningsplan").

// Which entries the three entry-tab print-outs take: a race, a week, or a week's races of one
// regi; every loft or one.
struct EntrySelection {
    QString scope;      // "Kapflyvning", "Uge", or a regi
    QString valg;       // the race key, or the week
    bool allLofts = false;
    QString loft;       // the loft name when not allLofts

    static EntrySelection fromRequest(const Udskriftsjob& job);
};

// The condition behind the entry statements ("Where Deltagere.KapflyvningREF = 12 ..."). Raises
// RuntimeError when the race key or week is not a whole number (a week 1 to 53).
QString entryCondition(const EntrySelection& s);
// The same condition on Q_KapflSlag's own columns (" AND KapflyvningREF = 12 ...").
QString kapflSlagCondition(const EntrySelection& s);
// The stake columns of the entry list and the correction form, ending in ", ".
QString stakeColumns();

// The statements the branches write.
QString entryListStatement(const EntrySelection& s);
QString correctionEntriesStatement(const EntrySelection& s, bool blank);
QString correctionFormStatement(const EntrySelection& s, bool blank); // Q_Anmeld
QString participantListStatement(const EntrySelection& s);
QString racePlanStatement(bool federation, bool section, bool privat);

PrintOut printEntryList(const Udskriftsjob& job, dao::Database& db);
// Why the entry list of `s` has no line (PrintOut::whyEmpty): the race missing, no entries, or
// what the list needs of them (the race's station, its registry's stakes, the lofts' distances).
QString emptyEntryListText(dao::Database& db, const EntrySelection& s);
PrintOut printCorrectionForm(const Udskriftsjob& job, dao::Database& db);
PrintOut printParticipantList(const Udskriftsjob& job, dao::Database& db);
PrintOut printRacePlan(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
