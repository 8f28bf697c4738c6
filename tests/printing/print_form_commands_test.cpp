// The print form's commands as rules over plain values: what each writes into the print request,
// and why it stops.

#include "platform/value/conversions.h"
#include "printing/print_form_commands.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace pv;
using namespace pv::printing::form;

namespace {

QString controlName(Control c)
{
    // Indexed by the enumerator's value, so the names have to stand in the order of Control. An
    // enumerator added in the middle shifts the names after it, and one past the 19 listed here
    // reads beyond the array.
    static const char* const names[] = {"VisAlleSlagIBestand", "optKontrolliste", "VaccBilagDato",
                                        "VisAlleSlagIAfstand", "chkMatrix", "cmbSlag3", "LastPosition",
                                        "cboIndbUge", "cboStemplUge", "chkKapPlanSektion", "chkKapPlanPriv",
                                        "chkSport", "cmbSlag2", "chkStatMedtagForenFlyvn", "PraesKortRingnumre",
                                        "PraesKortProc", "QVNMinAfst", "SekMinAfst", "PrivMinAfst"};
    return QString::fromUtf8(names[int(c)]);
}

// An outcome in one line: the fields written ("R" Rapporttype, "V" Valg, "1".."5" the options,
// "F" Flag, "S" Sortering; a stored control as "@name"), then "!" and the refusal: "Fejl:" when
// titled, the text, "@" the box that takes the focus and the selection.
std::string describe(const Outcome& o)
{
    // A field that was not set adds no part, while one set to an empty text does: `V=` means
    // written as empty, no V at all means left alone. An expected line therefore also fails when a
    // command writes a field too many.
    QStringList parts;
    const Request& r = o.request;
    if (r.rapporttype)
        parts << "R=" + *r.rapporttype;
    if (r.valg)
        parts << "V=" + *r.valg;
    // params counts from 0, the printed options from 1: params[0] shows as `1=`. A field that is
    // neither a value nor a control is skipped.
    for (int i = 0; i < 5; ++i) {
        const Field& f = r.params[std::size_t(i)];
        if (f.kind == Field::Kind::Value)
            parts << QString::number(i + 1) + "=" + CStr(f.value);
        else if (f.kind == Field::Kind::Control)
            parts << QString::number(i + 1) + "=@" + controlName(f.control);
    }
    if (r.flag)
        parts << "F=" + QString::number(*r.flag);
    if (r.sortering)
        parts << "S=" + QString::number(*r.sortering);
    // Comes after the fields, as a command may already have written some of them when it refuses.
    if (o.refusal) {
        QString refusal = "! " + QString(o.refusal->titled ? "Fejl:" : "") + o.refusal->text;
        if (o.refusal->focus)
            refusal += " @" + controlName(*o.refusal->focus);
        // A negative start means that nothing is to be selected; a start of 0 counts as a
        // selection.
        if (o.refusal->selectionStart >= 0)
            refusal += QString(" [%1,%2]").arg(o.refusal->selectionStart).arg(o.refusal->selectionLength);
        parts << refusal;
    }
    return parts.join(' ').toStdString();
}

// `run` delays the command until expectCases calls it, so building the table executes nothing, and
// `name` identifies the failing row.
struct Case {
    const char* name;
    std::function<Outcome()> run;
    const char* expected;
};

void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.run()), c.expected) << c.name;
}

// Week 20 and key 3 differ, so an expected `V=20` or `V=3` tells whether the command took the week
// or the race.
const RaceRow kRace{Variant(20), Variant(3)};

} // namespace

