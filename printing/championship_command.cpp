/*
 * Prepares the shared print job for a championship report. A DM choice only records the selected
 * loft, whereas a standings report needs a key, picks a calculation routine by the championship's
 * type and runs it before the report is named. The routines come in as a table of callables, which
 * calculationRoutines() fills with the real calculations. The return value tells the caller
 * whether to go on printing; fields of the job written before a failure keep their new values.
 */
#include "printing/championship_command.h"

#include "calculation/ace_pigeon.h"
#include "calculation/club_championship.h"
#include "calculation/national_championship.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "printing/udskriftsjob.h"

namespace pv::printing {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

StandingsKind standingsKindOf(const Variant& type)
{
    // Null and Empty become an empty text, which matches no name below and ends as Club.
    const QString t = type.isNull() || type.isEmpty() ? QString() : CStr(type);
    for (const char* ace : {"Es-due-koefficient", "Es-due-kilometer", "Due/point", "NO due/point",
                            "NO es-due km-tillæg", "Due/mpm"})
        if (t.compare(u(ace), Qt::CaseInsensitive) == 0)
            return StandingsKind::AcePigeon;
    // Unlike the names above, this one is case-sensitive, so "dm" counts as Club.
    if (t == u("DM"))
        return StandingsKind::NationalChampionship;
    return StandingsKind::Club;
}

const StandingsRoutine& StandingsRoutines::of(StandingsKind kind) const
{
    switch (kind) {
    case StandingsKind::NationalChampionship:
        return nationalChampionship;
    case StandingsKind::AcePigeon:
        return acePigeon;
    default:
        return club;
    }
}

StandingsRoutines calculationRoutines()
{
    StandingsRoutines r;
    r.club = [](dao::Database& db, const Variant& key, bool perRace, bool decimals) {
        return calc::beregnMesterskab(db, key, perRace, decimals);
    };
    r.nationalChampionship = [](dao::Database& db, const Variant& key, bool perRace, bool decimals) {
        return calc::beregnDM(db, key, perRace, decimals);
    };
    r.acePigeon = [](dao::Database& db, const Variant& key, bool perRace, bool decimals) {
        return calc::beregnEsdue(db, key, perRace, decimals);
    };
    return r;
}

bool prepareChampionshipPrint(dao::Database& db, const ChampionshipPrintChoices& choices,
                              const StandingsRoutines& routines)
{
    Udskriftsjob& job = udskriftsjob();
    if (choices.dmChoices) {
        // Keeps what stands before the first separator: "0123 - Loft" gives "0123". Without a
        // separator the selection is empty, and the function still returns true.
        const qsizetype at = choices.dmLoftText.indexOf(u(" - "));
        job.Valg = at < 0 ? QString() : choices.dmLoftText.left(at);
        job.Rapporttype = u("DM-valg");
        return true;
    }
    job.Valg = choices.key.isNull() || choices.key.isEmpty() ? QString() : CStr(choices.key);
    if (job.Valg.isEmpty()) {
        msgBox(u("Der er ikke valgt noget mesterskab."));
        return false;
    }
    // Stored as the Long 1 or 0, not as a Boolean, whose True is -1.
    job.Param1 = Variant(choices.perRace ? 1 : 0);
    job.Param2 = choices.type;
    // The routine receives the key as text, whatever type the choice had, so calculation and
    // report work from the same value.
    const calc::StandingsOutcome outcome =
        routines.of(standingsKindOf(choices.type))(db, Variant(job.Valg), choices.perRace, choices.decimals);
    if (!outcome.ok) {
        // A failure without a message ends silently here; the caller learns of it only through the
        // false result.
        if (!outcome.error.isEmpty())
            showError(outcome.error);
        return false;
    }
    // Set only after a successful calculation, so a failed one leaves the previous report type in
    // the job.
    job.Rapporttype = u("Mesterskab");
    return true;
}

} // namespace pv::printing
