/*
 * Turns the choices on the print form into a print request, or into a refusal with its message
 * and, for some, the control to focus. Each command takes a plain state and returns an Outcome;
 * apply then writes a Request into the print job, reading the fields named by control through a
 * callback at that moment. Some commands write request fields before they check, so a refused
 * Outcome can be partly filled.
 */
#include "printing/print_form_commands.h"

#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/performance_cards.h"
#include "printing/print_form_request.h"

namespace pv::printing::form {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

Refusal titled(const QString& text, std::optional<Control> focus = std::nullopt)
{
    return Refusal{text, true, focus};
}

Refusal plain(const QString& text) { return Refusal{text, false, std::nullopt}; }

Variant flagValue(bool on) { return Variant(on ? 1 : 0); }

// Runs a command's steps; a value error on the way stops it under "Fejl" with what it wrote so far.
template <typename Steps>
Outcome run(Steps steps)
{
    Outcome out;
    try {
        steps(out);
    } catch (const RuntimeError& e) {
        out.refusal = titled(e.text());
    }
    return out;
}

// The race's main choice: its week when the whole week is printed, else its key.
QString raceChoice(const RaceRow& race, bool wholeWeek) { return CStr(wholeWeek ? race.uge : race.key); }

// A single race gives "Kapflyvning" whatever regi holds; a whole week gives regi, or "Uge" when
// that is empty.
QString scope(bool wholeWeek, const QString& regi)
{
    if (!wholeWeek)
        return QStringLiteral("Kapflyvning");
    return regi.isEmpty() ? QStringLiteral("Uge") : regi;
}

const QString kNoRace = u("Der er ikke valgt nogen kapflyvning.");

} // namespace

// What the request leaves unset keeps its old value in the job. A refusal is not seen here, so the
// caller has to heed it before calling.
void apply(const Request& r, Udskriftsjob& job, const std::function<RequestParam(Control)>& control)
{
    if (r.rapporttype)
        job.Rapporttype = *r.rapporttype;
    if (r.valg)
        job.Valg = *r.valg;
    RequestParam* params[] = {&job.Param1, &job.Param2, &job.Param3, &job.Param4, &job.Param5};
    // Index 0 fills Param1; r.params may hold at most as many entries as the array above.
    for (std::size_t i = 0; i < r.params.size(); ++i) {
        const Field& f = r.params[i];
        if (f.kind == Field::Kind::Value)
            *params[i] = f.value;
        else if (f.kind == Field::Kind::Control)
            *params[i] = control(f.control);
    }
    if (r.flag)
        job.Flag = *r.flag;
    if (r.sortering)
        job.Sortering = *r.sortering;
}

Outcome inventory(const InventoryState& s)
{
    Outcome out;
    Request& r = out.request;
    r.rapporttype = QStringLiteral("Duebestand");
    r.valg = s.loftName;
    r.param(1) = Field::of(Control::VisAlleSlagIBestand);
    // The first flag set wins: young gives 1 even if old is set too, and no flag gives 0, all
    // ages.
    r.param(2) = Field::of(Variant(s.young ? 1 : s.old ? 2 : s.emptyForm ? 3 : 0));
    // The order of the tests decides here as well: foreign and vaccination together give 3.
    const int kind = s.foreign ? 3 : s.vaccination ? 1 : s.voucher ? 2 : s.ringSeries ? 4 : 0;
    r.param(3) = Field::of(Variant(kind));
    // Param4 is the control list switch for 3 and 1 and the voucher date for 2; for 0 and 4 it
    // stays unset.
    if (kind == 3 || kind == 1)
        r.param(4) = Field::of(Control::optKontrolliste);
    else if (kind == 2)
        r.param(4) = Field::of(Control::VaccBilagDato);
    return out;
}

Outcome distanceList(const QString& loftName)
{
    Outcome out;
    out.request.rapporttype = QStringLiteral("Afstandsliste");
    out.request.valg = loftName;
    out.request.param(1) = Field::of(Control::VisAlleSlagIAfstand);
    out.request.param(2) = Field::of(Control::chkMatrix);
    return out;
}

Outcome blankForm(FormKind kind)
{
    Outcome out;
    out.request.rapporttype = QStringLiteral("Blanket");
    // The print type is already in the request when this refuses, but Valg is not.
    if (kind == FormKind::None) {
        out.refusal = titled(u("Vælg en blanket."));
        return out;
    }
    out.request.valg = kind == FormKind::Brevduehold ? QStringLiteral("Brevduehold") : u("ImportørReg");
    out.request.param(1) = Field::of(Control::cmbSlag3);
    return out;
}

