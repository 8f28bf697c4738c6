/*
 * Builds the three register exports: ring series, pigeons and championship choices. Each hands
 * runRegister a file stem, a service path and a body that queries the database and returns lines;
 * runRegister adds the busy state, the club check, the header and the delivery. The line functions
 * take plain values and format one record each with the rules in rec. Since delivery starts after
 * the body has returned, an error or refusal while the lines are gathered leaves no partial file.
 */
#include "federation_export/register_exports.h"

#include "federation_export/record_text.h"
#include "federation_export/weekly_report.h"
#include "platform/dao/dao_error.h"
#include "platform/interaction/interaction.h"

#include <QHash>

#include <cmath>

namespace pv::fedexport {

namespace {

// The frame of the three: busy state, club number, header, the export's lines, delivery.
void runRegister(const ExportContext& context, const ExportRequest& request, const QString& stem,
                 const QString& apiStem, const std::function<QStringList(ExportRun&, bool service)>& body)
{
    ExportRun run(context, request, ErrorStyle::FixedText);
    run.run([&] {
        run.enterBusy();
        const ClubRecord club = readClub(run.db());
        // refuse throws, so the club number below is used only for a known club.
        if (!club.known)
            run.refuse(QStringLiteral("Forening ukendt."));
        const bool service = request.medium == Medium::Api;
        // The header stands first and does not depend on the rows: an empty register is delivered
        // as this one line.
        QStringList lines{registerHeader(club.number)};
        lines += body(run, service);
        // For club "123" the pigeon export is named DUER123.TXT, and its service path ends in
        // /pigeons/123. The empty week is harmless because mailSubject leaves the week out for
        // register items.
        run.deliver(stem + club.number + QStringLiteral(".TXT"), apiStem + club.number,
                    mailSubject(request.item, club.number, QString()), lines);
    });
}

dao::Recordset snapshot(dao::Database& db, const QString& sql)
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly);
}

QString dated(const Variant& date, const Variant& who)
{
    // A missing date still fills its six columns, but `who` is written at its own length with no
    // padding. That is why duebestandLine needs separators between these pairs.
    return rec::picture(date, "ddmmyy", 6) + rec::text(who);
}

QString loftEntry(const DmLoft& loft)
{
    return Format(double(loft.kodenr), QStringLiteral("000")) + QStringLiteral(" - ") + loft.navn;
}

} // namespace

// Club "123" gives "00123 4.7". The leading "00" marks the header, where the data lines start with
// "10".
QString registerHeader(const QString& club) { return QStringLiteral("00") + club + QStringLiteral(" 4.7"); }

QString ringserieLine(const Variant& kodenr, const Variant& aar, const Variant& fra, const Variant& til,
                      const Variant& supplerende)
{
    // Without this test a Null year would be padded to "00" and pass for a real one. Raising ends
    // the whole export, not just this line.
    if (aar.isNull())
        err::raise(err::InvalidUseOfNull);
    // Number 7, year 5, range 1 to 250 and a Null flag give "100070500010250" and one blank.
    // Padding never cuts, so a four-digit year would push the rest of the line two columns to the
    // right.
    return QStringLiteral("10") + rec::picture(kodenr, "000", 3) + rec::zeros(rec::text(aar), 2)
           + rec::zeros(rec::text(fra), 4) + rec::zeros(rec::text(til), 4) + rec::flag(supplerende);
}

QString duebestandLine(const PigeonRow& p, bool service)
{
    const QString separator = service ? QStringLiteral(">>") : QStringLiteral("\t");
    const QString ring = rec::text(p.ring);
    // Mid counts from 1, so the fourth character of the ring is skipped: "123-05-4567" becomes
    // "123054567". The pieces are not padded, so a Null ring adds nothing and the fields after it
    // move left.
    QString line = QStringLiteral("10") + rec::picture(p.kodenr, "000", 3) + Left(ring, 3) + Mid(ring, 5, 2)
                   + Right(ring, 4) + rec::flag(p.aktiv) + rec::flag(p.koen);
    // One column per code, blank when it is empty, so a missing code does not shift the later
    // ones.
    for (const Variant& k : p.kode)
        line += rec::flag(k);
    // Only the separators show where each pair ends. With "050324" and "AB" first and the rest
    // Null, the service line closes with "050324AB>>", six blanks, ">>" and six blanks.
    line += dated(p.vaccDato1, p.vaccKontrollant1) + separator + dated(p.vaccDato2, p.vaccKontrollant2) + separator
            + dated(p.ejerDato, p.ejerKontrollant);
    return line;
}

