/*
 * Builds the section file for one race week and hands it to the chosen medium. ExportToSektion
 * makes its checks first, has the week recalculated, and then lets sektionsfilLines read the
 * database and put the records in order. Each record starts with its type digit, and raceRecord,
 * entryRecord and arrivalBlock set the fields one after another without separators. A missing
 * value therefore has to become blanks of the right width, or the fields after it would shift.
 */
#include "federation_export/section_export.h"

#include "federation_export/export_dispatch.h"
#include "federation_export/record_text.h"
#include "federation_export/sport_check.h"
#include "federation_export/weekly_report.h"
#include "platform/interaction/interaction.h"
#include "schema/race_accounts_query.h"

#include <cmath>

namespace pv::fedexport {

namespace {

// The drift is held per second, so half a second per hour is 0.5 / 3600 = 1 / 7200.
constexpr double kDriftBand = 1.0 / 7200; // half a second per hour

dao::Recordset snapshot(dao::Database& db, const QString& sql, int week)
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
}

// The station name has no fixed width and so comes last, where its length moves no other field.
// The left join can leave it null.
QString raceRecord(const dao::Recordset& rs)
{
    return QStringLiteral("1") + rec::kk(rs.value(QStringLiteral("Farvekode"))).rightJustified(2, QLatin1Char(' '))
           + rec::picture(rs.value(QStringLiteral("SlipDato")), "ddmmyy", 6)
           + rec::left(rec::text(rs.value(QStringLiteral("Sliptid"))), 8)
           + rec::picture(rs.value(QStringLiteral("Station")), "000", 3) + rec::text(rs.value(QStringLiteral("StationNavn")));
}

// The colour code and LMU of the race choose the minimum speed that arrivalBlock tests against.
// SlagRef goes in uncut and so has to stay the last field.
QString entryRecord(const dao::Recordset& rs, const QString& /*club*/, const MinimumSpeeds& speeds)
{
    auto v = [&rs](const char* name) { return rs.value(QString::fromUtf8(name)); };
    const QString kk = rec::kk(v("KapFarvekode"));
    const QString ring = rec::text(v("Ring nummer"));
    QString r = QStringLiteral("2") + kk + rec::picture(v("SlagKodenr"), "000", 3);
    // Takes characters 1-3, 5-6 and the last four, which drops the dashes: "012-98-3456" gives
    // "012983456".
    r += Left(ring, 3) + Mid(ring, 5, 2) + Right(ring, 4);
    r += rec::flag(v("Køn")) + rec::flag(v("Sportsdue"));
    r += rec::classDigit(v("Sektion A")) + rec::classDigit(v("Sektion B")) + rec::classDigit(v("Gruppe A"))
         + rec::classDigit(v("Gruppe B"));
    r += rec::flag(v("Pulje")) + rec::flag(v("Elite"));
    r += arrivalBlock(v("Fejlgang"), v("Hjemkomst"), v("Korrigeret hjemkomst"), v("Døgn"), v("Meter / min"),
                      minimumSpeed(speeds, kk, rec::text(v("KapLMU"))));
    r += rec::left(rec::text(v("Forening")), 10);
    // J and P have a column each, and since both test the same value at most one of them is
    // filled.
    const QString markering = rec::text(v("SlagMarkering"));
    r += markering == QLatin1String("J") ? QStringLiteral("J") : QStringLiteral(" ");
    r += markering == QLatin1String("P") ? QStringLiteral("P") : QStringLiteral(" ");
    const Variant begynder = v("Begynder");
    r += !begynder.isNull() && CBool(begynder) ? QStringLiteral("B") : QStringLiteral(" ");
    r += rec::flag(v("Kode1")) + rec::flag(v("Kode2")) + rec::flag(v("Kode3"));
    r += rec::flag(v("Z_spil")) + rec::flag(v("R_spil"));
    r += distanceMetres(v("Afstand"));
    r += rec::left(rec::text(v("Område")), 5);
    r += rec::text(v("SlagRef"));
    return r;
}

} // namespace

