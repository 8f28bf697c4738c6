#pragma once

// The olympiad standings of a category: the checks of its settings, the sub-category list, the
// selection of statistics rows, and the run that gives every pigeon of the inventory its best
// set of flights (OL_Resultat, OL_Resultat_Flyvninger).

#include "calculation/olympiad_search.h"
#include "platform/dao/database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace pv::calc {

// The settings as the category tab's boxes hold them: txt[2] Startår, txt[3] Slutår, txt[4]
// Placeringer, txt[5] TotAfstand, txt[7] MaxDeltDuer, and for sub-category row k (1 to 3)
// txt[10k+1] to txt[10k+7]: MinAfst, MaxAfst, MinAnt, MaxAnt, AntDuer, AntSlag, PræmKoef.
struct OLBoxes {
    QString code;       // cboOL(0)
    QString beregning;  // cboOL(6)
    std::array<QString, 38> txt;
};

// A failed check: its message and the box to focus (a txt index, kBeregningBox for cboOL(6), or
// nothing).
constexpr int kBeregningBox = 106;
struct OLCheckFailure {
    QString message;
    std::optional<int> focus;
};
// The checks of a run, in order; nothing when they all pass.
std::optional<OLCheckFailure> olympiadChecks(const OLBoxes& boxes);

// A box's number (digits only); nothing when empty or not a number.
std::optional<double> olNumber(const QString& text);
// Whether sub-category row k (1 to 3) is in use: one of its boxes is not empty.
bool olRowInUse(const OLBoxes& boxes, int k);
// The sub-category list: one entry per row in use, or the one implicit entry.
std::vector<OLDelkategori> olSubCategories(const OLBoxes& boxes);
// The settings of the search.
OLSettings olSettings(const OLBoxes& boxes);
// The selection of statistics rows; `raceYear` is the season year of the races, or Null.
QString olympiadSelection(const OLBoxes& boxes, const Variant& raceYear);

// Reports progress: candidates done, candidates in all.
using OLProgress = std::function<void(int done, int total)>;

// The run: replaces the category's results in one transaction (an error leaves the earlier ones)
// and returns the ring numbers given a result, in processing order. The checks must have passed.
QStringList beregnOlympiade(dao::Database& db, const OLBoxes& boxes, const OLProgress& progress = {});

// Deletes a category with its sub-categories and results, in one transaction.
void sletOlympiadekategori(dao::Database& db, const QString& code);

} // namespace pv::calc
