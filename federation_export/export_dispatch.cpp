/*
 * Checks an export request before it starts, words the refusals, and hands the request to the
 * export that fits its item. checkRequest gives a Refusal and refusalText its message; runExport
 * repeats none of these checks, so checkRequest belongs before it. The week helpers turn the week
 * box text into a number and use it as a query parameter.
 */
#include "federation_export/export_dispatch.h"

#include "federation_export/register_exports.h"
#include "federation_export/section_export.h"
#include "federation_export/weekly_report.h"
#include "platform/dao/dao_error.h"
#include "platform/interaction/interaction.h"

#include <QDir>

namespace pv::fedexport {

// The first failing test wins: with neither item nor week, the answer is NoItem. The week is
// tested only for being empty, so "abc" passes here and throws later in weekNumber.
Refusal checkRequest(const ExportRequest& request)
{
    if (request.item < 0 || request.item >= kItemCount)
        return Refusal::NoItem;
    if (request.week.isEmpty() && itemNeedsWeek(request.item))
        return Refusal::NoWeek;
    if ((request.medium == Medium::Mail || request.medium == Medium::MailOutlook) && request.email.isEmpty())
        return Refusal::NoAddress;
    return Refusal::None;
}

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NoItem: return QString::fromUtf8("Vælg udlæsning.");
    case Refusal::NoWeek: return QStringLiteral("Angiv uge.");
    case Refusal::NoAddress: return QStringLiteral("Indtast mail-adresse.");
    case Refusal::None: break;
    }
    return {};
}

void makeMailFolder(const QString& appPath) { QDir(appPath).mkpath(QStringLiteral("Mail")); }

int weekNumber(const QString& weekText)
{
    const QString t = weekText.trimmed();
    // Nine digits fit an int whatever they are (999999999), while ten could exceed 2147483647.
    bool ok = !t.isEmpty() && t.size() <= 9;
    // isDigit also accepts digits of other scripts; the 128 limit keeps 0 to 9. "-5" and "5.0"
    // fail too.
    for (QChar c : t)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok)
        throw dao::DaoError::of(dao::jet::SyntaxError, {QStringLiteral("Kapflyvninger.Uge = ") + weekText});
    return t.toInt();
}

bool nationalFlightWithEntries(dao::Database& db, const QString& weekText)
{
    // The inner join yields rows only for races that have an entry, so one row is proof enough.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("Select Kapflyvninger.* From Kapflyvninger Inner Join Deltagere On Kapflyvninger.RecordCounter = "
                       "Deltagere.KapflyvningRef Where Kapflyvninger.Uge = ? And Kapflyvninger.LMU = 'O'"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(weekNumber(weekText))});
    return !rs.eof();
}

void runExport(const ExportContext& context, const ExportRequest& request)
{
    switch (request.item) {
    case RegnskabQvn:
    case ResultatQvn:
        exportUgerapport(context, request);
        return;
    case RegnskabSektion:
    case ResultatSektion:
        ExportToSektion(context, request);
        return;
    case Duebestand:
        ExportDuebest(context, request);
        return;
    case Ringserier:
        ExportRingserier(context, request);
        return;
    case DM:
        ExportDM(context, request);
        return;
    default:
        return;
    }
}

} // namespace pv::fedexport