QString dmLine(const Variant& slag, const Variant& uge, const Variant& farvekode)
{
    // Number 7, week 5 and colour code "B12" give "1000705B1". A code shorter than two characters
    // is not padded.
    return QStringLiteral("10") + rec::picture(slag, "000", 3) + rec::picture(uge, "00", 2) + rec::kk(farvekode);
}

QString dmQuestionText(const QList<DmLoft>& lofts)
{
    // The underscore is needed because short is a C++ keyword.
    QStringList none, short_;
    for (const DmLoft& l : lofts) {
        // Zero metres stands for no choice made. The else keeps such a loft out of the second
        // list, so no loft is named twice.
        if (l.metres == 0)
            none << loftEntry(l);
        else if (!l.qualifies())
            short_ << loftEntry(l);
    }
    QString text;
    if (!none.isEmpty())
        text = QString::fromUtf8("Følgende slag har ikke foretaget valg til DM:\r\n") + none.join(QStringLiteral("\r\n"));
    if (!short_.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("Følgende slag opfylder ikke minimumskrav:\r\n") + short_.join(QStringLiteral("\r\n"));
    }
    // Empty when no loft falls into either list; ExportDM then skips its question.
    return text;
}

void ExportRingserier(const ExportContext& context, const ExportRequest& request)
{
    runRegister(context, request, QStringLiteral("RINGE"), QStringLiteral("/api/club-program/ring-assignments/"),
                [](ExportRun& run, bool) {
                    QStringList lines;
                    // The inner join drops series whose SlagRef matches no loft name, and the
                    // Where clause drops those with an open range. A Null year is not filtered and
                    // makes ringserieLine raise.
                    dao::Recordset rs = snapshot(run.db(),
                        QStringLiteral("Select Slag.Kodenr, Fodringsserier.År, Fodringsserier.Fra, Fodringsserier.Til, "
                                       "Fodringsserier.Supplerende From Fodringsserier Inner Join Slag On "
                                       "Fodringsserier.SlagRef = Slag.Navn Where Not IsNull(Fodringsserier.Fra) And Not "
                                       "IsNull(Fodringsserier.Til) Order By Slag.Kodenr, Fodringsserier.Fra"));
                    for (; !rs.eof(); rs.moveNext())
                        lines << ringserieLine(rs.value(0), rs.value(1), rs.value(2), rs.value(3), rs.value(4));
                    return lines;
                });
}

void ExportDuebest(const ExportContext& context, const ExportRequest& request)
{
    runRegister(context, request, QStringLiteral("DUER"), QStringLiteral("/api/club-program/pigeons/"),
                [](ExportRun& run, bool service) {
                    QStringList lines;
                    dao::Recordset rs = snapshot(run.db(),
                        QStringLiteral("Select Slag.Kodenr, Duebestand.[Ring nummer], Duebestand.Aktiv, Duebestand.Køn, "
                                       "Duebestand.Kode1, Duebestand.Kode2, Duebestand.Kode3, Duebestand.Kode4, "
                                       "Duebestand.Kode5, Duebestand.VaccDato1, Duebestand.VaccKontrollant1, "
                                       "Duebestand.VaccDato2, Duebestand.VaccKontrollant2, Duebestand.EjerKontrolDato, "
                                       "Duebestand.EjerKontrollant From Duebestand Inner Join Slag On Duebestand.SlagRef = "
                                       "Slag.Navn Order By Slag.Kodenr, Duebestand.[Ring nummer]"));
                    for (; !rs.eof(); rs.moveNext()) {
                        // Filled by position: values 0 to 14 follow the Select list, with 4 to 8
                        // as the five codes. A column added to the query in the middle shifts all
                        // that come after it.
                        PigeonRow p{rs.value(0), rs.value(1), rs.value(2), rs.value(3),
                                    {rs.value(4), rs.value(5), rs.value(6), rs.value(7), rs.value(8)},
                                    rs.value(9), rs.value(10), rs.value(11), rs.value(12), rs.value(13), rs.value(14)};
                        lines << duebestandLine(p, service);
                    }
                    return lines;
                });
}

