/*
 * Turns one week of the database into a fixed-column text report and hands it to ExportRun for
 * delivery. exportUgerapport sets the order: settle the national-flight question, check and ask
 * about the entries, read the club, recalculate the week, then build the lines and deliver them.
 * ugerapportLines reads back what recalculateWeek has stored, so the two must not change places.
 * One race filter serves both the question about an empty export and the report's statements, so
 * they look at the same races.
 */
#include "federation_export/weekly_report.h"

#include "calculation/flight_time_db.h"
#include "federation_export/export_dispatch.h"
#include "federation_export/record_text.h"
#include "federation_export/sport_check.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "schema/race_accounts_query.h"

namespace pv::fedexport {

namespace {

// The race filter of the national-flight choice (2: national flights only, 1: the others),
// appended to each of the report's statements.
QString lmuFilter(int valg)
{
    // Both texts begin with " And", so they only fit behind an existing Where clause. Choices 0
    // and 3 add nothing and keep every race.
    if (valg == 2)
        return QStringLiteral(" And LMU = 'O'");
    // A comparison with Null is not true in SQL, so without the Is Null test the races with no LMU
    // would drop out.
    if (valg == 1)
        return QStringLiteral(" And (LMU Is Null Or LMU <> 'O')");
    return {};
}

dao::Recordset snapshot(dao::Database& db, const QString& sql, int week)
{
    // The week fills the single "?" of the statement, so each caller's text must hold exactly one.
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
}

QString hhnnss(const Variant& v) { return rec::picture(v, "hhnnss", 6); }

// The clock's time fields: hours, minutes and seconds of the time of day.
QString clockRecord(const dao::Recordset& rs, const QString& club)
{
    return QStringLiteral("10  ") + club + rec::picture(rs.value(QStringLiteral("Kodenr")), "000", 3)
           + Right(rec::text(rs.value(QStringLiteral("Ur nr"))), 1)
           + rec::picture(rs.value(QStringLiteral("Start dato")), "ddm", 3) + hhnnss(rs.value(QStringLiteral("Start tid")))
           + rec::picture(rs.value(QStringLiteral("Kontrol dato")), "ddm", 3)
           + hhnnss(rs.value(QStringLiteral("Kontrol tid"))) + hhnnss(rs.value(QStringLiteral("Udvisen")))
           + rec::blanks(35) + QStringLiteral("4.7");
}

QString loftRecord(const char* type, const Variant& slag)
{
    // With a three-digit loft number the parts are 2 + 3 + 65 + 3 = 73 characters, the same length
    // as the header record (4 + 8 + 58 + 3).
    return QString::fromLatin1(type) + rec::picture(slag, "000", 3) + rec::blanks(65) + QStringLiteral("4.7");
}

QString entryRecord(const dao::Recordset& rs, const QString& club, bool accounts, const MinimumSpeeds& speeds)
{
    auto v = [&rs](const char* name) { return rs.value(QString::fromUtf8(name)); };
    const QString kk = rec::kk(v("KapFarvekode"));
    const QString ring = rec::text(v("Ring nummer"));
    QString r = kk + QStringLiteral("  ") + club + rec::picture(v("SlagKodenr"), "000", 3);
    // Takes characters 1 to 3, 5 to 6 and the last four, which drops the separators: "123-45-6789"
    // becomes "123456789".
    r += Left(ring, 3) + Mid(ring, 5, 2) + Right(ring, 4);
    r += rec::flag(v("Køn")) + rec::flag(v("Sportsdue"));
    r += rec::classDigit(v("Sektion A")) + rec::classDigit(v("Sektion B")) + rec::classDigit(v("Gruppe A"))
         + rec::classDigit(v("Gruppe B"));
    r += rec::flag(v("Pulje")) + rec::flag(v("Elite")) + rec::flag(v("Z_spil")) + rec::flag(v("R_spil"));

    const Variant speed = v("Meter / min");
    const double minimum = minimumSpeed(speeds, kk, rec::text(v("KapLMU")));
    // Arrival details are written only for a speed at or above the race's minimum. The other
    // branch writes eight blanks, the width of the time (6), the day (1) and the clock digit (1),
    // so the columns after it keep their places.
    if (!speed.isNull() && !speed.isEmpty() && CDbl(speed) >= minimum) {
        const Variant hjemkomst = v("Hjemkomst");
        const bool arrived = !hjemkomst.isNull();
        r += hhnnss(hjemkomst);
        r += arrived ? rec::picture(v("Døgn"), "0", 1) : rec::blanks(1);
        const QString ur = rec::text(v("Ur nr"));
        r += arrived && !v("Ur nr").isNull() ? Right(ur, 1) : rec::blanks(1);
    } else {
        r += rec::blanks(8);
    }
    r += rec::flag(v("Anlægstype"));
    // The accounts and results reports share one layout but read different columns: the Rgn fields
    // for accounts, the Res fields for results. The same switch decides the source flag and the
    // change mark below.
    r += rec::picture(v(accounts ? "RgnIndlæst" : "ResIndlæst"), "ddmmhhnn", 8);
    r += rec::flag(v("DueMarkering"));
    r += rec::left(rec::text(v("Forening")), 10);
    r += rec::picture(v("Indleveret"), "mmddhhnnss", 10);
    r += rec::flag(v(accounts ? "RgnKilde" : "ResKilde"));
    // Null counts as not changed and is sorted out before CBool sees it.
    const Variant changed = v(accounts ? "RgnManÆndret" : "ResManÆndret");
    r += !changed.isNull() && CBool(changed) ? QStringLiteral("X") : QStringLiteral(" ");
    r += QStringLiteral(" 4.7");
    return r;
}

QString loftGameRecord(const dao::Recordset& rs, const QString& club)
{
    // The record opens with the colour code less 10, where the entry and stake records carry the
    // code itself: "91" is written as "81".
    const double code = Val(QStringView(rec::kk(rs.value(QStringLiteral("Farvekode")))));
    return Format(code - 10, QStringLiteral("00")) + QStringLiteral("  ") + club
           + rec::picture(rs.value(QStringLiteral("SlagRef")), "000", 3) + QStringLiteral("1") + rec::blanks(59)
           + QStringLiteral("4.7");
}

QString stakeSumRecord(const dao::Recordset& rs, const QString& club, const QString& clubSection)
{
    const Variant sektion = rs.value(QStringLiteral("Sektion"));
    // A row without a section of its own takes the club's section, and the field is cut to two
    // characters.
    const QString section = Left(rec::zeros(sektion.isNull() ? clubSection : rec::text(sektion), 2), 2);
    const double sum = rs.value(QStringLiteral("Sum_Spil")).isNull() ? 0 : CDbl(rs.value(QStringLiteral("Sum_Spil")));
    // The sum is written in hundredths with ten digits: 12.5 becomes 1250 and then "0000001250".
    return rec::kk(rs.value(QStringLiteral("KFK"))) + QStringLiteral("  ") + club + QStringLiteral("999999")
           + Format(sum * 100, QStringLiteral("0000000000")) + section + rec::blanks(45) + QStringLiteral("4.7");
}

} // namespace

MinimumSpeeds readMinimumSpeeds(dao::Database& db)
{
    dao::Recordset m = db.openRecordset(QStringLiteral("Select Hastighed_9192, Hastighed_Andre From Markering"),
                                        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (m.eof())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    // A Null minimum turns into 0, a limit that any speed from zero upwards meets in entryRecord.
    auto number = [](const Variant& v) { return v.isNull() ? 0.0 : CDbl(v); };
    return {number(m.value(0)), number(m.value(1))};
}

double minimumSpeed(const MinimumSpeeds& speeds, const QString& kk, const QString& lmu)
{
    // Codes are compared as text, and both conditions must hold: "91" with "L" gives langt, while
    // "91" with another kind, or "87" with "O", gives andre.
    static const QStringList longCodes{"88", "89", "90", "91", "92", "93", "94"};
    if (longCodes.contains(kk) && (lmu == QLatin1String("L") || lmu == QLatin1String("O")))
        return speeds.langt;
    return speeds.andre;
}

ClubRecord readClub(dao::Database& db, bool emptyIsUnknown)
{
    dao::Recordset g = db.openRecordset(QStringLiteral("Select Forening, Sektion From Generelt"),
                                        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    ClubRecord club;
    // The eof test must stand first, because the values can only be read from a row. The record
    // returned here has known = false, and the caller has to test that before using the number.
    if (g.eof() || g.value(0).isNull() || (emptyIsUnknown && rec::text(g.value(0)).isEmpty()))
        return club;
    club.known = true;
    club.number = clubNumberText(g.value(0));
    club.section = rec::text(g.value(1));
    return club;
}

QString ugerapportFileName(int item, const QString& club, const QString& weekText, int valg)
{
    // Results for club 123, week 12 and choice 2 give "ANM12302.U12"; choices 0, 1 and 3 all give
    // "01" in place of "02".
    return (item == RegnskabQvn ? QStringLiteral("RGN") : QStringLiteral("ANM")) + club
           + (valg == 2 ? QStringLiteral("02") : QStringLiteral("01")) + QStringLiteral(".U") + weekTwoDigits(weekText);
}

QString ugerapportPath(int item, const QString& club, const QString& weekText, int valg)
{
    // "/long" needs both the results item and choice 2, so the accounts report gets "/default"
    // whatever choice is passed. Results for club 123, week 12 and choice 2 end in
    // "race-results/123/12/long".
    return (item == RegnskabQvn ? QStringLiteral("/api/club-program/race-signups/")
                                : QStringLiteral("/api/club-program/race-results/"))
           + club + QLatin1Char('/') + weekTwoDigits(weekText)
           + (item == ResultatQvn && valg == 2 ? QStringLiteral("/long") : QStringLiteral("/default"));
}

bool passesSportCheck(ExportRun& run, int week, bool withoutNationalFlights)
{
    const QStringList missing = sportsduekontrol(run.db(), week, withoutNationalFlights);
    if (missing.isEmpty())
        return true;
    // The busy state ends before the box waits for the user. It is not entered again, so the
    // caller must stop on false.
    run.leaveBusy();
    msgBox(sportsduekontrolText(missing));
    return false;
}

void askWhenNoEntries(ExportRun& run, int week, const QString& raceFilter)
{
    // Uses the same inner joins as the entry statement in ugerapportLines, so an entry without a
    // matching race or loft does not count here and would not appear in the report either.
    dao::Recordset any = run.db().openRecordset(
        QStringLiteral("Select Deltagere.[Ring nummer] From (Deltagere Inner Join Kapflyvninger On "
                       "Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter) Inner Join Slag On "
                       "Deltagere.SlagRef = Slag.Navn Where Deltagere.Uge = ?")
            + raceFilter,
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
    if (any.eof())
        run.askOrStop(QString::fromUtf8("Der optræder ingen duer i udlæsningen. Ønsker du alligevel at udlæse filen?"),
                      QString::fromUtf8("Udlæs"), 2);
}

void recalculateWeek(dao::Database& db, int week)
{
    dao::Transaction tx(db);
    // A dynaset, because the rows are written back in the loop. The race's station and release
    // date and time are joined in to stand beside the entry's own fields when flyvetidInput reads
    // the row.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("Select Deltagere.*, Kapflyvninger.Station, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid From "
                       "Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter "
                       "Where Deltagere.Uge = ?"),
        dao::RecordsetType::Dynaset, 0, {Variant(week)});
    calc::TableLookups lookups(db);
    for (; !rs.eof(); rs.moveNext()) {
        const calc::FlyvetidOutput out = calc::BeregnFlyvetid(lookups, calc::flyvetidInput(rs));
        if (out.result == calc::flyvetid::RuntimeError)
            msgBox(out.runtimeError, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        // The values must be stored between edit and update: edit opens the row for change, and
        // nothing reaches the table until update.
        rs.edit();
        calc::storeFlyvetid(rs, out);
        rs.update();
    }
    // Committed once after the loop, so the week's new values are stored together and not entry by
    // entry.
    tx.commit();
}

QStringList ugerapportLines(dao::Database& db, const ExportRequest& request, const ClubRecord& club, const QDate& today)
{
    const bool accounts = request.item == RegnskabQvn;
    const int week = weekNumber(request.week);
    // The accounts report ignores the national-flight choice, so lmuFilter gives no restriction in
    // the statements below.
    const int valg = accounts ? 0 : request.landsflyvningsvalg;
    const MinimumSpeeds speeds = readMinimumSpeeds(db);
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    QStringList lines;

    if (accounts)
        lines << QStringLiteral("00  ") + date + rec::blanks(58) + QStringLiteral("4.7");
    else
        lines << QStringLiteral("00%1%2").arg(valg).arg(request.landsflyvningFaerdig) + date + rec::blanks(58)
                     + QStringLiteral("4.7");

    // A clock with any of its five dates and times missing is left out, so clockRecord has no Null
    // among them to format.
    dao::Recordset ur = snapshot(db,
        QStringLiteral("Select Uroplysninger.*, Slag.Kodenr From Uroplysninger Inner Join Slag On Uroplysninger.Slag = "
                       "Slag.Navn Where Uroplysninger.UgeRef = ? And Not IsNull([Start dato]) And Not IsNull([Start tid]) "
                       "And Not IsNull([Kontrol dato]) And Not IsNull([Kontrol tid]) And Not IsNull(Udvisen) "
                       "Order By Uroplysninger.Slag, Uroplysninger.[Ur nr]"),
        week);
    for (; !ur.eof(); ur.moveNext())
        lines << clockRecord(ur, club.number);

    // This list of lofts is not tied to the week, unlike the type 30 records from Forfald that
    // follow.
    dao::Recordset medl = db.openRecordset(QStringLiteral("Select Slag From BrugereMedlProg Order By Slag"),
                                           dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !medl.eof(); medl.moveNext())
        lines << loftRecord("20", medl.value(0));
    dao::Recordset forfald = snapshot(db, QStringLiteral("Select Slag From Forfald Where Uge = ? Order By Slag"), week);
    for (; !forfald.eof(); forfald.moveNext())
        lines << loftRecord("30", forfald.value(0));

    // The race's colour code and LMU and the loft's number get names of their own, since
    // Deltagere.* brings in all the entry's columns. entryRecord reads them by these aliases, so
    // the two must be changed together.
    dao::Recordset entries = snapshot(db,
        QStringLiteral("Select Deltagere.*, Kapflyvninger.Farvekode AS KapFarvekode, Kapflyvninger.LMU AS KapLMU, "
                       "Slag.Kodenr AS SlagKodenr From (Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = "
                       "Kapflyvninger.RecordCounter) Inner Join Slag On Deltagere.SlagRef = Slag.Navn Where Deltagere.Uge = ?")
            + lmuFilter(valg)
            + QStringLiteral(" Order By Kapflyvninger.Farvekode, Slag.Kodenr, Deltagere.[Ring nummer]"),
        week);
    for (; !entries.eof(); entries.moveNext())
        lines << entryRecord(entries, club.number, accounts, speeds);

    // The week is tested on the race, not on the loft game row.
    dao::Recordset games = snapshot(db,
        QStringLiteral("Select Slagspil.SlagRef, Kapflyvninger.Farvekode From Slagspil Inner Join Kapflyvninger On "
                       "Slagspil.KapRef = Kapflyvninger.RecordCounter Where Kapflyvninger.Uge = ?")
            + lmuFilter(valg) + QStringLiteral(" Order By Kapflyvninger.Farvekode, Slagspil.SlagRef"),
        week);
    for (; !games.eof(); games.moveNext())
        lines << loftGameRecord(games, club.number);

    // This replaces the text of a query stored in the database, so building the lines is not a
    // pure read.
    db.queryDef(QStringLiteral("Q_KapflyvningsregnskabF1")).setSql(schema::kapflyvningsregnskabF1Sql());
    // Stakes plus the four counts times the loft stake, with a Null loft stake as 0: Spil 20,
    // counts adding up to 3 and a stake of 5 give 20 + 15 = 35, written as "0000003500". The Left
    // Join keeps rows whose Kodenr matches no loft.
    dao::Recordset sums = snapshot(db,
        QStringLiteral("Select KFK, Sum(Spil) + Sum((TS+TA+TU+TX) * IIf(IsNull(IndkskudSlag), 0, Val(IndkskudSlag))) AS "
                       "Sum_Spil, Sektion From Q_KapflyvningsregnskabF Left Join Slag On Q_KapflyvningsregnskabF.Kodenr = "
                       "Slag.Kodenr Where Uge = ?")
            + lmuFilter(valg) + QStringLiteral(" Group By KFK, Sektion"),
        week);
    for (; !sums.eof(); sums.moveNext())
        lines << stakeSumRecord(sums, club.number, club.section);
    return lines;
}

void exportUgerapport(const ExportContext& context, const ExportRequest& request)
{
    ExportRun run(context, request, ErrorStyle::OwnText);
    run.run([&] {
        ExportRequest r = request;
        if (r.item == RegnskabQvn)
            r.landsflyvningsvalg = 0;
        // Cleared first, so that only a Yes to the question below can set it to 1.
        r.landsflyvningFaerdig = 0;
        // Asked only when the report includes national flights (2 or 3), and before enterBusy, so
        // Cancel can return with no busy state to undo.
        if (r.item == ResultatQvn && (r.landsflyvningsvalg == 2 || r.landsflyvningsvalg == 3)) {
            const Answer a = msgBox(QString::fromUtf8("Er landsflyvningen færdigberegnet?"), Buttons::YesNoCancel,
                                    Icon::Question, QStringLiteral("Landsflyvningstatus"), 3);
            if (a == Answer::Cancel)
                return;
            r.landsflyvningFaerdig = a == Answer::Yes ? 1 : 0;
        }
        run.enterBusy();
        dao::Database& db = run.db();
        const int week = weekNumber(r.week);

        if (r.item == RegnskabQvn && !passesSportCheck(run, week, true))
            return;
        askWhenNoEntries(run, week, lmuFilter(r.landsflyvningsvalg));
        const ClubRecord club = readClub(db);
        // The number is part of the file name, the service path and most records, so it is settled
        // before the week is recalculated and written.
        if (!club.known)
            run.refuse(QStringLiteral("Forening ukendt."));

        // Must run before ugerapportLines, whose entry records read the speed and arrival from the
        // stored rows.
        recalculateWeek(db, week);
        run.prepareDiskette();
        const QStringList lines = ugerapportLines(db, r, club, Clock::today());
        run.deliver(ugerapportFileName(r.item, club.number, r.week, r.landsflyvningsvalg),
                    ugerapportPath(r.item, club.number, r.week, r.landsflyvningsvalg),
                    mailSubject(r.item, club.number, r.week), lines);
    });
}

} // namespace pv::fedexport
