/*
 * Maps the text naming a print-out to the function that builds it, and runs that function for a
 * print request. installPrintKinds fills the shell registry; preparePrintOut later looks the kind
 * up, lets its branch open the template and recordsets, checks for an empty print if asked to, and
 * binds the tables to the report. Kinds must therefore be registered before the first print. The
 * remaining functions are shared by the branches: opening a template, the usual one-table
 * print-out, and the message for a print without lines.
 */
#include "printing/print_kinds.h"

#include "platform/dao/recordset.h"
#include "platform/files/files.h"
#include "platform/report/recordset_rows.h"
#include "platform/system/program.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/championship_prints.h"
#include "printing/loft_prints.h"
#include "printing/member_lists.h"
#include "printing/performance_cards.h"
#include "printing/race_entries.h"
#include "printing/race_lists.h"
#include "printing/race_result.h"
#include "printing/season_prints.h"

namespace pv::printing {

// The kind's text is the registry key itself, so a job's Rapporttype has to match it letter for
// letter, accents and full stops included.
void addPrintKind(shell::Registry& r, const QString& rapporttype, PrintBranch branch)
{
    r.add<PrintBranch>(rapporttype, std::move(branch));
}

void installPrintKinds(shell::Registry& r)
{
    // The member list kinds all share one branch. It receives only the job and the database, so
    // the job is where it can tell which list is wanted.
    for (const MemberListOption& o : memberListOptions())
        addPrintKind(r, o.kind, printMemberList);
    addPrintKind(r, QStringLiteral("Kapflyvningsresultat"), printRaceResult);
    addPrintKind(r, QStringLiteral("Kapflyvningsanmeldelse"), printEntryList);
    addPrintKind(r, QStringLiteral("Korrektionsskema"), printCorrectionForm);
    addPrintKind(r, QStringLiteral("Deltagerliste"), printParticipantList);
    addPrintKind(r, QStringLiteral("Kapflyvningsplan"), printRacePlan);
    addPrintKind(r, QStringLiteral("Foreningens kapflyvn.regnsk."), printRaceAccounts);
    addPrintKind(r, QStringLiteral("Urliste"), printClockList);
    addPrintKind(r, QStringLiteral("Indberetningsliste"), printReportList);
    addPrintKind(r, QStringLiteral("Box-kontrolliste"), printCheckList);
    addPrintKind(r, QStringLiteral("Stemplingsliste"), printClockingList);
    addPrintKind(r, QStringLiteral("Foreningsvindere"), printClubWinners);
    addPrintKind(r, QStringLiteral("Blanket"), printLoftForm);
    addPrintKind(r, QStringLiteral("Duebestand"), printInventory);
    addPrintKind(r, QStringLiteral("Afstandsliste"), printDistances);
    addPrintKind(r, QString::fromUtf8("Årsregnskab"), printYearlyAccounts);
    addPrintKind(r, QStringLiteral("Statistik"), printStatistics);
    // Both the performance card and the show entry lead to the same branch, again with only the
    // job to tell them apart.
    addPrintKind(r, QString::fromUtf8("Præstationskort"), printPerformanceCard);
    addPrintKind(r, QStringLiteral("Udstillingsanmeldelse"), printPerformanceCard);
    addPrintKind(r, QStringLiteral("Mesterskab"), printChampionship);
    addPrintKind(r, QStringLiteral("DM-valg"), printDmChoices);
    addPrintKind(r, QStringLiteral("Mesterskabsdiplomer"), printChampionshipDiplomas);
    addPrintKind(r, QStringLiteral("Kapflyvningsdiplomer"), printRaceDiplomas);
    addPrintKind(r, QStringLiteral("Olympiade"), printOlympiad);
}

PrintBranch printBranch(const QString& rapporttype)
{
    const PrintBranch* branch = shell::registry().find<PrintBranch>(rapporttype);
    // An unknown kind gives an empty std::function, which tests false; callers must test it, since
    // calling it would throw std::bad_function_call.
    return branch ? *branch : PrintBranch();
}

std::shared_ptr<report::Report> preparePrintOut(const Udskriftsjob& job, dao::Database& db, EmptyPrint empty)
{
    // A copy of the kind, so the branch's own changes to the request cannot switch branches.
    const QString kind = job.Rapporttype;
    const PrintBranch branch = printBranch(kind);
    if (!branch) // nothing is printed; the print box shows the message under "Fejl"
        throw RuntimeError(err::InvalidProcedureCall, QStringLiteral("Ukendt udskrift: ") + kind + QLatin1Char('.'));
    PrintOut out = branch(job, db); // recordset 2 starts empty for every print
    if (empty == EmptyPrint::SaysSo) {
        // Where the first table is only a heading row it has a row even when there is nothing to
        // print, so the emptiness test must look at the second.
        const std::optional<dao::Recordset>& lines = out.linesInSecondTable ? out.recordset2 : out.recordset1;
        // The test runs before the tables are bound and relies on the branch leaving its recordset
        // at the first row. A branch that set no such recordset is not counted as empty. whyEmpty
        // is called only here, so the queries it may run cost nothing for a print that has lines.
        if (lines && lines->eof())
            throw NothingToPrint(nothingToPrintText(out.report->reportTitle(), out.whyEmpty ? out.whyEmpty() : QString()));
    }
    if (out.recordset1) {
        report::RecordsetRows rows(*out.recordset1);
        out.report->setDataSource(rows, 1);
    }
    if (out.recordset2) {
        report::RecordsetRows rows(*out.recordset2);
        out.report->setDataSource(rows, 2);
    }
    return out.report;
}

QString nothingToPrintText(const QString& title, const QString& why)
{
    const QString nothing = QString::fromUtf8("Der er intet at udskrive på \"%1\"").arg(title);
    // With the title "Urliste" and the reason "x" the text ends in "Urliste": x. and without a
    // reason it ends in a full stop straight after the title.
    return why.isEmpty() ? nothing + QLatin1Char('.') : nothing + QStringLiteral(": ") + why + QLatin1Char('.');
}

void requireLines(dao::Database& db, const QString& source, const QString& nothingText)
{
    // The source is wrapped as a derived table, so it must be a complete SELECT without a closing
    // semicolon. Count(*) gives one row even when the source has none, so value(0) can be read
    // without an eof test.
    const dao::Recordset lines =
        db.openRecordset(QStringLiteral("SELECT Count(*) FROM (") + source + QStringLiteral(") AS Udskrift"),
                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (CLng(lines.value(0)) == 0)
        throw NothingToPrint(nothingText);
}

PrintOut simplePrintOut(const QString& templateName, const QString& source, const QString& title, dao::Database& db)
{
    PrintOut out;
    // The template is opened before the query runs, so if opening it throws, no recordset has been
    // opened.
    out.report = openTemplate(templateName);
    out.recordset1 = db.openRecordset(source, dao::RecordsetType::Snapshot);
    out.report->setReportTitle(title);
    return out;
}

std::shared_ptr<report::Report> openTemplate(const QString& fileName)
{
    return report::reportService().openReport(files::resolve(Program::appPath(), fileName));
}

} // namespace pv::printing
