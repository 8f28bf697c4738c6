#pragma once

#include "print_fixture.h"

#include "platform/forms/mdi_frame.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/report/report_document.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/print_kinds.h"
#include "tests/support/page_check.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/system_fakes.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace pv::test {

// The print kinds over the fixture's race week, the clock on 18 May 2026, printed to a recording
// report service.
class RaceWeekPrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        fx.addRaceWeek();
    }
    void TearDown() override { pv::test::TestClock::reset(); }

    // Prints through the kind's branch and gives the record.
    const RecordingReportService::Record& print(const Udskriftsjob& j)
    {
        printing::preparePrintOut(j, fx.db);
        return reports.last();
    }

    PrintFixture fx;
    RecordingReportService reports;
};

// A print request of a kind with its main choice and first two options.
inline Udskriftsjob printRequest(const char* kind, const QString& valg, const Variant& p1 = {}, const Variant& p2 = {})
{
    Udskriftsjob j;
    j.Rapporttype = QString::fromUtf8(kind);
    j.Valg = valg;
    j.Param1 = p1;
    j.Param2 = p2;
    return j;
}

// A request of each kind of the print box, with the template and title it prints under, over the
// fixture's race week with addKindFixtures.
struct KindCase {
    const char* kind;
    const char* valg;
    Variant p1, p2;
    std::int16_t flag;
    const char* templateName;
    const char* title;

    Udskriftsjob request() const
    {
        Udskriftsjob j = printRequest(kind, QString::fromUtf8(valg), p1, p2);
        j.Flag = flag;
        return j;
    }
};

inline const std::vector<KindCase>& everyKind()
{
    static const std::vector<KindCase> cases{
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
    return cases;
}

// One standings run as the standings routines leave it: `lofts` rows of championship `key` (lofts
// 1, 2, ...), and per-race points over `pages` pages of crosstab cells; `other` rows of another
// championship's key stay beside them (the table is shared).
inline void writeStandings(PrintFixture& fx, int key, const char* title, int lofts, int pages, int other = 0)
{
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    for (const char* t : {"Mesterskabsresultat", "CrosstabResult", "CrosstabHeaders"})
        fx.db.execute(u("Delete From ") + u(t), dao::dbFailOnError);
    const auto row = [&](int k, int placing, int loft) {
        const QString slag = QStringLiteral("%1 %2").arg(loft, 3, 10, QChar('0')).arg(fx.loftName(loft));
        fx.db.execute(u("Insert Into Mesterskabsresultat (MesterskabID, MesterskabTitel, Placering, Kodenr, "
                        "Betingelser, Points, Points2, Type, Slag, KapflUger, KapflStationer, AntFlyvninger, "
                        "AntFlyvningerRest) Values (?, ?, ?, ?, 'De 3 bedste duer pr. flyvning', ?, ?, 'Point', ?, "
                        "'20', 'Hamborg, Bremen', 4, 1)"),
                      dao::dbFailOnError,
                      {Variant(QString::number(k)), Variant(title), Variant(placing), Variant(loft),
                       Variant(QString::number(1000 - placing * 10)), Variant(QString::number(placing * 3)),
                       Variant(slag)});
        for (int page = 1; page <= pages; ++page)
            fx.db.execute(u("Insert Into CrosstabResult (Page, IdText, IdNumber, F1, F2, F14) Values (?, ?, ?, ?, ?, ?)"),
                          dao::dbFailOnError,
                          {Variant(page), Variant(slag), Variant(loft), Variant(QString::number(page * 100 + placing)),
                           Variant(u("-")), Variant(QString::number(placing))});
    };
    for (int p = 1; p <= lofts; ++p)
        row(key, p, p);
    for (int p = 1; p <= other; ++p)
        row(key + 100, p, 20 + p);
    for (int page = 1; page <= pages; ++page)
        fx.db.execute(u("Insert Into CrosstabHeaders (Page, F1, F2, F14) Values (?, ?, ?, ?)"), dao::dbFailOnError,
                      {Variant(page), Variant(QStringLiteral("Uge %1 Hamborg").arg(page)), Variant(u("Uge 21 Bremen")),
                       Variant(u("Uge 30 Skjult"))});
}

// National-championship race choices of lofts 7 and 12 (and one of another championship).
inline void addDmChoices(PrintFixture& fx)
{
    for (const auto& [loft, race] : {std::pair{7, 1}, {7, 2}, {12, 3}, {12, 1}})
        fx.db.execute("Insert Into DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) Values ('DM', ?, ?)",
                      dao::dbFailOnError, {Variant(loft), Variant(race)});
    fx.db.execute("Insert Into DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) Values ('X', 3, 1)", dao::dbFailOnError);
}

// Olympiad results as its calculation leaves them: two categories, two pigeons each, two flights
// per pigeon.
inline void addOlympiad(PrintFixture& fx)
{
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    for (const auto& [cat, title, method] : {std::tuple{"A", "Sprint", "100 points"}, {"K'1", "Koefficient", "Plac.koefficient"}})
        fx.db.execute(u("Insert Into OL_Kategorier (Kategori, Titel, Startår, Slutår, Beregning) Values (?, ?, 2024, "
                        "2026, ?)"),
                      dao::dbFailOnError, {Variant(cat), Variant(title), Variant(method)});
    const struct {
        const char* cat;
        const char* ring;
        int loft;
        double total;
    } pigeons[] = {{"A", "123-25-0701", 7, 150}, {"A", "123-25-1201", 12, 180}, {"K'1", "123-25-0701", 7, 3.5},
                   {"K'1", "123-25-1201", 12, 1.25}};
    for (const auto& p : pigeons) {
        fx.db.execute(u("Insert Into OL_Resultat (Kategori, Ringnummer, Slagnr, Slagnavn, Resultat) Values (?, ?, ?, ?, ?)"),
                      dao::dbFailOnError,
                      {Variant(p.cat), Variant(p.ring), Variant(p.loft), Variant(fx.loftName(p.loft)), Variant(p.total)});
        for (int no = 2; no >= 1; --no)
            fx.db.execute(u("Insert Into OL_Resultat_Flyvninger (Kategori, Ringnummer, KapNo, Delkategori, År, Uge, KK, "
                            "Stationsnr, Stationsnavn, AntDuer, AntSlag, Afstand, Resultat, Placering) Values (?, ?, ?, "
                            "1, 2025, ?, '88', '1', 'Hamborg', 40, 9, 410.5, ?, ?)"),
                          dao::dbFailOnError,
                          {Variant(p.cat), Variant(p.ring), Variant(no), Variant(QString::number(18 + no)),
                           Variant(p.total / 2), Variant(no * 3)});
    }
}

// What the requests of everyKind() need beyond the race week (addRaceWeek): the cards' pigeon,
// placed in the private race 97 and the sport pigeon placed first in it; the week's clocks; the
// standings of championship 1, the national-championship choices and the olympiad's results.
inline void addKindFixtures(PrintFixture& fx)
{
    fx.addClocks();
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-0711', ?, 'H')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    fx.db.execute("UPDATE Deltagere SET SportPlac = 1 WHERE KapflyvningREF = 4 AND [Ring nummer] = '123-25-0711'",
                  dao::dbFailOnError);
    writeStandings(fx, 1, "Foreningsmesterskab", 3, 1);
    addDmChoices(fx);
    addOlympiad(fx);
}

