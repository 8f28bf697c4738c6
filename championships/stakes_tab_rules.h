#pragma once

#include "championships/stakes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The stakes window's rules over plain values: what its tabs show and enable, and what a command
// decides from their controls. The window reads its controls, calls these and does only what a
// window can.
namespace pv::champs {

// ---- stakes -------------------------------------------------------------------------------------

// The stakes of a registry as the tab shows them: the federation's row read-only with its
// national-championship stake, the section's row editable when the table has it, without that
// stake (each loft chooses those races itself).
struct StakesView {
    bool editable = false;
    bool dmStakeShown = true;
};
StakesView stakesView(const QString& regi, bool rowFound);
// The registry a click on its option shows; none when it is shown already. Leaving "Sektion"
// stores its stakes first (sectionToStore).
std::optional<QString> registryAfterClick(const QString& shown, const QString& clicked);
// Whether leaving the registry shown stores the section's stakes: only the section's row, and only
// when the table has one.
bool sectionToStore(const QString& shown, bool sectionFound);
// The section's stakes a leave stores: the boxes whose text is no longer the stored text they
// showed. A stake nobody changed keeps what the row holds (an empty one stays empty, not 0).
QHash<QString, QString> changedStakes(const QHash<QString, QString>& stored, const QHash<QString, QString>& boxes);

// ---- settings -----------------------------------------------------------------------------------

// A stored setting ticks its check box unless it is empty, "0" or "False" (any case).
bool settingTicked(const QString& stored);
// An activation of the window fills the blank sport, speed and supplement boxes with "0": the
// boxes of those fields that are blank, with their new text.
QHash<QString, QString> zeroFilledOnActivation(const QHash<QString, QString>& texts);
// "Anvend placeringspoint" marks every race for recalculation when its tick differs from the one
// it had when it got the focus (unticked when it never had it).
bool placingPointsMarkRaces(bool ticked, std::optional<bool> tickedBefore);

// ---- national-championship choice ---------------------------------------------------------------

// The rows of races the DM tab shows at a time, scrolled by its scroll bar.
inline constexpr int kDmRows = 9;
struct DmScroll {
    bool shown = false;
    int maximum = 0;
};
DmScroll dmScroll(int raceCount);
// The race in a row of the tab at a scroll position; none past the last race.
std::optional<int> dmRaceOfRow(int scroll, int row, int raceCount);

// What the DM tab enables: while marks are edited the loft stays chosen and only "Gem" or
// "Annuller" end the edit; the marks and "Nulstil" need a loft or an edit.
struct DmControls {
    bool loftBox = true;
    bool gem = false;
    bool annuller = false;
    bool udskriv = true;
    bool marks = false;
    bool nulstil = false;
};
DmControls dmControls(bool editing, bool hasLoft);

// Marks being edited stay on the races kept (by key) after the list of races was read again.
void keepEditedMarks(QList<DmRace>& races, const QList<DmRace>& before);

// Leaving the loft box: an empty text chooses no loft; a text that names one loft (numberMatch, as
// findDmLoft) shows its entry; any other text is refused.
struct DmLoftLeave {
    QString entry;
    bool refused = false;
};
DmLoftLeave dmLoftLeft(const QStringList& entries, const QString& text);

// The question when the window closes with marks not stored.
QString dmUnsavedQuestion(const QString& loft);

} // namespace pv::champs