// The width is 6 + 6 + 1 + 16 = 29, and every branch has to keep it. An unknown drift blanks the
// arrival times too, not just the speed; a drift exactly on the limit still passes.
QString arrivalBlock(const Variant& drift, const Variant& hjemkomst, const Variant& korrigeret, const Variant& doegn,
                     const Variant& meterPrMin, double minimum)
{
    if (drift.isNull() || drift.isEmpty() || std::fabs(CDbl(drift)) > kDriftBand)
        return rec::blanks(29);
    QString block = rec::picture(hjemkomst, "hhnnss", 6) + rec::picture(korrigeret, "hhnnss", 6);
    // The day count has one column, so a value outside 1 to 9 becomes a blank, as does one without
    // an arrival.
    const bool dayKnown = !doegn.isNull() && !doegn.isEmpty() && !hjemkomst.isNull();
    const double day = dayKnown ? CDbl(doegn) : 0;
    block += dayKnown && day >= 1 && day <= 9 ? FormatS(doegn, QStringLiteral("0")) : QStringLiteral(" ");
    // A speed equal to the minimum is kept. From 100000 up the number would need a sixth digit
    // before the point and break the width. 1234.5 gives "01234.50" and eight zeros, 16 characters
    // in all.
    if (meterPrMin.isNull() || meterPrMin.isEmpty() || CDbl(meterPrMin) < minimum || CDbl(meterPrMin) >= 100000)
        block += rec::blanks(16);
    else
        block += FormatS(meterPrMin, QStringLiteral("00000.00")) + QStringLiteral("00000000");
    return block;
}

QString distanceMetres(const Variant& afstand)
{
    if (afstand.isNull() || afstand.isEmpty())
        return rec::blanks(7);
    // Four digits, the separator and three decimals make 8 characters; leaving out the fifth gives
    // metres. 123.456 km becomes "0123.456" and then "0123456".
    QString text = FormatS(afstand, QStringLiteral("0000.000"));
    if (text.size() > 8)
        text = Right(text, 8);
    return Left(text, 4) + Right(text, 3);
}

// Club "123" and week 7 give "SEK12301.U07".
QString sektionsfilName(const QString& club, const QString& weekText)
{
    return QStringLiteral("SEK") + club + QStringLiteral("01.U") + weekTwoDigits(weekText);
}

