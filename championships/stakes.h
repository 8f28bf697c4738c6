#pragma once

#include "platform/value/variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv::dao {
class Database;
}

// The stakes window's rules and database work: the stakes rows by registry, the club settings
// row with its step points and the races its changes mark for recalculation, and each loft's
// choice of national-championship races. Each save is one transaction.
namespace pv::champs {

// ---- stakes -------------------------------------------------------------------------------------

// The stake fields, in the order of the stakes tab: the A and B classes, pool, elite, loft game,
// zone and the national-championship stake.
const QStringList& stakeFields();
// The texts of the stakes row of that registry ('Qvn' or 'Sektion'), by field; none when the
// table has no such row.
std::optional<QHash<QString, QString>> readStakes(dao::Database& db, const QString& regi);
// Stores the 'Sektion' row's stakes (the federation's row is never edited here); a blank stake
// (empty, or spaces only) is stored as 0.
void saveSectionStakes(dao::Database& db, const QHash<QString, QString>& texts);
// A stake box that is empty or holds exactly one space reads "0"; any other text stays.
QString blankStake(const QString& text);

// ---- prize templates ----------------------------------------------------------------------------

// The row key (Række) a line added to a prize template (KontantPræmieInit or SlagPræmieInit) takes:
// one above the highest there is, 1 in an empty template.
Variant nextTemplateRow(dao::Database& db, const QString& table);

// ---- settings -----------------------------------------------------------------------------------

// The colour codes of the points tab: 81 to 85 and 88 to 99.
const QList<int>& pointColourCodes();
QString maxPointField(int cc);   // MestPoint<cc>
QString stepPigeonsField(int cc); // SE_PointPrSlag<cc>
QString stepField(int cc);        // SE_PointStep<cc>

// The step-point boxes of one colour code are filled or emptied together: after leaving "Duer pr.
// slag" (an empty one empties "Step"; a filled one fills an empty "Step" with "1"), after leaving
// "Step" (an empty one empties "Duer pr. slag"; a filled one fills an empty one with "2").
struct StepPoints {
    QString pigeons;
    QString step;
};
StepPoints afterLeavingPigeons(StepPoints boxes);
StepPoints afterLeavingStep(StepPoints boxes);

// The settings row's stored texts by field (a stored number as plain text, Null as empty); empty
// when the table has no row.
QHash<QString, QString> readSettings(dao::Database& db);
// Stores the settings boxes (texts by field, an empty text or spaces as Null; yes/no fields by field) and
// marks for recalculation the races of every colour code whose three point boxes differ from
// what is stored. Returns those colour codes. All or nothing.
QList<int> saveSettings(dao::Database& db, const QHash<QString, QString>& texts, const QHash<QString, bool>& checks);
// "Anvend placeringspoint" changed: every race is marked for recalculation.
void markEveryRace(dao::Database& db);

// ---- national-championship choice ---------------------------------------------------------------

// The loft list: lofts not made here, "00 - Navn" by number.
QStringList dmLoftEntries(dao::Database& db);
// The entry `text` names, case-insensitive: with the number match, a text of one or two
// characters equal to the entry's characters up to its second; else the one entry that contains
// the text. Empty when none or several do.
QString findDmLoft(const QStringList& entries, const QString& text, bool numberMatch);
// The loft number of an entry or a typed text: the part before the first " - ".
int dmLoftNumber(const QString& text);

struct DmRace {
    int recordcounter = 0;
    int uge = 0;
    QString farvekode; // its first two characters
    QString stationNavn;
    QString lmu;
    double afstand = 0;
    bool valgt = false;
};
// The federation races that can be chosen (no 'U' races), by week and colour code.
QList<DmRace> loadDmRaces(dao::Database& db);
// Whether the race of `recordcounter` is still offered (not deleted nor made a 'U' race since the
// list was read).
bool dmRaceOffered(dao::Database& db, int recordcounter);
// Clears distances and marks, then, for a loft, reads its distances and stored choice into them.
// A stored distance that is empty counts 0.
void loadDmChoice(dao::Database& db, QList<DmRace>& races, std::optional<int> loft);

struct DmTotals {
    int longRaces = 0;
    double distance = 0;
    bool tooFewLongRaces() const { return longRaces < 3; }
    bool tooShort() const { return distance < 4500; }
};
// The marked long races (LMU "L" or "O") and the marked races' total distance.
DmTotals calcDmTotals(const QList<DmRace>& races);
// "Gem"'s two questions for a choice below the minimums (OK goes on, Cancel stops); true when
// the choice is to be stored. No race marked asks nothing.
bool confirmDmMinimums(const QList<DmRace>& races);
// Replaces the loft's stored choice by the marked races, all or nothing. A marked race that is no
// longer offered (deleted meanwhile) refuses the whole choice with RuntimeError(kRaceGone).
inline constexpr int kRaceGone = 3021;
void saveDmChoice(dao::Database& db, int loft, const QList<DmRace>& races);

} // namespace pv::champs
