#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv::races {

// The database side of the race dialog's frame: the lists it fills when it loads, the week
// switch, the tab refusals and the storing of emptied fields.

// Tells whether a loaded race dialog shows the race of this key (this dialog included).
using IsRaceShown = std::function<bool(int raceKey)>;

struct LoftItem {
    Variant kodenr;
    QString navn;
    bool hasHerdNumber = false; // CHR neither Null nor empty
    QString text() const;       // "005 - Hansen"
};

// Lofts that are not Temp, by number.
QList<LoftItem> dialogLofts(dao::Database& db);
// The station texts of every station, by number.
QStringList stationTexts(dao::Database& db);
// Every week that has a race, ascending, as text.
QStringList raceWeeks(dao::Database& db);
// The colour codes of the races of a week, in colour-code order.
QStringList weekColourCodes(dao::Database& db, const Variant& week);

// The week box's text as a race week: a whole number 1 to 53 written in digits, else nothing.
std::optional<int> parseWeek(const QString& text);

// The outcome of leaving the week box with another week.
struct WeekSwitch {
    enum class Outcome { Switched, NoUnopenedRace, SearchFailed };
    Outcome outcome = Outcome::SearchFailed;
    int key = 0;            // the race to show
    Variant week;           // its week
    QString farvekode;      // its colour code
    QStringList farvekoder; // every colour code of the week, in order
    // The message to show (title "Fejl") when the switch did not happen.
    QString message(const QString& typedWeek) const;
};

// The race of the typed week to switch to: the race with colour code `shownFarvekode` when no
// dialog shows it, else the first race in colour-code order that no dialog shows. The week text
// must be a week number (parseWeek); anything else fails the search.
WeekSwitch findWeekSwitch(dao::Database& db, const QString& weekText, const QString& shownFarvekode,
                          const IsRaceShown& isShown);

// What a tab refusal says and where it sends the focus (the dialog returns to tab 0).
struct TabRefusal {
    enum class Box { LMU, Slipdato, SlipTid, Slagspil }; // the box to fill in
    QString message;
    Box focus;
};

// The values of tab 0 that decide whether a tab may be opened.
struct TabGate {
    QString regi;
    QString lmu;
    QString slipdato;
    QString sliptid;
    bool slagspil = false;
};

std::optional<TabRefusal> tabRefusal(int tab, const TabGate& gate);

// The record source of a loft's entries in the race (the entries and arrivals grids): race key,
// then loft name.
inline const char* const kLoftEntriesSource =
    "SELECT * FROM [Deltagere] Where [KapflyvningREF] = ? And [SlagRef] = ? ORDER BY [Lnr] ";

// Sets the fields of the race row to Null (emptied boxes are stored as Null, never as "").
void storeNullFields(dao::Database& db, const QString& raceKey, const QStringList& fields);

} // namespace pv::races
