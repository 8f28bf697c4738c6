/*
 * Builds the print-outs for loft forms, pigeon lists, vaccination papers and distances.
 * printInventory decodes the job into an InventorySelection and branches on Param3; the statement
 * functions turn that selection into SQL, and the empty-text functions describe the same selection
 * when it has no lines. The vaccination form and the distance matrix also depend on work tables in
 * the database, which must be refilled before the queries that use them are opened. Age 1 means
 * young birds, 2 old birds, and 3 forms made per loft without looking at the pigeons.
 */
#include "printing/loft_prints.h"

#include "platform/dao/dialect.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transaction.h"
#include "platform/text/danish_order.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "printing/print_form_request.h"
#include "printing/statement_values.h"

#include <algorithm>

namespace pv::printing {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Loft names and the club number go through here before they are joined into a statement, so the
// quoting is done in one place.
QString lit(const QString& text) { return dao::jetLiteral(Variant(text)); }

// The age filter on Duebestand.Køn: young birds are marked 'X'.
QString ageFilter(int age)
{
    // Other ages give an empty string, so callers test for that before adding a WHERE or And. A
    // Null Køn satisfies neither comparison, so such a bird appears only when no age is chosen.
    return age == 1 ? QStringLiteral("Køn = 'X'") : age == 2 ? QStringLiteral("Køn <> 'X'") : QString();
}

// The vaccination form's pigeon filter: the age and, for a control list, no vaccination.
QString vaccinationFilter(const InventorySelection& s)
{
    // The result starts with a space and WHERE so it can be appended directly, or is empty when
    // nothing restricts the pigeons. Age 2 on a control list gives " WHERE Køn <> 'X' And
    // VaccDato1 Is Null And VaccDato2 Is Null".
    QString f = ageFilter(s.age);
    if (s.controlList)
        f += (f.isEmpty() ? QString() : QStringLiteral(" And ")) + QStringLiteral("VaccDato1 Is Null And VaccDato2 Is Null");
    return f.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f;
}

QString text(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// A parameter that was not set reads as 0, which means no for the flags and no age filter for the
// age.
int number(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? 0 : CInt(v);
}

InventorySelection selection(const Udskriftsjob& job)
{
    InventorySelection s;
    s.loft = job.Valg.trimmed();
    s.allLofts = number(job.Param1) != 0;
    s.age = number(job.Param2);
    const Variant p4 = job.Param4.value();
    // Param4 has two uses: a number is the control-list flag, while the collective voucher passes
    // its date there as text. Text is therefore never taken as the flag and never reaches CDbl.
    s.controlList = !p4.isText() && !p4.isNull() && !p4.isEmpty() && CDbl(p4) != 0;
    return s;
}

// The rows of Q_VaccStam. Its join reads each loft's legend (Q_VaccDatoer) once per pigeon line;
// the same statement with the legend taken once per loft gives the same rows in a fraction of
// the time. A Q_VaccStam of another shape is read as it stands.
QString vaccinationFormSource(dao::Database& db)
{
    const QString join = QStringLiteral("INNER JOIN Q_VaccDatoer ON");
    QString sql = db.queryDef(QStringLiteral("Q_VaccStam")).sql();
    // The rewrite is done only if the join occurs exactly once; with none or several it would be
    // unclear what to replace, and the saved query is used unchanged.
    if (sql.count(join, Qt::CaseInsensitive) != 1)
        return QStringLiteral("Select * From Q_VaccStam");
    const int at = sql.indexOf(join, 0, Qt::CaseInsensitive);
    // The subquery takes the alias Q_VaccDatoer, so the rest of the statement, which refers to
    // that name, still resolves.
    return sql.replace(at, join.size(),
                       QStringLiteral("INNER JOIN (SELECT DISTINCT * FROM Q_VaccDatoer) AS Q_VaccDatoer ON"));
}

// The pigeons an age option chooses, as the messages name them.
QString pigeonsOfAge(int age) { return age == 1 ? u("unger") : age == 2 ? u("gamle duer") : u("duer"); }

// What a vaccination form with no line says: the pigeons the options chose and, for one loft,
// the loft.
QString emptyVaccinationFormText(const InventorySelection& s)
{
    // With age 3 the form consists of blank lines per loft, so an empty result can only mean that
    // the loft, or every loft, is missing.
    if (s.age == 3)
        return s.allLofts ? u("Der er ingen slag at udskrive vaccinationsskema for.")
                          : u("Slaget %1 findes ikke.").arg(s.loft);
    QString pigeons = pigeonsOfAge(s.age);
    if (s.controlList)
        pigeons = u("ikke vaccinerede ") + pigeons;
    return s.allLofts ? u("Der er ingen %1 at udskrive på vaccinationsskemaet.").arg(pigeons)
                      : u("Slaget %1 har ingen %2 at udskrive på vaccinationsskemaet.").arg(s.loft, pigeons);
}

// What a collective voucher with no loft says: the pigeons the options chose and the date.
QString emptyVoucherText(int age, const QString& date)
{
    if (age == 3)
        return u("Der er ingen slag at udskrive samlebilag for.");
    // A blank date means all vaccination dates and is handled before CDate has to convert it.
    if (date.trimmed().isEmpty())
        return u("Der er ingen vaccinerede %1 at udskrive på samlebilaget.").arg(pigeonsOfAge(age));
    return u("Der er ingen %1 vaccineret den %2 at udskrive på samlebilaget.")
        .arg(pigeonsOfAge(age), CStr(Format(CDate(Variant(date)), QStringLiteral("dd-mm-yyyy"))));
}

// What a list of foreign pigeons with no line says.
QString emptyForeignPigeonsText(const InventorySelection& s)
{
    // The parts add up to the selection: young birds on a control list become "fremmede unger uden
    // ejerkontrol".
    QString pigeons = u("fremmede ") + pigeonsOfAge(s.age);
    if (s.controlList)
        pigeons += u(" uden ejerkontrol");
    return s.allLofts ? u("Der er ingen %1 at udskrive.").arg(pigeons)
                      : u("Slaget %1 har ingen %2 at udskrive.").arg(s.loft, pigeons);
}

} // namespace

// A pigeon is foreign when the first three characters of its ring number differ from the club
// number. The number is padded to match, so 42 becomes 042; an empty one becomes 000, and then
// every ring that does not begin with 000 is listed.
QString foreignPigeonsStatement(const InventorySelection& s, const QString& clubNumber)
{
    const QString club = lit(clubNumber.rightJustified(3, QLatin1Char('0')));
    QString sql = QStringLiteral("Select ") + club
                  + u(" As Forening, Format(Slag.Kodenr,'000') As Kodenr, Slag.Navn As Slagnavn, [Ring nummer] As "
                      "Ringnummer, Right([Ring nummer], 4) As Lbnr, Køn, Aktiv, EjerKontrolDato, EjerKontrollant From "
                      "Duebestand Inner Join Slag On Duebestand.SlagRef = Slag.Navn Where Left([Ring nummer], 3) <> ")
                  + club;
    if (!s.allLofts)
        sql += QStringLiteral(" And Slag.Navn = ") + lit(s.loft);
    if (!ageFilter(s.age).isEmpty())
        sql += QStringLiteral(" And ") + ageFilter(s.age);
    // For this list the control option means no owner check recorded, not a missing vaccination as
    // on the form.
    if (s.controlList)
        sql += QStringLiteral(" And EjerKontroldato Is Null");
    return sql + QStringLiteral(" Order By Kodenr, Right([Ring nummer], 4), [Ring nummer]");
}

// Works out how many blank lines fill each loft's last page of 60. With 75 chosen pigeons, 75 Mod
// 60 is 15 and 45 blanks are needed; with exactly 60 none are. The count uses the same filter as
// the form, or the pages would not come out full.
QString vaccinationBlanksStatement(const InventorySelection& s)
{
    // Without pigeons on the form, each loft gets one whole page of blanks.
    if (s.age == 3)
        return QStringLiteral("SELECT Kodenr, Navn, 60 AS Tomme FROM Slag GROUP BY Slag.Kodenr, Slag.Navn");
    return u("SELECT Slag.Kodenr, Slag.Navn, IIf(Count([Ring nummer])=0,60,IIf(Count([Ring nummer]) Mod 60=0,0,60-"
             "Count([Ring nummer]) Mod 60)) AS Tomme FROM Duebestand INNER JOIN Slag ON Duebestand.SlagRef = Slag.Navn")
           + vaccinationFilter(s) + QStringLiteral(" GROUP BY Slag.Kodenr, Slag.Navn");
}

// Joins two halves with UNION: the chosen pigeons, with Nr Null, and the blank lines, one for each
// VaccNr.Nr below the loft's Tomme. Sorting on Nr within the loft puts the pigeons first, because
// Jet sorts Null before numbers. Both halves need the same columns in the same order. The blanks
// come from Q_Vacc_AntalTomme and the legend numbers from temp_VaccDato, so both have to be up to
// date.
QString vaccinationFormStatement(const InventorySelection& s)
{
    // WHERE FALSE empties the pigeon half for age 3 and leaves just the blanks; the loft is then
    // applied in the second half alone.
    QString filter = s.age == 3 ? QStringLiteral(" WHERE FALSE") : vaccinationFilter(s);
    if (!s.allLofts && s.age != 3)
        filter += (filter.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + QStringLiteral("Navn = ")
                  + lit(s.loft);
    // The legend is matched on loft, date and controller. Null never equals Null in SQL, so a
    // missing controller needs its own Is Null pair, or those vaccinations would lose their
    // number. The left joins keep pigeons that lack one or both vaccinations.
    return u("SELECT DFirst('Forening', 'Generelt') As Forening, Format(Kodenr, '000') As Slag, Navn, [Ring nummer], "
             "Right([Ring nummer],4) As Lnr, IIF(Duebestand.Køn='X',Null,Duebestand.Køn) As Køn, Aktiv, Null As Nr, "
             "VaccDato1.Nr As VaccNr1, VaccDato2.Nr As VaccNr2 FROM ((Slag INNER JOIN Duebestand ON Slag.Navn = "
             "Duebestand.SlagRef) LEFT JOIN temp_VaccDato AS VaccDato1 ON Duebestand.VaccDato1 = VaccDato1.Dato AND "
             "((Duebestand.VaccKontrollant1 Is Null AND VaccDato1.Kontrollant Is Null) OR Duebestand.VaccKontrollant1 = "
             "VaccDato1.Kontrollant) AND Duebestand.SlagRef = VaccDato1.SlagRef) LEFT JOIN temp_VaccDato AS VaccDato2 ON "
             "Duebestand.VaccDato2 = VaccDato2.Dato AND ((Duebestand.VaccKontrollant2 Is Null AND "
             "VaccDato2.Kontrollant Is Null) OR Duebestand.VaccKontrollant2 = VaccDato2.Kontrollant) AND "
             "Duebestand.SlagRef = VaccDato2.SlagRef")
           + filter
           + u(" UNION SELECT DFirst('Forening', 'Generelt') As Forening, Format(Kodenr, '000') As Slag, Navn, Null As "
               "[Ring nummer], Null As Lnr, Null As Køn, Null As Aktiv, Nr, Null As VaccNr1, Null As VaccNr2 From "
               "Q_Vacc_AntalTomme INNER JOIN VaccNr ON Q_Vacc_AntalTomme.Tomme > VaccNr.Nr")
           + (s.allLofts ? QString() : QStringLiteral(" WHERE Navn = ") + lit(s.loft))
           + QStringLiteral(" ORDER BY Slag, Nr, Lnr, [Ring nummer]");
}

QString voucherStatement(int age, const QString& date)
{
    // Lists every loft with the fixed count 0000 and uses neither the date nor the vaccinations.
    if (age == 3)
        return u("SELECT Format(DFirst('Sektion','Generelt'),'00') AS Sektion, Format(DFirst('Forening','Generelt'),"
                 "'000') AS Forening, DFirst('Navn','Generelt') AS Foreningsnavn, Format(Kodenr, '000') AS Slag, Navn "
                 "AS Slagnavn, '0000' AS AntalVaccinerede FROM Slag");
    QString condition;
    // Rounding down removes any time of day, since Dato is compared for equality with the whole
    // day.
    if (!date.trimmed().isEmpty())
        // The date literal is #mm/dd/yyyy# whatever the club's country.
        condition = QStringLiteral(" WHERE Dato = ") + dao::jetLiteral(Variant::date(std::floor(CDate(Variant(date)).numberValue())));
    if (!ageFilter(age).isEmpty())
        condition += (condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + ageFilter(age);
    // Only lofts with at least one matching row form a group. The count is padded to four digits,
    // so 7 is printed as 0007.
    return u("SELECT Sektion, Forening, Foreningsnavn, Slag, Slagnavn, Format(Count([Ring nummer]),'0000') AS "
             "AntalVaccinerede FROM Q_VaccBilag1")
           + condition + QStringLiteral(" GROUP BY Sektion, Forening, Foreningsnavn, Slag, Slagnavn");
}

// Numbers the distinct date and controller pairs of each loft, so the form can print a short
// number in place of both. The table is cleared on every run, and clearing and refilling share one
// transaction.
void fillVaccinationLegend(dao::Database& db, const InventorySelection& s)
{
    dao::Transaction tx(db);
    db.execute(QStringLiteral("Delete From temp_VaccDato"), dao::dbFailOnError);
    // A control list holds only unvaccinated pigeons and age 3 holds none, so both leave the
    // legend empty.
    if (!s.controlList && s.age != 3) {
        QString age = ageFilter(s.age);
        if (!age.isEmpty())
            age = QStringLiteral(" And ") + age;
        // UNION drops duplicates, so a pair used for both first and second vaccinations gets one
        // number. The order by SlagRef keeps a loft's pairs together, which the numbering below
        // depends on.
        dao::Recordset pairs = db.openRecordset(
            QStringLiteral("SELECT SlagRef, VaccDato1 AS Dato, VaccKontrollant1 As Kontrollant FROM Duebestand WHERE "
                           "VaccDato1 Is Not Null")
                + age
                + QStringLiteral(" UNION SELECT SlagRef, VaccDato2 AS Dato, VaccKontrollant2 As Kontrollant FROM "
                                 "Duebestand WHERE VaccDato2 Is Not Null")
                + age + QStringLiteral(" Order By SlagRef, Dato, Kontrollant"),
            dao::RecordsetType::Snapshot);
        dao::Recordset legend = db.openRecordset(QStringLiteral("temp_VaccDato"), dao::RecordsetType::Dynaset);
        Variant previous;
        int counter = 0;
        bool first = true;
        for (; !pairs.eof(); pairs.moveNext()) {
            const Variant loft = pairs.value(QStringLiteral("SlagRef"));
            // Null is checked on both sides first, so CStr is never given a Null loft. Rows
            // without a loft count as one group of their own.
            const bool sameLoft = !first && (loft.isNull() == previous.isNull())
                                  && (loft.isNull() || pv::text::compareDanish(CStr(loft), CStr(previous)) == 0);
            // The count starts again at each new loft: three pairs in one loft get Nr 1, 2 and 3,
            // and the next loft begins at 1.
            counter = sameLoft ? counter + 1 : 0;
            first = false;
            previous = loft;
            legend.addNew();
            legend.setValue(QStringLiteral("SlagRef"), loft);
            legend.setValue(QStringLiteral("Dato"), pairs.value(QStringLiteral("Dato")));
            legend.setValue(QStringLiteral("Kontrollant"), pairs.value(QStringLiteral("Kontrollant")));
            legend.setValue(QStringLiteral("Nr"), Variant(counter + 1));
            legend.update();
        }
    }
    tx.commit();
}

// Spreads the loft-by-station crosstab over pages of eight stations, since the target tables have
// fixed columns. CrosstabHeaders gets one row per page, and CrosstabResult one row per loft and
// page. Both place station i on page i / 8 in field F(i % 8 + 2), and this has to stay the same in
// both loops or distances end up under the wrong station.
void fillDistanceMatrix(dao::Database& db)
{
    dao::Transaction tx(db);
    db.execute(QStringLiteral("Delete From CrosstabHeaders"), dao::dbFailOnError);
    // Removes all rows, not only those of an earlier distance matrix. The per-race championship
    // print-out also sorts on CrosstabResult.Page, so rows put there for it are lost too.
    db.execute(QStringLiteral("Delete From CrosstabResult"), dao::dbFailOnError);
    // Each column heading is the station number, a line break and the station name. The number is
    // read back from the heading below, so the separator has to match in both places.
    dao::Recordset cross = db.openRecordset(
        u("TRANSFORM Max(Afstandsliste.Afstand) AS MaksOfAfstand SELECT Format([SLagRef],'00') & ' - ' & [Slag].[Navn] "
          "AS Slag FROM Stationer INNER JOIN (Slag INNER JOIN Afstandsliste ON Slag.Kodenr = Afstandsliste.SlagRef) ON "
          "Stationer.Stationsnr = Afstandsliste.Stationsnr WHERE Not Skjul GROUP BY Format([SLagRef],'00') & ' - ' & "
          "[Slag].[Navn] PIVOT [Afstandsliste].[Stationsnr] & Chr(13) & Chr(10) & [Stationer].[Navn];"),
        dao::RecordsetType::Snapshot);
    // The station columns in number order (the crosstab orders its headings as text).
    QList<int> columns;
    // Field 0 is the loft's row heading, so the stations start at 1.
    for (int i = 1; i < cross.fieldCount(); ++i)
        columns << i;
    // Takes the part before the line break as a number. Compared as text, station 10 would come
    // before station 2.
    const auto stationNumber = [&cross](int column) {
        return Val(QStringView(cross.fieldName(column).section(QStringLiteral("\r\n"), 0, 0)));
    };
    std::stable_sort(columns.begin(), columns.end(),
                     [&](int a, int b) { return stationNumber(a) < stationNumber(b); });

    dao::Recordset headers = db.openRecordset(QStringLiteral("CrosstabHeaders"), dao::RecordsetType::Dynaset);
    for (int i = 0; i < columns.size(); ++i) {
        // A new page begins at every eighth station, and the open row is saved before the next is
        // added. With ten stations, page 0 fills F2 to F9 and page 1 fills F2 and F3.
        if (i % 8 == 0) {
            if (i > 0)
                headers.update();
            headers.addNew();
            headers.setValue(QStringLiteral("Page"), Variant(i / 8));
        }
        headers.setValue(QStringLiteral("F%1").arg(i % 8 + 2), Variant(cross.fieldName(columns[i])));
    }
    // The loop saves a row only when the next page starts, so the last one is saved here. With no
    // stations no row was added and there is nothing to save.
    if (!columns.isEmpty())
        headers.update();

    dao::Recordset result = db.openRecordset(QStringLiteral("CrosstabResult"), dao::RecordsetType::Dynaset);
    for (; !cross.eof(); cross.moveNext()) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i % 8 == 0) {
                if (i > 0)
                    result.update();
                result.addNew();
                // The loft's name is repeated on each page, so every part of the split row can be
                // identified.
                result.setValue(QStringLiteral("IdText"), cross.value(0));
                result.setValue(QStringLiteral("Page"), Variant(i / 8));
            }
            // A loft without a distance to the station leaves the field unset rather than showing
            // a zero.
            const Variant cell = cross.value(columns[i]);
            if (!cell.isNull() && !cell.isEmpty())
                result.setValue(QStringLiteral("F%1").arg(i % 8 + 2), Variant(Format(CDbl(cell), QStringLiteral("#,##0.000#"))));
        }
        if (!columns.isEmpty())
            result.update();
    }
    tx.commit();
}