void ExportDM(const ExportContext& context, const ExportRequest& request)
{
    runRegister(context, request, QStringLiteral("DM"), QStringLiteral("/api/club-program/dm-signups/"),
                [](ExportRun& run, bool) {
                    dao::Recordset slag = snapshot(run.db(), QStringLiteral("Select Kodenr, Navn From Slag Order By Kodenr"));
                    // With no lofts there is nothing to judge, so the export stops here before the
                    // choices are read.
                    if (slag.eof())
                        run.refuse(QStringLiteral("Der er ikke oprettet nogle slag."));
                    QList<DmLoft> lofts;
                    QHash<int, qsizetype> byNumber;
                    for (; !slag.eof(); slag.moveNext()) {
                        // Stores the place the loft is about to take in the list, so this must
                        // come before the append. An index stays valid when the list grows and
                        // moves its items, which a pointer would not. Should a number occur twice,
                        // the later loft replaces the earlier here and receives the choices.
                        byNumber.insert(int(CDbl(slag.value(0))), lofts.size());
                        lofts << DmLoft{int(CDbl(slag.value(0))), rec::text(slag.value(1))};
                    }
                    // Both joins are inner: a choice whose race is gone, or whose station and loft
                    // have no distance, counts neither towards the totals nor in the output.
                    dao::Recordset choices = snapshot(run.db(),
                        QStringLiteral("Select DMKapflyvningerSlag.Slag, Kapflyvninger.Uge, Kapflyvninger.Farvekode, "
                                       "Afstandsliste.Afstand, Kapflyvninger.LMU From (DMKapflyvningerSlag Inner Join "
                                       "Kapflyvninger On DMKapflyvningerSlag.Kapflyvning = Kapflyvninger.RecordCounter) "
                                       "Inner Join Afstandsliste On (Kapflyvninger.Station = Afstandsliste.Stationsnr) And "
                                       "(DMKapflyvningerSlag.Slag = Afstandsliste.SlagRef) Where "
                                       "DMKapflyvningerSlag.Mesterskab = 'DM' Order By DMKapflyvningerSlag.Slag, "
                                       "Kapflyvninger.Uge, Kapflyvninger.Farvekode"));
                    for (; !choices.eof(); choices.moveNext()) {
                        const auto it = byNumber.find(int(CDbl(choices.value(0))));
                        // A choice for a number not in the loft table is passed over, here and
                        // again when the lines are written.
                        if (it == byNumber.end())
                            continue;
                        DmLoft& loft = lofts[*it];
                        // Kilometres with three decimals, summed in whole metres so that the
                        // 4500 km boundary does not hang on rounding.
                        loft.metres += std::llround(CDbl(choices.value(3)) * 1000);
                        const QString lmu = rec::text(choices.value(4));
                        if (lmu == QLatin1String("L") || lmu == QLatin1String("O"))
                            ++loft.longFlights;
                    }
                    const QString question = dmQuestionText(lofts);
                    // An empty question short-circuits the test, so no box appears. OK does not
                    // let the listed lofts through: the loop below still leaves out those that do
                    // not qualify.
                    if (!question.isEmpty()
                        && msgBox(question, Buttons::OkCancel, Icon::Critical, QStringLiteral("Info"), 2) != Answer::Ok) {
                        run.leaveBusy();
                        throw ExportStopped{};
                    }
                    QStringList lines;
                    // A second pass over the same snapshot, because qualifies() is final only when
                    // all choices of a loft have been added up. Writing lines in the first pass
                    // would judge lofts on partial totals.
                    for (choices.moveFirst(); !choices.eof(); choices.moveNext()) {
                        const auto it = byNumber.find(int(CDbl(choices.value(0))));
                        if (it != byNumber.end() && lofts[*it].qualifies())
                            lines << dmLine(choices.value(0), choices.value(1), choices.value(2));
                    }
                    return lines;
                });
}

} // namespace pv::fedexport