// The values of a column of a report table, one text per row.
// What a person's print of `job` says when there is nothing in it, or "" when it prints.
inline QString nothingToPrintTold(const Udskriftsjob& job, dao::Database& db)
{
    try {
        printing::preparePrintOut(job, db, printing::EmptyPrint::SaysSo);
    } catch (const printing::NothingToPrint& e) {
        return e.text();
    }
    return {};
}

// The one line an empty print of `title` says, with its reason.
inline QString nothingOn(const char* title, const QString& why)
{
    return QString::fromUtf8("Der er intet at udskrive på \"%1\": %2.").arg(QString::fromUtf8(title), why);
}

inline QStringList columnTexts(const report::ReportTable& t, const char* name)
{
    QStringList out;
    for (const auto& row : t.rows)
        out << CStr(row[t.column(QString::fromUtf8(name))]);
    return out;
}

// Compares a page dump with tests/printing/golden/<name>; PEL_WRITE_GOLDEN=1 writes the file
// instead.
inline void expectGolden(const QString& dump, const QString& name)
{
    QFile f(QStringLiteral(PEL_SOURCE_DIR "/tests/printing/golden/") + name);
    if (qEnvironmentVariableIsSet("PEL_WRITE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(dump.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name.toStdString();
}

// The request's pages as the report engine lays them out, whatever service is installed.
inline report::Document renderedPages(const Udskriftsjob& job, PrintFixture& fx)
{
    report::ReportService* previous = report::setReportService(nullptr);
    const auto report = printing::preparePrintOut(job, fx.db);
    report::setReportService(previous);
    return report ? report->render() : report::Document{};
}

// Prints the request through the report engine (whatever service is installed): its pages match
// the golden file column by column, no text on them is cut or crowds another, it writes a PDF, and
// it shows in the viewer with the same pages.
inline void expectPrintsAsGolden(const Udskriftsjob& job, PrintFixture& fx, const QString& golden)
{
    SCOPED_TRACE(golden.toStdString());
    report::ReportService* previous = report::setReportService(nullptr);
    const auto report = printing::preparePrintOut(job, fx.db);
    report::setReportService(previous);
    ASSERT_TRUE(report);
    const report::Document d = report->render();
    expectGolden(report::dumpColumns(d), golden);
    EXPECT_EQ(crowdedTexts(d).join(QLatin1Char('\n')).toStdString(), "");
    const QString pdf = fx.folder.filePath(golden + ".pdf");
    report::writePdf(d, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
    forms::MdiFrame frame;
    report::ReportForm* viewer = report::showReport(report);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), report->reportTitle());
    EXPECT_EQ(viewer->pageCount(), d.pages.size());
}

} // namespace pv::test