// Param1 holds the loft as "number - name", or nothing for all lofts. Only the number is used for
// the search, so text without the separator raises a type mismatch before any SQL is built.
PrintOut printLoftForm(const Udskriftsjob& job, dao::Database& db)
{
    const bool importer = job.Valg == QString::fromUtf8("ImportørReg");
    const QString loft = text(job.Param1);
    QString sql = QStringLiteral("SELECT * From Slag Order By Kodenr");
    if (!loft.isEmpty()) {
        if (!loft.contains(QStringLiteral(" - ")))
            throw RuntimeError(err::TypeMismatch, QString::fromUtf8("Slaget \"%1\" har intet nummer.").arg(loft));
        sql = QStringLiteral("SELECT * From Slag Where Kodenr = ")
              + wholeNumberText(Variant(loftNumberOf(loft)), QStringLiteral("Slagets nummer"))
              + QStringLiteral(" Order By Kodenr");
    }
    PrintOut out = simplePrintOut(importer ? QStringLiteral("BlanReg.rpt") : QStringLiteral("BlanDueH.rpt"), sql,
                                  importer ? QString::fromUtf8("Blanket Importørregistrering")
                                           : QStringLiteral("Blanket Brevduehold"),
                                  db);
    // The club's own data goes along as a second recordset, whichever lofts are chosen.
    out.recordset2 = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Snapshot);
    return out;
}

