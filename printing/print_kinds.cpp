#include "printing/print_kinds.h"

#include "platform/files/files.h"
#include "platform/report/recordset_rows.h"
#include "platform/system/program.h"
#include "printing/member_lists.h"
#include "printing/race_result.h"
#include "platform/value/errors.h"

#include <QHash>

namespace pv::printing {

namespace {

const QHash<QString, PrintBranch>& branches()
{
    static const QHash<QString, PrintBranch> table = [] {
        QHash<QString, PrintBranch> t;
        for (const MemberListOption& o : memberListOptions())
            t.insert(o.kind, printMemberList);
        t.insert(QStringLiteral("Kapflyvningsresultat"), printRaceResult);
        return t;
    }();
    return table;
}

} // namespace

PrintBranch printBranch(const QString& rapporttype)
{
    return branches().value(rapporttype);
}

std::shared_ptr<report::Report> preparePrintOut(const Udskriftsjob& job, dao::Database& db)
{
    // A copy of the kind, so the branch's own changes to the request cannot switch branches.
    const QString kind = job.Rapporttype;
    const PrintBranch branch = printBranch(kind);
    if (!branch) // nothing is printed; the print box shows the message under "Fejl"
        throw RuntimeError(err::InvalidProcedureCall, QStringLiteral("Ukendt udskrift: ") + kind + QLatin1Char('.'));
    PrintOut out = branch(job, db); // recordset 2 starts empty for every print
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

std::shared_ptr<report::Report> openTemplate(const QString& fileName)
{
    return report::reportService().openReport(files::resolve(Program::appPath(), fileName));
}

} // namespace pv::printing
