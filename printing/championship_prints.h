#pragma once

#include "platform/dao/database.h"
#include "printing/championship_command.h"
#include "printing/print_kinds.h"

#include <QString>

namespace pv::printing {

// The championship print-outs: the standings the last standings run left ("Mesterskab"), the
// national-championship race choices ("DM-valg"), the diplomas of a championship or of the
// races ("Mesterskabsdiplomer", "Kapflyvningsdiplomer") and the olympiad result ("Olympiade").

PrintOut printChampionship(const Udskriftsjob& job, dao::Database& db);
PrintOut printDmChoices(const Udskriftsjob& job, dao::Database& db);
// Why a national championship's standings or the printed race choices (of the loft `loft`, its
// digits, or of all lofts) have no line (PrintOut::whyEmpty).
QString emptyNationalChampionshipText(dao::Database& db);
QString emptyDmChoicesText(dao::Database& db, const QString& loft);
PrintOut printChampionshipDiplomas(const Udskriftsjob& job, dao::Database& db);
PrintOut printRaceDiplomas(const Udskriftsjob& job, dao::Database& db);
// Why the race diplomas of the places 1 to `placings` (sport places when `sport`) of the races of
// `week` (of every race when empty) have no line (PrintOut::whyEmpty).
QString emptyRaceDiplomasText(dao::Database& db, const QString& placings, const QString& week, bool sport);
PrintOut printOlympiad(const Udskriftsjob& job, dao::Database& db);

// The statements the diploma and olympiad kinds write into their saved queries. `placings` and
// `week` are checked whole numbers (empty: the default count, all weeks); a bad one raises
// RuntimeError.
QString championshipDiplomasStatement(const QString& key, const QString& placings);
QString raceDiplomasStatement(const QString& placings, const QString& week, bool sport);
QString olympiadStatement(const QString& category);

// The "Diplomer" page's choices as its print command reads them.
struct DiplomaChoices {
    bool championships = true;  // optDiplomMestersk (else optDiplomKapfl)
    QString championshipText;   // cboDiplMestersk: "<Kode> - <Tittel>"
    QString week;               // cboDiplUge
    QString count;              // txtDiplAnt
    bool sportOnly = false;     // chkDiplSport
};

// What the diploma command does next: show the print box, or stop (with the focus on the
// championship box after its two messages).
enum class DiplomaStep { Print, FocusChampionship, Stop };

// Fills the print request for the diplomas; the championship's standings are computed first by
// the routine its type takes, with no per-race points and no decimals. Messages go through the
// interaction service; a failing routine stops after the error it reports (titled "Fejl").
DiplomaStep prepareDiplomaPrint(dao::Database& db, const DiplomaChoices& choices,
                                const StandingsRoutines& routines = calculationRoutines());

// The leave check of the count box: empty or a whole number.
bool isDiplomaCount(const QString& text);

} // namespace pv::printing