PrintOut printInventory(const Udskriftsjob& job, dao::Database& db)
{
    const InventorySelection s = selection(job);
    switch (number(job.Param3)) {
    case 3: {
        dao::Recordset club = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Snapshot);
        const Variant nr = club.eof() ? Variant() : club.value(QStringLiteral("Forening"));
        // A club table without a row, or without a number, gives an empty string here, which the
        // statement pads to 000.
        const QString sql = foreignPigeonsStatement(s, nr.isNull() || nr.isEmpty() ? QString() : CStr(nr));
        db.queryDef(QStringLiteral("Q_FremmedeDuer")).setSql(sql);
        // The check runs on the same SQL as the print-out and comes before it, with a text that
        // names the chosen pigeons.
        requireLines(db, sql, emptyForeignPigeonsText(s));
        return simplePrintOut(QStringLiteral("fremduer.rpt"), sql, QStringLiteral("Fremmede duer"), db);
    }
    case 1: {
        // The order matters: the form statement reads its blanks from Q_Vacc_AntalTomme and its
        // numbers from temp_VaccDato, so both are renewed before the form is opened. Otherwise it
        // would show the page filling and legend of an earlier selection.
        db.queryDef(QStringLiteral("Q_Vacc_AntalTomme")).setSql(vaccinationBlanksStatement(s));
        fillVaccinationLegend(db, s);
        db.queryDef(QStringLiteral("Q_VaccStam1")).setSql(vaccinationFormStatement(s));
        requireLines(db, vaccinationFormSource(db), emptyVaccinationFormText(s));
        return simplePrintOut(QStringLiteral("vacc.rpt"), vaccinationFormSource(db), QStringLiteral("Vaccinationsskema"),
                              db);
    }
    case 2: {
        // Here Param4 is the vaccination date as text. The loft choice is not used, since the
        // voucher covers all lofts.
        const QString sql = voucherStatement(s.age, text(job.Param4));
        db.queryDef(QStringLiteral("Q_VaccBilag")).setSql(sql);
        requireLines(db, sql, emptyVoucherText(s.age, text(job.Param4)));
        return simplePrintOut(QStringLiteral("vaccsaml.rpt"), sql, QStringLiteral("Vaccinationsskema"), db);
    }
    case 4: {
        PrintOut out = simplePrintOut(QStringLiteral("ringe.rpt"),
                                      u("SELECT Fodringsserier.*, Format(Kodenr,'000') AS Kode FROM Fodringsserier LEFT "
                                        "JOIN Slag ON Fodringsserier.SlagRef = Slag.Navn ORDER BY År, Kodenr, Fra"),
                                      QStringLiteral("Fodringserier"), db);
        // Every series has a line, with its loft or without.
        out.whyEmpty = [] { return u("der er ikke registreret nogen fodringserier"); };
        return out;
    }
    // Any other Param3, including one not set, gives the plain pigeon list.
    default: {
        QString condition = s.allLofts ? QString() : QStringLiteral("SlagRef = ") + lit(s.loft);
        if (!ageFilter(s.age).isEmpty())
            condition += (condition.isEmpty() ? QString() : QStringLiteral(" And ")) + ageFilter(s.age);
        PrintOut out = simplePrintOut(QStringLiteral("duebest.rpt"),
                                      QStringLiteral("Select * From Duebestand")
                                          + (condition.isEmpty() ? QString() : QStringLiteral(" Where ") + condition),
                                      QStringLiteral("Duebestand"), db);
        // The lofts come as a second recordset, limited to the same loft but not by age, so a loft
        // may be present without any pigeon in the first.
        out.recordset2 = db.openRecordset(s.allLofts ? QStringLiteral("Select * From Slag")
                                                     : QStringLiteral("Select * From Slag Where Navn = ") + lit(s.loft),
                                          dao::RecordsetType::Snapshot);
        return out;
    }
    }
}

// Param1 decides between all lofts and the one named in Valg; Param2 matters only for all lofts,
// where nonzero gives the list and zero the matrix.
PrintOut printDistances(const Udskriftsjob& job, dao::Database& db)
{
    const bool all = number(job.Param1) != 0;
    if (!all)
        return simplePrintOut(QStringLiteral("afstands.rpt"),
                              QStringLiteral("Select * From Q_Afstandsliste Where Slag.navn = ") + lit(job.Valg.trimmed()),
                              QStringLiteral("Afstandsliste"), db);
    if (number(job.Param2) != 0)
        return simplePrintOut(QStringLiteral("afstands.rpt"), QStringLiteral("Select * From Q_Afstandsliste"),
                              QStringLiteral("Afstandsliste"), db);
    // The work tables are refilled on each matrix print, before the query is opened; the two list
    // forms above leave them untouched.
    fillDistanceMatrix(db);
    return simplePrintOut(QStringLiteral("afsttab.rpt"), QStringLiteral("Select * From Q_Crosstab"),
                          QStringLiteral("Afstandsliste"), db);
}

} // namespace pv::printing
