#pragma once

// The print form's "&Udskriv" commands as rules over plain values: each takes what its page's
// controls show and gives what the command writes into the print request, or why it stops. The
// window reads its controls into the state, applies the result and does what only it can (the
// focus, the busy pointer, the week boxes, the print box).

#include "platform/value/variant.h"
#include "printing/udskriftsjob.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace pv::printing::form {

// The controls the commands store in the request as themselves (read when the print box
// evaluates the field) or give the focus to when they stop. Named after their objectNames.
enum class Control {
    VisAlleSlagIBestand,
    optKontrolliste,
    VaccBilagDato,
    VisAlleSlagIAfstand,
    chkMatrix,
    cmbSlag3,
    LastPosition,
    cboIndbUge,
    cboStemplUge,
    chkKapPlanSektion,
    chkKapPlanPriv,
    chkSport,
    cmbSlag2,
    chkStatMedtagForenFlyvn,
    PraesKortRingnumre,
    PraesKortProc,
    QVNMinAfst,
    SekMinAfst,
    PrivMinAfst,
};

// One option field as a command writes it: left as it was, a plain value, or a control.
struct Field {
    enum class Kind { Keep, Value, Control };
    Kind kind = Kind::Keep;
    Variant value;
    Control control{};

    static Field of(const Variant& v) { return {Kind::Value, v, {}}; }
    static Field of(Control c) { return {Kind::Control, {}, c}; }
};

// What a command writes; an unset field keeps the value an earlier print left.
struct Request {
    std::optional<QString> rapporttype;
    std::optional<QString> valg;
    std::array<Field, 5> params; // Param1 .. Param5
    std::optional<std::int16_t> flag;
    std::optional<std::int16_t> sortering;

    Field& param(int n) { return params[std::size_t(n - 1)]; }
};

// Why a command stops: its message, under "Fejl" with the exclamation mark or plain, and the box
// that takes the focus (with the part of its text to select).
struct Refusal {
    QString text;
    bool titled = true;
    std::optional<Control> focus;
    int selectionStart = -1;
    int selectionLength = 0;
};

// A command's outcome. A refused command still writes what it wrote before it stopped.
struct Outcome {
    Request request;
    std::optional<Refusal> refusal;
};

// Writes `r` into `job`; `control` turns a stored control into its request field.
void apply(const Request& r, Udskriftsjob& job, const std::function<RequestParam(Control)>& control);

// The race grid's current row: its week and key (no row: none).
struct RaceRow {
    Variant uge;
    Variant key;
};

// "Duebestand". The sub-kind boxes and the age options as ticked; the first ticked counts.
struct InventoryState {
    QString loftName; // the loft grid's current loft
    bool young = false, old = false, emptyForm = false; // optVisUnger, optVisGamle, optTomtSkema
    bool foreign = false, vaccination = false, voucher = false, ringSeries = false;
};
Outcome inventory(const InventoryState& s);

// "Afstandsliste".
Outcome distanceList(const QString& loftName);

// "Blanketter": optBlanketBrevduehold or optBlanketImportørReg.
enum class FormKind { None, Brevduehold, ImportoerReg };
Outcome blankForm(FormKind kind);

// "Kapflyvn.res.".
struct RaceResultState {
    std::optional<RaceRow> race;
    bool wholeWeek = false;     // chkVisAlleKapflyvninger3
    bool allCalculated = false; // VisAlleBeregnede
    bool allOverMinimum = false; // VisAlleOverMM
    bool loftsWithoutArrival = false; // VisSlagUdenHjemk
    bool noPoints = false;      // NoPoints
    QString leftOut;            // the week's races the recomputation left out: keys, comma-separated
};
Outcome raceResult(const RaceResultState& s);

// "Kapflyvningsanm.": the entry list, the correction form or the participant list.
struct RaceEntriesState {
    std::optional<RaceRow> race;
    bool wholeWeek = false; // chkVisAlleKapflyvninger
    QString regi;           // cboAnmRegi
    QString loftText;       // DBCombo1
    bool allLofts = false;  // VisAlleSlag
    bool correction = false, emptyCorrection = false, participants = false;
};
Outcome raceEntries(const RaceEntriesState& s);

// "Foren. kap.regns.".
struct ClubAccountsState {
    std::optional<RaceRow> race;
    bool wholeWeek = false; // chkVisAlleKapflyvninger2
    QString regi;           // cboRegnskRegi
    bool byKfk = false;     // chkSorterKFK (else by loft)
};
Outcome clubRaceAccounts(const ClubAccountsState& s);

// "Urliste".
Outcome clockList(const QString& week);

// "Diverse".
enum class DiverseKind { Plan, Reports, BoxCheck, Stamping, Winners };
struct DiverseState {
    DiverseKind kind = DiverseKind::Plan;
    bool planQvn = false;      // chkKapPlanQVN
    QString reportWeek;        // cboIndbUge
    QString stampingLoft;      // cboStemplSlag
    QString stampingRace;      // cboStemplKapfl
    QString winnerPlacings;    // txtAntPlac
};
Outcome diverse(const DiverseState& s);

// "Årsregnskab".
enum class AccountsKind { None, Club, Loft, Prizes };
struct YearlyAccountsState {
    AccountsKind kind = AccountsKind::None;
    QString loftText;        // cmbSlag
    bool weekTotals = false; // chkVisUgeTotaler
};
Outcome yearlyAccounts(const YearlyAccountsState& s);

// "Statistik". The season statistics also need the season's year and the club's own races
// computed: `needsSeason` tells the window to see to both before it writes the request.
enum class StatisticsKind { None, PigeonsPerRegistry, Club, Member };
enum class StatisticsOrder { None, ByWeek, ByMember, WithArrival };
struct StatisticsState {
    StatisticsKind kind = StatisticsKind::None;
    StatisticsOrder order = StatisticsOrder::None;
    QString loftText; // cmbSlag2
};
Outcome statistics(const StatisticsState& s);
bool needsSeason(const StatisticsState& s);

// "Præst.kort": the performance card or the show entry.
struct PerformanceCardState {
    QString rings;          // PræsKortRingnumre
    bool showEntry = false; // optUdstillingsanmeldelse
    bool federation = false, section = false, privateRaces = false; // the three race boxes
    QString share, federationMinimum, sectionMinimum, privateMinimum; // PræsKortProc, the distances
};
Outcome performanceCard(const PerformanceCardState& s);

} // namespace pv::printing::form