Outcome raceResult(const RaceResultState& s)
{
    return run([&](Outcome& out) {
        if (!s.race) {
            out.refusal = titled(u("Der er ingen aktuel post."));
            return;
        }
        Request& r = out.request;
        r.rapporttype = QStringLiteral("Kapflyvningsresultat");
        // The whole week is asked for with "-1" and the race's key is then not passed on, though
        // the check above still wants a race chosen.
        r.valg = s.wholeWeek ? QStringLiteral("-1") : CStr(s.race->key);
        r.param(1) = Field::of(Variant(s.allCalculated ? 2 : (s.allOverMinimum ? 1 : 0)));
        r.param(2) = Field::of(Control::LastPosition);
        r.param(3) = Field::of(flagValue(s.loftsWithoutArrival));
        r.param(4) = Field::of(flagValue(s.noPoints));
        r.param(5) = Field::of(Variant(s.leftOut));
    });
}

// Scope, race, loft and flag are written before the two checks, so they survive a refusal; the
// print type comes last and is set for an accepted request alone.
Outcome raceEntries(const RaceEntriesState& s)
{
    return run([&](Outcome& out) {
        Request& r = out.request;
        r.param(2) = Field::of(Variant(scope(s.wholeWeek, s.regi)));
        r.valg = s.race ? raceChoice(*s.race, s.wholeWeek) : QString();
        // A loft text without " - " names no loft.
        const QString loft = loftNameOf(s.loftText).value_or(QString());
        r.param(1) = Field::of(Variant(loft));
        r.flag = s.allLofts ? -1 : 0;
        // Catches a missing race and also one whose key or week is an empty text.
        if (r.valg->isEmpty()) {
            out.refusal = plain(kNoRace);
            return;
        }
        // With allLofts set an empty loft is accepted. The race is checked first, so its message
        // wins when both are missing.
        if (loft.isEmpty() && !s.allLofts) {
            out.refusal = plain(u("Der er ikke valgt noget slag."));
            return;
        }
        if (s.correction) {
            r.rapporttype = QStringLiteral("Korrektionsskema");
            r.param(3) = Field::of(Variant(s.emptyCorrection));
        } else {
            r.rapporttype = s.participants ? QStringLiteral("Deltagerliste") : QStringLiteral("Kapflyvningsanmeldelse");
        }
    });
}

Outcome clubRaceAccounts(const ClubAccountsState& s)
{
    return run([&](Outcome& out) {
        Request& r = out.request;
        r.param(2) = Field::of(Variant(scope(s.wholeWeek, s.regi)));
        // For a single race Param1 stays unset, as byKfk is not asked then.
        if (s.wholeWeek)
            r.param(1) = Field::of(Variant(s.byKfk ? QStringLiteral("KFK") : QStringLiteral("Slag")));
        r.valg = s.race ? raceChoice(*s.race, s.wholeWeek) : QString();
        if (r.valg->isEmpty()) {
            out.refusal = plain(kNoRace);
            return;
        }
        r.rapporttype = QStringLiteral("Foreningens kapflyvn.regnsk.");
    });
}

Outcome clockList(const QString& week)
{
    Outcome out;
    out.request.rapporttype = QStringLiteral("Urliste");
    out.request.valg = week;
    return out;
}

Outcome diverse(const DiverseState& s)
{
    Outcome out;
    Request& r = out.request;
    switch (s.kind) {
    case DiverseKind::Plan:
        r.rapporttype = QStringLiteral("Kapflyvningsplan");
        r.valg = s.planQvn ? QStringLiteral("1") : QStringLiteral("0");
        r.param(1) = Field::of(Control::chkKapPlanSektion);
        r.param(2) = Field::of(Control::chkKapPlanPriv);
        break;
    case DiverseKind::Reports:
    case DiverseKind::BoxCheck:
        // Both week lists refuse before writing anything, so the request stays empty.
        if (s.reportWeek.isEmpty()) {
            out.refusal = titled(QStringLiteral("Angiv uge."), Control::cboIndbUge);
            break;
        }
        r.rapporttype = s.kind == DiverseKind::Reports ? QStringLiteral("Indberetningsliste")
                                                       : QStringLiteral("Box-kontrolliste");
        r.valg = s.reportWeek;
        break;
    case DiverseKind::Stamping: {
        r.rapporttype = QStringLiteral("Stemplingsliste");
        r.valg = loftNameOf(s.stampingLoft).value_or(QString());
        r.param(1) = Field::of(Control::cboStemplUge);
        // The race combo lists "<colour code> - <station>".
        const int sep = s.stampingRace.indexOf(QStringLiteral(" - "));
        // "12 - Station" gives "12", cut at the first separator; a text without one gives an empty
        // Param2 and no refusal.
        r.param(2) = Field::of(Variant(sep < 0 ? QString() : s.stampingRace.left(sep)));
        break;
    }
    case DiverseKind::Winners:
        r.rapporttype = QStringLiteral("Foreningsvindere");
        r.valg = s.winnerPlacings;
        r.param(1) = Field::of(Control::chkSport);
        break;
    }
    return out;
}