TEST(PrintFormCommands, LoftPages)
{
    // Makes a case from one change to a plain state. The inner call is qualified because the local
    // lambda hides the function of the same name.
    const auto inventory = [](auto change) {
        return [change] {
            InventoryState s;
            s.loftName = "Ole";
            change(s);
            return printing::form::inventory(s);
        };
    };
    // Option 2 is the age choice (0 all, 1 young, 2 old, 3 the empty form) and option 3 the
    // sub-kind (0 none, 1 vaccination, 2 voucher, 3 foreign, 4 ring series). The sub-kind also
    // decides what option 4 points to: the date box for the voucher, the control list box for
    // vaccination and foreign pigeons, nothing for ring series or the plain list. With foreign and
    // vaccination both set, foreign wins.
    expectCases({
        {"all pigeons", inventory([](InventoryState&) {}), "R=Duebestand V=Ole 1=@VisAlleSlagIBestand 2=0 3=0"},
        {"young, vaccination form", inventory([](InventoryState& s) { s.young = s.vaccination = true; }),
         "R=Duebestand V=Ole 1=@VisAlleSlagIBestand 2=1 3=1 4=@optKontrolliste"},
        {"foreign before vaccination", inventory([](InventoryState& s) { s.old = s.foreign = s.vaccination = true; }),
         "R=Duebestand V=Ole 1=@VisAlleSlagIBestand 2=2 3=3 4=@optKontrolliste"},
        {"voucher takes its date", inventory([](InventoryState& s) { s.voucher = true; }),
         "R=Duebestand V=Ole 1=@VisAlleSlagIBestand 2=0 3=2 4=@VaccBilagDato"},
        {"ring series leave Param4", inventory([](InventoryState& s) { s.emptyForm = s.ringSeries = true; }),
         "R=Duebestand V=Ole 1=@VisAlleSlagIBestand 2=3 3=4"},
        {"distance list", [] { return distanceList(""); }, "R=Afstandsliste V= 1=@VisAlleSlagIAfstand 2=@chkMatrix"},
        {"no blank form chosen", [] { return blankForm(FormKind::None); }, "R=Blanket ! Fejl:Vælg en blanket."},
        {"importer form", [] { return blankForm(FormKind::ImportoerReg); }, "R=Blanket V=ImportørReg 1=@cmbSlag3"},
    });
}

TEST(PrintFormCommands, RaceResultAndEntries)
{
    const auto result = [](auto change) {
        return [change] {
            RaceResultState s;
            s.race = kRace;
            change(s);
            return raceResult(s);
        };
    };
    const auto entries = [](auto change) {
        return [change] {
            RaceEntriesState s;
            s.race = kRace;
            // The loft's name holds the separator itself, so these cases fail if the text is cut
            // at the last ` - ` instead of the first.
            s.loftText = "7 - Ole - Hansen";
            change(s);
            return raceEntries(s);
        };
    };
    // A result print carries the race key, or -1 for the whole week, and option 1 tells which
    // races: 2 all calculated, 1 all over the minimum, 0 neither; with both ticked 2 wins. An
    // entry list carries the key or the week number, with its scope in option 2. The refusals show
    // the order of the work: without a race the options are written but no Rapporttype, and a Null
    // week stops at the conversion, when option 2 is the one field written.
    expectCases({
        {"result without a race", result([](RaceResultState& s) { s.race.reset(); }),
         "! Fejl:Der er ingen aktuel post."},
        {"result of one race", result([](RaceResultState& s) { s.allOverMinimum = s.noPoints = true; }),
         "R=Kapflyvningsresultat V=3 1=1 2=@LastPosition 3=0 4=1 5="},
        {"result of the week, all calculated first",
         result([](RaceResultState& s) { s.wholeWeek = s.allCalculated = s.allOverMinimum = s.loftsWithoutArrival = true; }),
         "R=Kapflyvningsresultat V=-1 1=2 2=@LastPosition 3=1 4=0 5="},
        {"result of the week without the races left out",
         result([](RaceResultState& s) { s.wholeWeek = true, s.leftOut = "2,5"; }),
         "R=Kapflyvningsresultat V=-1 1=0 2=@LastPosition 3=0 4=0 5=2,5"},
        {"entry list of a race and a loft", entries([](RaceEntriesState&) {}),
         "R=Kapflyvningsanmeldelse V=3 1=Ole - Hansen 2=Kapflyvning F=0"},
        {"the week of one registry, all lofts",
         entries([](RaceEntriesState& s) { s.wholeWeek = s.allLofts = true, s.regi = "QVN", s.loftText.clear(); }),
         "R=Kapflyvningsanmeldelse V=20 1= 2=QVN F=-1"},
        {"the week of every registry", entries([](RaceEntriesState& s) { s.wholeWeek = s.participants = true; }),
         "R=Deltagerliste V=20 1=Ole - Hansen 2=Uge F=0"},
        {"empty correction form", entries([](RaceEntriesState& s) { s.correction = s.emptyCorrection = true; }),
         "R=Korrektionsskema V=3 1=Ole - Hansen 2=Kapflyvning 3=True F=0"},
        {"no race: what was written stays", entries([](RaceEntriesState& s) { s.race.reset(); }),
         "V= 1=Ole - Hansen 2=Kapflyvning F=0 ! Der er ikke valgt nogen kapflyvning."},
        {"a name typed freely is no loft", entries([](RaceEntriesState& s) { s.loftText = "Ole Hansen"; }),
         "V=3 1= 2=Kapflyvning F=0 ! Der er ikke valgt noget slag."},
        {"a number without a name is no loft", entries([](RaceEntriesState& s) { s.loftText = "7 - "; }),
         "V=3 1= 2=Kapflyvning F=0 ! Der er ikke valgt noget slag."},
        {"a race without a week stops under Fejl",
         entries([](RaceEntriesState& s) { s.wholeWeek = true, s.race = RaceRow{Variant::null(), Variant(3)}; }),
         "2=Uge ! Fejl:Ugyldig brug af Null"},
    });
}

