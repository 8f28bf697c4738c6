#pragma once

// The standings, case by case:
// Standings: every standings routine (club championship, national championship, ace pigeon) lives
// in `calculation`, takes (key, per-race flag, decimals flag) and returns `calc::StandingsOutcome`
// (ok, or the error's text) without showing anything; they share the race kinds, the per-race
// points pages and the distance factor of `calculation/standings_common.h`. Their races are
// brought up to date by `calc::defaultRaceCalculator`, which also refuses a race with arrivals of
// which none could be placed (`calc::uncomputableRaceError` names the loft and the reason); the
// race-result print (`printing::recomputeForPrint`) refuses it the same way: one race alone prints
// nothing, a whole week prints its other races without it (the print request's `Param5` lists the
// races left out) after one message naming each race left out with its reason. The print form's
// championship command picks the routine by type through `printing::StandingsRoutines`
// (`printing/championship_command.h`) and shows the error titled "Fejl". The olympiad's rules,
// search and run are `calculation/olympiad*.h`; its editor is the print form's page
// `printing/ui/OlympiadPage`.

// Pieces every standings routine shares: the race kinds, the per-race points pages, the count
// items of the conditions text, the distance factor and the races' mean distances.

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pv::calc {

// What a standings routine hands back: ok when the standings are written, else the error's text
// for a message titled "Fejl".
struct StandingsOutcome {
    bool ok = false;
    QString error;
};

// Brings one race's result up to date; false with the error's text when it fails. The default
// is the race calculation; tests hand in a double.
using RaceCalculator = std::function<bool(dao::Database& db, std::int32_t raceKey, QString* error)>;
RaceCalculator defaultRaceCalculator();

// The kinds of race the caps count by.
enum class RaceKind { None = 0, Long = 1, Middle = 2, Section = 3, Private = 4 };
constexpr int RaceKindCount = 5;

// A Farvekode text split at its first " - ": the colour code before, the name after (empty when
// there is none).
struct ColourCode {
    QString code;
    QString name;
};
ColourCode splitFarvekode(const QString& farvekode);

// The kind of a race by its colour code (compared as text) and LMU (Null or any text).
RaceKind raceKind(const QString& colourCode, const Variant& lmu);

// A championship's row read by field name, any case.
class FieldRow {
public:
    FieldRow() = default;
    // The current row of a recordset; 3021 when there is none.
    static FieldRow read(const dao::Recordset& rs);
    Variant operator[](const QString& name) const;
    void set(const QString& name, const Variant& value) { values_.insert(name.toLower(), value); }

private:
    QHash<QString, Variant> values_;
};

// The championship's row of a key; 3021 when there is none.
FieldRow readChampionship(dao::Database& db, std::int32_t key);

// A whole number field (Null: none), for counts and caps.
std::optional<int> optionalCount(const Variant& v);

// The count items of the conditions text (`Medtag duer` to `Antal_P_flyvninger`), each when
// its field is not Null.
// `medtagTail` ends the item of `Medtag duer` (per race or per loft).
QString countItems(const FieldRow& row, const char* medtagTail = " pr. kapflyvning. ");

// Joins the participating lofts (MesterskaberSlag) and rings (MesterskaberDuer) of the
// championship to `sources` when it has any, and adds their sentences; the lofts come by number,
// or in the table's order when `loftsByNumber` is false.
void addParticipants(dao::Database& db, const Variant& key, QString& sources, QString& betingelser,
                     bool loftsByNumber = true);

// The loft criteria of a championship: the class (at most one of seven combinations) and the
// codes, as a filter over `table`'s Begynder, Markering and Kode1 to Kode3 with the codes bound,
// and their sentences of the conditions text.
struct LoftCriteria {
    QString filter;  // pieces joined by " And "; empty when none applies
    dao::Parameters parameters;
    QString sentences;
};
LoftCriteria loftCriteria(const FieldRow& row, const QString& table);
// The entry criteria (sport pigeons to TopProc) as " And ..." pieces over Deltagere, their values
// appended to `parameters` in the order of their placeholders.
QString entryCriteriaFilter(const FieldRow& row, dao::Parameters& parameters);
// The sentences of the entry criteria (sport pigeons to TopProc), in their order.
QString entrySentences(const FieldRow& row);
// The Like pattern "*-<year class>-*", the value's pattern characters standing for themselves.
QString yearClassPattern(const QString& yearClass);

// The minimum speeds of the first Markering row (0 for Null or no row).
struct MinimumSpeeds {
    double longRaces = 0; // Hastighed_9192
    double other = 0;     // Hastighed_Andre
};
MinimumSpeeds readMinimumSpeeds(dao::Database& db);
// The club standings' condition on an entry's speed: long federation races need the long
// minimum, every other race the other.
QString minimumSpeedCondition(const MinimumSpeeds& m);

// The SQL expression giving a race's distance factor from its Middelafstand, over KM_faktorer.
QString KmFaktorUdtryk(dao::Database& db);
// Stores the race's mean distance to its station over its entries (Null when none is known).
void GemMiddelafstand(dao::Database& db, std::int32_t raceKey);

// The races of a championship in race-list order, with what the standings print of them.
struct ChampionshipRace {
    std::int32_t key = 0;
    Variant uge;
    QString farvekode;
    Variant station;  // Stationer.Navn
    Variant lmu;
    RaceKind kind = RaceKind::None;
};
std::vector<ChampionshipRace> readChampionshipRaces(dao::Database& db, std::int32_t championshipKey);

// The weeks text (CR LF between) and the stations text (", " between) of the race list.
QString raceWeeks(const std::vector<ChampionshipRace>& races);
QString raceStations(const std::vector<ChampionshipRace>& races);
// A race's column header: week, colour code and the name up to its first blank, station.
QString crosstabHeader(const ChampionshipRace& race);

// The per-race points pages: 14 races to a page, the race at list position j in column
// "F" + (j % 14 + 1) of page j / 14.
constexpr int RacesPerPage = 14;
// Writes the header rows of every page.
void writeCrosstabHeaders(dao::Database& db, const std::vector<ChampionshipRace>& races);
// Writes one scored row's pages: cells[c] is the text of list position c, Null when empty.
class CrosstabResultWriter {
public:
    explicit CrosstabResultWriter(dao::Database& db);
    void write(const QString& idText, const std::vector<Variant>& cells);

private:
    dao::Recordset rs_;
};

// A loft as the standings name it: its number formatted "00", " - " and its name.
QString loftText(const Variant& kodenr, const QString& name);

// One row of Mesterskabsresultat, before the ranking sets Placering and Type.
struct StandingsRow {
    QString slag;
    Variant kodenr;
    QString points;
    Variant points2;
    Variant antFlyvninger = Variant::null();
    Variant antFlyvningerRest = Variant::null();
};
// Adds the rows of one calculation: the texts every row shares are given once.
class StandingsWriter {
public:
    StandingsWriter(dao::Database& db, const Variant& key, const Variant& title, const QString& betingelser,
                    const std::vector<ChampionshipRace>& races);
    void add(const StandingsRow& row);

private:
    dao::Recordset rs_;
    QString key_;
    Variant title_;
    Variant betingelser_;
    QString weeks_;
    QString stations_;
};

// Empties the standings tables (the per-race pages too when asked).
void clearStandings(dao::Database& db, bool perRace);

// The frame of a standings routine: the busy pointer for its length, the key as a number and the
// championship's row handed to the work; the work returns false with the error of a failed race.
// Any error becomes the outcome's text; a key without a row gives missingRowText when one is given.
using StandingsWork = std::function<bool(std::int32_t key, const FieldRow& row, QString& error)>;
StandingsOutcome runStandings(dao::Database& db, const Variant& key, const StandingsWork& work,
                              const QString& missingRowText = QString());

// The key as the number the statements bind; text that is no number fails with type mismatch.
std::int32_t championshipKeyNumber(const Variant& key);

// The error's text of a caught exception.
QString standingsErrorText(const std::exception& e);

} // namespace pv::calc