// Without a type nothing is written. With one, the loft name is passed on whichever type was
// chosen, even when it is empty.
Outcome yearlyAccounts(const YearlyAccountsState& s)
{
    Outcome out;
    Request& r = out.request;
    switch (s.kind) {
    case AccountsKind::None:
        out.refusal = titled(u("Der er ikke valgt regnskabstype."));
        return out;
    case AccountsKind::Club:
        r.valg = QStringLiteral("Forening");
        break;
    case AccountsKind::Loft:
        r.valg = QStringLiteral("Slag");
        break;
    case AccountsKind::Prizes:
        r.valg = u("Præmier");
        break;
    }
    // A loft text without " - " names no loft.
    r.param(1) = Field::of(Variant(loftNameOf(s.loftText).value_or(QString())));
    r.flag = s.weekTotals ? -1 : 0;
    r.rapporttype = u("Årsregnskab");
    return out;
}

// statistics() does not test for a season itself, so a caller has to ask here; the count per
// registry does without one.
bool needsSeason(const StatisticsState& s)
{
    return s.kind == StatisticsKind::Club || s.kind == StatisticsKind::Member;
}

Outcome statistics(const StatisticsState& s)
{
    Outcome out;
    Request& r = out.request;
    if (s.kind == StatisticsKind::None) {
        out.refusal = titled(u("Der er ikke valgt statistikrapport."));
        return out;
    }
    // This report takes neither loft nor order: Sortering, Param1 and Param2 stay unset.
    if (s.kind == StatisticsKind::PigeonsPerRegistry) {
        r.valg = QStringLiteral("AntalDuer");
    } else {
        const bool member = s.kind == StatisticsKind::Member;
        const std::optional<QString> loft = loftNameOf(s.loftText);
        // A text that names no loft and an empty name are refused alike, for the member report;
        // the club report ignores the loft text and sends an empty Param1.
        if (member && (!loft || loft->isEmpty())) {
            out.refusal = titled(u("Der er ikke angivet noget slag."), Control::cmbSlag2);
            return out;
        }
        if (s.order == StatisticsOrder::None) {
            out.refusal = titled(u("Vælg alle duer eller kun duer med hjemkomst."));
            return out;
        }
        r.sortering = s.order == StatisticsOrder::ByWeek ? 1 : s.order == StatisticsOrder::ByMember ? 2 : 3;
        r.valg = QStringLiteral("Stat");
        r.param(1) = Field::of(Variant(member ? *loft : QString()));
        r.param(2) = Field::of(Control::chkStatMedtagForenFlyvn);
    }
    r.rapporttype = QStringLiteral("Statistik");
    return out;
}

// The rings are checked before the four numbers, and the first fault decides the message and the
// focus. The request is written after the last check, so a refused one is empty.
Outcome performanceCard(const PerformanceCardState& s)
{
    Outcome out;
    // The parser would refuse an empty text too; caught here, it gets the hint on the format
    // instead.
    if (s.rings.isEmpty()) {
        out.refusal = titled(u("Indtast et eller flere ringnumre i formatet ###-##-####. Flere ringnumre adskilles "
                               "med komma."),
                             Control::PraesKortRingnumre);
        return out;
    }
    const RingList rings = parseRingList(s.rings);
    if (!rings.ok()) {
        out.refusal = titled(u("Ugyldigt ringnummer. Angiv ringnumre i formen ###-##-####"), Control::PraesKortRingnumre);
        // The parser was given the typed text unchanged, so its offsets fit as a selection.
        out.refusal->selectionStart = rings.faultStart;
        out.refusal->selectionLength = rings.faultLength;
        return out;
    }
    // The distances and the share are read before the print box opens, so a wrong one is told here.
    const std::pair<const QString&, Control> numbers[] = {{s.share, Control::PraesKortProc},
                                                          {s.federationMinimum, Control::QVNMinAfst},
                                                          {s.sectionMinimum, Control::SekMinAfst},
                                                          {s.privateMinimum, Control::PrivMinAfst}};
    for (const auto& [text, box] : numbers) {
        // A blank box passes: statementNumber answers it with an empty text, not nullopt, and it
        // means no limit.
        if (!statementNumber(text)) {
            out.refusal = titled(u("Ugyldig talværdi."), box);
            return out;
        }
    }
    Request& r = out.request;
    r.rapporttype = s.showEntry ? QStringLiteral("Udstillingsanmeldelse") : u("Præstationskort");
    r.valg = rings.inList;
    const auto mark = [](bool on, char letter) { return on ? QLatin1Char(letter) : QLatin1Char(' '); };
    // The place of a letter counts, since cardStatement reads by index: federation and private
    // without section give "D P".
    r.param(1) = Field::of(Variant(QString(mark(s.federation, 'D')) + mark(s.section, 'S') + mark(s.privateRaces, 'P')));
    // These go as controls, to be read when apply runs, not as the texts checked above.
    r.param(2) = Field::of(Control::PraesKortProc);
    r.param(3) = Field::of(Control::QVNMinAfst);
    r.param(4) = Field::of(Control::SekMinAfst);
    r.param(5) = Field::of(Control::PrivMinAfst);
    return out;
}

} // namespace pv::printing::form
