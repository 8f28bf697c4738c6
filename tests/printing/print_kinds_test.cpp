#include "print_fixture.h"

#include "core/session.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;

// Every registered kind opens its template under its title; each printing issue adds its kinds.
TEST(PrintKinds, RegisteredKindsOpenTheirTemplateUnderTheirTitle)
{
    const struct {
        const char* kind;
        const char* valg;
        Variant p1, p2;
        std::int16_t flag;
        const char* templateName;
        const char* title;
    } cases[] = {
        {"Medlemsliste", "", {}, {}, 0, "Medllist.rpt", "Medlemsliste"},
        {"Medlemsliste (detaljeret)", "", {}, {}, 0, "Medllst2.rpt", "Medlemsliste"},
        {"LaserLabels", "", {}, {}, 0, "Labels1.rpt", "Labels"},
        {"EndeløseBaner", "", {}, {}, 0, "Labels2.rpt", "Labels"},
        {"Kapflyvningsresultat", "1", Variant(2), {}, 0, "kapres.rpt", "Kapflyvningsresultat"},
        {"Kapflyvningsanmeldelse", "1", {}, Variant("Kapflyvning"), -1, "kapanm.rpt", "Kapflyvningsanmeldelse"},
        {"Korrektionsskema", "1", {}, Variant("Kapflyvning"), -1, "anmeld.rpt", "Korrektionsskema"},
        {"Deltagerliste", "20", {}, Variant("Uge"), -1, "deltlist.rpt", "Deltagerliste"},
        {"Kapflyvningsplan", "1", Variant(1), Variant(1), 0, "Kapplan.rpt", "Kapflyvningsplan"},
        {"Foreningens kapflyvn.regnsk.", "1", {}, Variant("Kapflyvning"), 0, "regnskf.rpt",
         "Foreningens kapflyvn.regnsk."},
        {"Urliste", "20", {}, {}, 0, "urliste.rpt", "Urliste"},
        {"Indberetningsliste", "20", {}, {}, 0, "indblist.rpt", "Indberetningsliste"},
        {"Box-kontrolliste", "20", {}, {}, 0, "boxkontr.rpt", "Box-kontrolliste"},
        {"Stemplingsliste", "", Variant(""), Variant(""), 0, "stempl.rpt", "Stemplingsliste"},
        {"Foreningsvindere", "1", Variant(0), {}, 0, "KapfVind.rpt", "Foreningsvindere"},
        {"Blanket", "Brevduehold", Variant(""), {}, 0, "BlanDueH.rpt", "Blanket Brevduehold"},
        {"Duebestand", "", Variant(1), Variant(0), 0, "duebest.rpt", "Duebestand"},
        {"Afstandsliste", "", Variant(1), Variant(1), 0, "afstands.rpt", "Afstandsliste"},
        {"Årsregnskab", "Forening", Variant(""), {}, 0, "regnsfy.rpt", "Årsregnskab"},
        {"Statistik", "AntalDuer", {}, {}, 0, "duerprre.rpt", "Statistik"},
        {"Præstationskort", "'123-25-0711'", Variant("DSP"), {}, 0, "præskort.rpt", "Præstationskort"},
        {"Udstillingsanmeldelse", "'123-25-0711'", Variant("DSP"), {}, 0, "udstanm.rpt", "Udstillingsanmeldelse"},
        {"Mesterskab", "1", Variant(1), Variant("DM"), 0, "mestdmt.rpt", "Mesterskab"},
        {"DM-valg", "", {}, {}, 0, "DMvalg.rpt", "DM-valg"},
        {"Mesterskabsdiplomer", "1", Variant(""), {}, 0, "mestdipl.rpt", "Mesterskabsdiplomer"},
        {"Kapflyvningsdiplomer", "", Variant(""), Variant(1), 0, "kapfdipl.rpt", "Kapflyvningsdiplomer"},
        {"Olympiade", "", {}, {}, 0, "OL.rpt", "Olympiade"},
    };
    PrintFixture fx;
    fx.addRaceWeek();
    // The cards' pigeon, placed in the private race 97.
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-0711', ?, 'H')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    session().AktuelUge = Variant(PrintFixture::kWeek);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingReportService reports;
        Udskriftsjob j;
        j.Rapporttype = QString::fromUtf8(c.kind);
        j.Valg = c.valg;
        j.Param1 = c.p1;
        j.Param2 = c.p2;
        j.Flag = c.flag;
        ASSERT_TRUE(preparePrintOut(j, fx.db));
        EXPECT_EQ(reports.last().templateName(), c.templateName);
        EXPECT_EQ(reports.last().title, QString::fromUtf8(c.title));
    }
    session().AktuelUge = Variant();
}

TEST(PrintKinds, UnknownKindSaysSoAndOpensNothing)
{
    PrintFixture fx(0);
    RecordingReportService reports;
    for (const char* kind : {"medlemsliste", "Kapflyvningsresultat ", "Noget andet"}) {
        Udskriftsjob j;
        j.Rapporttype = kind;
        try {
            preparePrintOut(j, fx.db);
            ADD_FAILURE() << kind;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Ukendt udskrift: ") + kind + ".");
        }
    }
    EXPECT_TRUE(reports.records().isEmpty());
}
