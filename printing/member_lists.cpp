/*
 * Keeps the member list and label options in one table and prints from it: the kind in the job
 * picks an entry, whose template and title go on the report, while every kind reads the same
 * statement.
 */
#include "printing/member_lists.h"

#include "platform/value/errors.h"

namespace pv::printing {

const QList<MemberListOption>& memberListOptions()
{
    // Built once, on the first call, so the references and pointers handed out stay valid until
    // the program ends.
    static const QList<MemberListOption> options{
        {"optMedlemsliste", "Medlemsliste", "Medlemsliste", "Medllist.rpt", "Medlemsliste"},
        {"optDetaljeretMedlemsliste", "Medlemsliste (detaljeret)", "Medlemsliste (detaljeret)", "Medllst2.rpt",
         "Medlemsliste"},
        {"optLaserLabels", "Dobbelt-bane-labels laser-print (2 x 8 labels pr. side)", "LaserLabels", "Labels1.rpt",
         "Labels"},
        {QString::fromUtf8("optEndeløseBaner"), QString::fromUtf8("Enkelt-bane-labels endeløse baner"),
         QString::fromUtf8("EndeløseBaner"), "Labels2.rpt", "Labels"},
    };
    return options;
}

PrintOut printMemberList(const Udskriftsjob& job, dao::Database& db)
{
    const MemberListOption* option = nullptr;
    for (const MemberListOption& o : memberListOptions())
        if (o.kind == job.Rapporttype)
            option = &o;
    // Without a match option is still null and must not reach the template lookup below.
    if (!option)
        throw RuntimeError(err::InvalidProcedureCall, QStringLiteral("Ukendt udskrift \"%1\".").arg(job.Rapporttype));
    const QString sql = QString::fromLatin1(kMedlListeSql);
    db.queryDef(QStringLiteral("Q_Print_MedlListe")).setSql(sql);
    PrintOut out;
    out.report = openTemplate(option->templateName);
    out.recordset1 = db.openRecordset(sql, dao::RecordsetType::Snapshot);
    out.report->setReportTitle(option->title);
    return out;
}

} // namespace pv::printing