TEST(PrintFormCommands, ClubAccountsClocksAndOtherLists)
{
    const auto accounts = [](auto change) {
        return [change] {
            ClubAccountsState s;
            s.race = kRace;
            change(s);
            return clubRaceAccounts(s);
        };
    };
    const auto other = [](auto change) {
        return [change] {
            DiverseState s;
            change(s);
            return diverse(s);
        };
    };
    // The accounts get a sort order in option 1 for a whole week alone: KFK when asked for,
    // otherwise Slag. The stamping list keeps the loft's name, after the separator, but the race's
    // number, before it; text without a separator gives an empty field and no refusal.
    expectCases({
        {"accounts of one race", accounts([](ClubAccountsState&) {}),
         "R=Foreningens kapflyvn.regnsk. V=3 2=Kapflyvning"},
        {"accounts of the week by KFK", accounts([](ClubAccountsState& s) { s.wholeWeek = s.byKfk = true; }),
         "R=Foreningens kapflyvn.regnsk. V=20 1=KFK 2=Uge"},
        {"accounts of a registry's week by loft", accounts([](ClubAccountsState& s) { s.wholeWeek = true, s.regi = "Privat"; }),
         "R=Foreningens kapflyvn.regnsk. V=20 1=Slag 2=Privat"},
        {"accounts without a race", accounts([](ClubAccountsState& s) { s.race.reset(); }),
         "V= 2=Kapflyvning ! Der er ikke valgt nogen kapflyvning."},
        {"clock list", [] { return clockList("21"); }, "R=Urliste V=21"},
        {"race plan", other([](DiverseState&) {}),
         "R=Kapflyvningsplan V=0 1=@chkKapPlanSektion 2=@chkKapPlanPriv"},
        {"report list without a week", other([](DiverseState& s) { s.kind = DiverseKind::Reports; }),
         "! Fejl:Angiv uge. @cboIndbUge"},
        {"box check list", other([](DiverseState& s) { s.kind = DiverseKind::BoxCheck, s.reportWeek = "20"; }),
         "R=Box-kontrolliste V=20"},
        {"stamping list", other([](DiverseState& s) {
             s.kind = DiverseKind::Stamping, s.stampingLoft = "7 - Ole", s.stampingRace = "91 - Bremen";
         }),
         "R=Stemplingsliste V=Ole 1=@cboStemplUge 2=91"},
        {"stamping list, race and loft typed freely", other([](DiverseState& s) {
             s.kind = DiverseKind::Stamping, s.stampingLoft = "Ole", s.stampingRace = "91";
         }),
         "R=Stemplingsliste V= 1=@cboStemplUge 2="},
        {"club winners", other([](DiverseState& s) { s.kind = DiverseKind::Winners, s.winnerPlacings = "3"; }),
         "R=Foreningsvindere V=3 1=@chkSport"},
    });
}

