#pragma once

#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pv::races {

// The rules of the race dialog's tabs over plain values: where a key in a grid leads, what a
// typed cell becomes, which stake a cell needs, which row a list shows again, which loft a
// Forfald box stands for. The windows only apply them.

// The tabs of the race dialog, in order.
enum RaceTab { TabGeneral = 0, TabEntries, TabClocks, TabArrivals, TabLoftGame, TabPrizes, TabMisc };

// The week of the race shown as a number: the opener's week or the week box's text after a tab
// choice. A text that is no week number (typed into the week box) is no week, 0: nothing of a
// week is found for it, and no handler fails on it.
int raceWeekNumber(const Variant& week);

// What a grid does with Enter: go on to `column` of the row, or write the row and go down to
// `column` of the next.
struct GridStep {
    bool saveRow = false;
    int column = 0;
    bool operator==(const GridStep&) const = default;
};

// A key the window sends after a typed change of a cell, so the cursor moves on as if typed.
enum class FollowKey { None, Enter, Down };

// What a typed change of a cell leads to: a text that replaces the typed one (itself a change,
// handled again), else the key that moves on.
struct CellTyping {
    std::optional<QString> replace;
    FollowKey key = FollowKey::None;
    bool operator==(const CellTyping&) const = default;
};

// ---- The entries grid ----------------------------------------------------------------------------

namespace entry_grid {
enum Column {
    Ring = 0,
    Sex = 1,
    Sport = 2,
    SekA = 3,
    SekB = 4,
    GrpA = 5,
    GrpB = 6,
    Pulje = 7,
    Elite = 8,
    Zone = 9,
    DM = 10,
    Markering = 11,
    Forening = 12,
    Changed = 14
};
} // namespace entry_grid

GridStep entryGridEnter(int column);
// The column the cursor lands on when it reached `column` from `lastColumn`: a locked mark or
// class column is crossed in the direction of the move.
int entryColumnAfterMove(int column, int lastColumn, bool locked);
// A typed change in a mark or class column (Sport to Markering): one character moves down, a
// longer text keeps its last character. Other columns: nothing.
CellTyping entryCellTyping(int column, const QString& text);

// What a stored cell of the entries grid needs in the stakes (Indskud) of the registry.
struct StakeNeed {
    QString field;   // field of Indskud
    bool presence;   // true: the field must be set; false: set and not 0
    QString message; // said when the stake is missing (title "Manglende værdi")
};
// The refusal of a mark in Sport, DM or Markering, from the race's limit of such pigeons per loft
// (nothing: not filled in) and the loft's other pigeons marked so. Nothing for other columns.
struct MarkRefusal {
    QString message;
    QString title;
    bool exclamation = false;
};
std::optional<MarkRefusal> markQuotaRefusal(int column, std::optional<int> limit, int othersMarked);

std::optional<StakeNeed> entryStakeNeed(int column, const QString& text);
bool stakeMissing(const StakeNeed& need, const Variant& stake);
// The row of Indskud whose stakes a race's cells are checked against.
QString stakeRegistry(const QString& regi);

// ---- The clock grid --------------------------------------------------------------------------------

namespace clock_grid {
enum Column { Key = 0, Slag, Ur, StartDato, StartTid, KontrolDato, KontrolTid, Udviser, FejlgangOk, FejlgangSek };
bool isDate(int column);
bool isTime(int column);
} // namespace clock_grid

GridStep clockGridEnter(int column);
// A typed change in a date or time column: the typing rule of the clock boxes.
CellTyping clockCellTyping(int column, const QString& text);
// A date or time cell as text: a stored date or time in the form its check leaves, a typed text
// as it stands.
QString clockCellText(const Variant& value, bool date);
// Seconds as "TT:MM:SS".
QString clockTimeText(int seconds);
// The loft name of a SlagId text: what follows its first " - ", the whole text without one.
QString loftNameOfSlagId(const QString& slagId);

// The default boxes of new clocks, in their order: start date, start time, control date, control
// time. The first empty one and what "Opret ure" says of it.
struct MissingDefault {
    int box;
    QString message;
};
std::optional<MissingDefault> missingClockDefault(const QStringList& boxes);

// ---- The arrivals grid -----------------------------------------------------------------------------

namespace arrival_grid {
enum Column {
    Ring = 0,
    Tid = 2,
    Hjemkomst = 9,
    Doegn = 10,
    Ur = 11,
    Speed = 12,
    Placering = 13,
    SlagRef = 16,
    Korrigeret = 18,
    ResManAendret = 20
};
} // namespace arrival_grid

// On the last row an arrival has no row to go down to: Enter there writes the row, as the move
// down does on the other rows, and goes on to the day.
GridStep arrivalGridEnter(int column, bool lastRow);
// A typed change: six digits of an arrival become "TT:MM:SS", a complete arrival moves down, a
// day digit or two clock digits move on.
CellTyping arrivalCellTyping(int column, const QString& text);

// ---- Lists ---------------------------------------------------------------------------------------------

// The row a list shows again after it was filled anew: the first whose text (or its last `tail`
// characters, when given) is at or after the remembered one's, else the last; -1 for no row.
int rowAtOrAfter(const QStringList& items, const QString& remembered, int tail = -1);

// Digits typed into a loft list are searched as a loft number; Esc starts afresh. Nothing for
// any other character.
std::optional<QString> typedLoftNumber(const QString& typed, QChar c);

// ---- The Forfald marks -------------------------------------------------------------------------------

inline constexpr int kForfaldBoxes = 11;

// The scroll bar over the boxes for a number of lofts: its maximum, or hidden (1 to 11 lofts), or
// left as made (no loft).
struct ForfaldScroll {
    enum class Shown { AsMade, Hidden, Scrolling };
    Shown shown = Shown::AsMade;
    int maximum = 0;
    bool operator==(const ForfaldScroll&) const = default;
};
ForfaldScroll forfaldScroll(int lofts);
// The loft (its position) a box stands for at a scroll position; nothing past the last loft.
std::optional<int> forfaldLoftOf(int scroll, int box, int lofts);

// ---- The race's boxes ----------------------------------------------------------------------------------

// An emptied fee box stands for no fee.
std::optional<QString> feeLeft(const QString& text);

// The race's date boxes.
enum class RaceDate { Release, Delivery, Stipulated };

// Leaving a date or the release time box: the text the box gets (the old one back on a refusal),
// the refusal to say (no title), and whether the text differs from the one it had on entering
// (for the release, the entries are then recomputed).
struct BoxLeave {
    QString text;
    std::optional<QString> refusal;
    bool changed = false;
    bool operator==(const BoxLeave&) const = default;
};
// `week` is the race week; only the release date must lie in its window.
BoxLeave leaveRaceDate(RaceDate which, const QString& typed, const QString& old, int week);
BoxLeave leaveReleaseTime(const QString& typed, const QString& old);

} // namespace pv::races