QStringList sektionsfilLines(dao::Database& db, int week, const QString& club)
{
    const MinimumSpeeds speeds = readMinimumSpeeds(db);
    QStringList lines{QStringLiteral("0") + club + QStringLiteral("4.7")};

    dao::Recordset races = snapshot(db,
        QStringLiteral("Select Kapflyvninger.Farvekode, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid, "
                       "Kapflyvninger.Station, Stationer.Navn AS StationNavn From Kapflyvninger Left Join Stationer On "
                       "Kapflyvninger.Station = Stationer.Stationsnr Where Kapflyvninger.Uge = ? "
                       "Order By Kapflyvninger.Farvekode"),
        week);
    for (; !races.eof(); races.moveNext())
        lines << raceRecord(races);

    // The left joins keep an entry that has no clock row or no distance; those fields are then
    // null and come out as blanks. The inner joins drop an entry whose race or loft is not found.
    // Only entries of a loft with a Sektion in a race with Regi 'Qvn' are left out, and the null
    // tests are needed because a comparison with null is not true in SQL.
    dao::Recordset entries = snapshot(db,
        QStringLiteral("Select Deltagere.*, Kapflyvninger.Farvekode AS KapFarvekode, Kapflyvninger.LMU AS KapLMU, "
                       "Slag.Kodenr AS SlagKodenr, Slag.Markering AS SlagMarkering, Slag.Begynder, Slag.Kode1, Slag.Kode2, "
                       "Slag.Kode3, Slag.Område, Uroplysninger.[Fejlgang/sek] AS Fejlgang, Afstandsliste.Afstand "
                       "From (((Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter) "
                       "Inner Join Slag On Deltagere.SlagRef = Slag.Navn) "
                       "Left Join Uroplysninger On (Deltagere.Uge = Uroplysninger.UgeRef) And (Deltagere.SlagRef = "
                       "Uroplysninger.Slag) And (Deltagere.[Ur nr] = Uroplysninger.[Ur nr])) "
                       "Left Join Afstandsliste On (Slag.Kodenr = Afstandsliste.SlagRef) And (Kapflyvninger.Station = "
                       "Afstandsliste.Stationsnr) "
                       "Where Deltagere.Uge = ? And (Slag.Sektion Is Null Or Kapflyvninger.Regi Is Null Or "
                       "Kapflyvninger.Regi <> 'Qvn') Order By Kapflyvninger.Farvekode, Slag.Kodenr, Deltagere.[Ring nummer]"),
        week);
    for (; !entries.eof(); entries.moveNext())
        lines << entryRecord(entries, club, speeds);

    // Colour codes 88 to 96 come along only when the race has Regi 'Sektion'. The sums below use
    // another limit, where 95 and 96 are included as well.
    dao::Recordset games = snapshot(db,
        QStringLiteral("Select Kapflyvninger.Farvekode, Slagspil.SlagRef, Slag.Navn From (Slagspil Inner Join Kapflyvninger "
                       "On Slagspil.KapRef = Kapflyvninger.RecordCounter) Inner Join Slag On Slagspil.SlagRef = Slag.Kodenr "
                       "Where Kapflyvninger.Uge = ? And (Kapflyvninger.Regi = 'Sektion' Or Left(Kapflyvninger.Farvekode, 2) "
                       ">= '97' Or Left(Kapflyvninger.Farvekode, 2) < '88') Order By Kapflyvninger.Farvekode, Slagspil.SlagRef"),
        week);
    for (; !games.eof(); games.moveNext())
        lines << QStringLiteral("3") + rec::kk(games.value(0)) + rec::picture(games.value(1), "000", 3)
                     + rec::text(games.value(2));

    // Building the lines also changes this query definition in the database, and does so before
    // Q_KapflyvningsregnskabF is read.
    db.queryDef(QStringLiteral("Q_KapflyvningsregnskabF1")).setSql(schema::kapflyvningsregnskabF1Sql());
    dao::Recordset sums = snapshot(db,
        QStringLiteral("Select KFK, Sum(Spil) + Sum((TS+TA+TU+TX) * IIf(IsNull(IndkskudSlag), 0, Val(IndkskudSlag))) AS "
                       "Sum_spil From Q_KapflyvningsregnskabF Where Uge = ? And (KFK >= '95' Or KFK < '88') "
                       "Group By KFK Order By KFK"),
        week);
    for (; !sums.eof(); sums.moveNext()) {
        // A group without amounts gives a null sum, written as zero. The amount goes out in
        // hundredths: 12.5 becomes "0000001250".
        const double sum = sums.value(1).isNull() ? 0 : CDbl(sums.value(1));
        lines << QStringLiteral("4") + rec::kk(sums.value(0)) + Format(sum * 100, QStringLiteral("0000000000"));
    }

    dao::Recordset factors = db.openRecordset(QStringLiteral("Select KM, Faktor From KM_faktorer Order By KM"),
                                              dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // The factor is written in thousandths and further decimals are cut, not rounded: 1.2505
    // becomes "0001250".
    for (; !factors.eof(); factors.moveNext())
        lines << QStringLiteral("5") + rec::picture(factors.value(0), "0000", 4)
                     + Format(std::trunc(CDbl(factors.value(1)) * 1000), QStringLiteral("0000000"));
    return lines;
}

// Only the accounts item goes through the sport pigeon check, and a failed check returns before
// anything is recalculated or delivered. Errors raised after the inner try block are left to
// ExportRun, which is set up with ErrorStyle::FixedText.
void ExportToSektion(const ExportContext& context, const ExportRequest& request)
{
    ExportRun run(context, request, ErrorStyle::FixedText);
    run.run([&] {
        run.enterBusy();
        dao::Database& db = run.db();
        int week = 0;
        // The check and the entries question report a failure with its own text, as the weekly
        // report does.
        try {
            week = weekNumber(request.week);
            if (request.item == RegnskabSektion && !passesSportCheck(run, week, false))
                return;
            askWhenNoEntries(run, week);
        } catch (const RuntimeError& e) {
            run.leaveBusy();
            msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
            return;
        }
        const ClubRecord club = readClub(db, true);
        if (!club.known)
            run.refuse(QStringLiteral("Forening ukendt."));

        // Has to come before sektionsfilLines, which reads the week's rows from the same database.
        recalculateWeek(db, week);
        run.prepareDiskette();
        const QStringList lines = sektionsfilLines(db, week, club.number);
        run.deliver(sektionsfilName(club.number, request.week), QString(),
                    mailSubject(request.item, club.number, request.week), lines, true);
    });
}

} // namespace pv::fedexport