TEST(PrintFormCommands, SeasonPages)
{
    // Copies the loft pointer, not its text, which holds because the cases pass string literals.
    const auto stats = [](StatisticsKind kind, StatisticsOrder order, const char* loft) {
        return [=] { return statistics({kind, order, loft}); };
    };
    // The base state passes the checks: a well-formed ring, two kinds of race and a share of 25. A
    // refusal in a case therefore comes from what that case changed.
    const auto card = [](auto change) {
        return [change] {
            PerformanceCardState s;
            s.rings = "123-25-0701";
            s.federation = s.privateRaces = true;
            s.share = "25";
            change(s);
            return performanceCard(s);
        };
    };
    // `S` is 3 for a club with arrivals and 2 for a list by member; the club statistics drop the
    // loft even when one is given. In the row with two rings the first takes positions 0 to 10 and
    // the comma 11, so the wrong one is selected from 12 with its 10 characters. Numbers may have
    // a decimal comma, so `1,5` passes where `x` and `2x` are refused.
    expectCases({
        {"no accounts kind", [] { return yearlyAccounts({}); }, "! Fejl:Der er ikke valgt regnskabstype."},
        {"prizes of a loft with week totals",
         [] { return yearlyAccounts({AccountsKind::Prizes, "7 - Ole", true}); },
         "R=Årsregnskab V=Præmier 1=Ole F=-1"},
        {"club accounts ignore a free text", [] { return yearlyAccounts({AccountsKind::Club, "Ole", false}); },
         "R=Årsregnskab V=Forening 1= F=0"},
        {"no statistics", stats(StatisticsKind::None, StatisticsOrder::ByWeek, ""),
         "! Fejl:Der er ikke valgt statistikrapport."},
        {"pigeons per registry", stats(StatisticsKind::PigeonsPerRegistry, StatisticsOrder::None, ""),
         "R=Statistik V=AntalDuer"},
        {"member without a loft", stats(StatisticsKind::Member, StatisticsOrder::ByWeek, "7 - "),
         "! Fejl:Der er ikke angivet noget slag. @cmbSlag2"},
        {"club without an order", stats(StatisticsKind::Club, StatisticsOrder::None, ""),
         "! Fejl:Vælg alle duer eller kun duer med hjemkomst."},
        {"club with arrivals", stats(StatisticsKind::Club, StatisticsOrder::WithArrival, "7 - Ole"),
         "R=Statistik V=Stat 1= 2=@chkStatMedtagForenFlyvn S=3"},
        {"member by member", stats(StatisticsKind::Member, StatisticsOrder::ByMember, "7 - Ole"),
         "R=Statistik V=Stat 1=Ole 2=@chkStatMedtagForenFlyvn S=2"},
        {"performance card", card([](PerformanceCardState&) {}),
         "R=Præstationskort V='123-25-0701' 1=D P 2=@PraesKortProc 3=@QVNMinAfst 4=@SekMinAfst 5=@PrivMinAfst"},
        {"show entry, a Danish decimal", card([](PerformanceCardState& s) { s.showEntry = true, s.sectionMinimum = "1,5"; }),
         "R=Udstillingsanmeldelse V='123-25-0701' 1=D P 2=@PraesKortProc 3=@QVNMinAfst 4=@SekMinAfst "
         "5=@PrivMinAfst"},
        {"no rings", card([](PerformanceCardState& s) { s.rings.clear(); }),
         "! Fejl:Indtast et eller flere ringnumre i formatet ###-##-####. Flere ringnumre adskilles med komma. "
         "@PraesKortRingnumre"},
        {"a wrong ring is selected", card([](PerformanceCardState& s) { s.rings = "111-22-3333,44-55-6666"; }),
         "! Fejl:Ugyldigt ringnummer. Angiv ringnumre i formen ###-##-#### @PraesKortRingnumre [12,10]"},
        {"a wrong distance takes the focus", card([](PerformanceCardState& s) { s.privateMinimum = "x"; }),
         "! Fejl:Ugyldig talværdi. @PrivMinAfst"},
        {"a wrong share", card([](PerformanceCardState& s) { s.share = "2x"; }),
         "! Fejl:Ugyldig talværdi. @PraesKortProc"},
    });
    EXPECT_TRUE(needsSeason({StatisticsKind::Member, StatisticsOrder::ByWeek, ""}));
    EXPECT_FALSE(needsSeason({StatisticsKind::PigeonsPerRegistry, StatisticsOrder::None, ""}));
}

TEST(PrintFormCommands, ApplyWritesOnlyTheFieldsACommandSets)
{
    // Old values stand in the fields first, so a field that apply touches without being asked
    // shows as changed.
    Udskriftsjob job;
    job.Rapporttype = "Gammel";
    job.Valg = "1";
    job.Param3 = Variant("fra før");
    job.Param4 = Variant("fra før");
    job.Sortering = 2;
    Request r;
    r.valg = "Ny";
    // param() counts from 1, unlike the params array: this is Param1 and the next line Param4.
    r.param(1) = Field::of(Variant(5));
    r.param(4) = Field::of(Control::chkMatrix);
    r.flag = -1;
    int reads = 0;
    // apply asks this resolver for a stored control; the request holds one, so a call for another
    // control fails the test. The reader it returns counts its calls through `reads`.
    apply(r, job, [&](Control c) {
        EXPECT_EQ(c, Control::chkMatrix);
        return RequestParam::reader([&] {
            ++reads;
            return Variant(7);
        });
    });
    EXPECT_EQ(job.Rapporttype, "Gammel");
    EXPECT_EQ(job.Valg, "Ny");
    EXPECT_EQ(CInt(job.Param1.value()), 5);
    EXPECT_EQ(CStr(job.Param3.value()), "fra før");
    // apply has stored the reader without running it; the value() call below does that and brings
    // the count to 1. What the control holds at that later moment is what the field gives.
    EXPECT_EQ(reads, 0) << "a stored control is read when the field is evaluated";
    EXPECT_EQ(CInt(job.Param4.value()), 7);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(job.Flag, -1);
    EXPECT_EQ(job.Sortering, 2);
}
