/*
 * Prints loft forms, pigeon inventories, vaccination papers, ring series and distance tables from
 * a small seeded database and checks the rows, titles and template names that reach the recording
 * report service. Tests fill a Udskriftsjob, often through inventory(), pass it to print() and
 * read the bound tables with column(). Some also look at what a print leaves behind: the SQL of a
 * stored query, or rows in temp_VaccDato, CrosstabHeaders and CrosstabResult. Data added in a test
 * stays for its later steps, so the order of inserts, deletes and prints decides the expected
 * counts.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "printing/loft_prints.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;

namespace {

// Adds six pigeons to the lofts of RaceWeekPrints. Sex "X" marks a young bird, "A" and "U" old
// ones. The first three ring digits are a club number, 123 being the own club. The expected counts
// in the tests rest on this set, so a bird added here shifts many of them.
class LoftPrints : public pv::test::RaceWeekPrints {
protected:
    void SetUp() override
    {
        RaceWeekPrints::SetUp();
        // Loft 7: two old birds vaccinated on 1 March by Ib (one also on 2 April by Ib and by Ole),
        // a young bird, a foreign pigeon without an ownership check; loft 41: one pigeon.
        pigeon("123-25-0701", 7, "A", date(3, 1), "Ib", date(4, 2), "Ib");
        pigeon("123-25-0702", 7, "U", date(3, 1), "Ib", date(4, 2), "Ole");
        pigeon("123-26-0703", 7, "X", {}, {}, {}, {});
        pigeon("045-24-0704", 7, "A", {}, {}, {}, {});
        pigeon("123-25-4101", 41, "A", date(3, 5), "Bo", {}, {});
        pigeon("046-25-1201", 12, "U", {}, {}, {}, {});
        // The literal is month first, so this is 1 April. It gives one of the two foreign birds an
        // ownership check, so the filter on unchecked birds has something to drop.
        fx.db.execute("UPDATE Duebestand SET EjerKontrolDato = #04/01/2026#, EjerKontrollant = 'Ib' "
                      "WHERE [Ring nummer] = '046-25-1201'");
    }
    static Variant date(int month, int day) { return Variant::date(DateSerial(2026, month, day)); }
    // Lnr is taken from the last four ring digits, so "123-25-0701" gets 701 and a ring has to end
    // in a number. Loft 41 is named by quotedLoft(), other lofts by loftName(). An empty Variant,
    // written {} by the callers, is turned into null, so a missing vaccination is stored as NULL.
    void pigeon(const char* ring, int loft, const char* sex, const Variant& d1, const Variant& k1, const Variant& d2,
                const Variant& k2)
    {
        fx.db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr, VaccDato1, "
                                        "VaccKontrollant1, VaccDato2, VaccKontrollant2) VALUES (?, ?, ?, 'J', ?, ?, ?, ?, ?)"),
                      dao::dbFailOnError,
                      dao::Parameters{Variant(ring), Variant(loft == 41 ? PrintFixture::quotedLoft() : fx.loftName(loft)),
                                      Variant(sex), Variant(QString(ring).right(4).toInt()),
                                      d1.isEmpty() ? Variant::null() : d1, k1.isEmpty() ? Variant::null() : k1,
                                      d2.isEmpty() ? Variant::null() : d2, k2.isEmpty() ? Variant::null() : k2});
    }
    // subKind 0 is the inventory, 1 the vaccination form, 2 the collective voucher, 3 foreign
    // pigeons and 4 ring series. age 0 takes old and young birds, 1 young, 2 old, and 3 asks for
    // an empty form. p4 depends on the kind: 1 narrows kinds 1 and 3 to unvaccinated or unchecked
    // birds, while kind 2 takes a date as text, with "" for every date.
    static Udskriftsjob inventory(int subKind, const QString& loft, bool all, int age, const Variant& p4 = Variant(0))
    {
        Udskriftsjob j;
        j.Rapporttype = "Duebestand";
        j.Valg = loft;
        j.Param1 = Variant(all ? 1 : 0);
        j.Param2 = Variant(age);
        j.Param3 = Variant(subKind);
        j.Param4 = p4;
        return j;
    }
    // A null cell becomes an empty string, so the result keeps one entry per row and indexes
    // match. Callers drop blank form lines with filter("-"), since a ring contains a hyphen.
    static QStringList column(const report::ReportTable& t, const char* name)
    {
        QStringList out;
        for (const auto& row : t.rows)
            out << (row[t.column(QString::fromUtf8(name))].isNull() ? QString() : CStr(row[t.column(QString::fromUtf8(name))]));
        return out;
    }
};

} // namespace

TEST_F(LoftPrints, LoftFormsForEveryLoftOrOneWithTheClubAsSecondTable)
{
    // An empty loft asks for the forms of all 41 lofts; "12 - name" is read by the number in front
    // and gives one.
    const struct {
        const char* valg;
        QString loft;
        const char* templateName;
        const char* title;
        int rows;
    } cases[] = {
        {"Brevduehold", "", "BlanDueH.rpt", "Blanket Brevduehold", 41},
        {"ImportørReg", "12 - " + fx.loftName(12), "BlanReg.rpt", "Blanket Importørregistrering", 1},
    };
    for (const auto& c : cases) {
        Udskriftsjob j;
        j.Rapporttype = "Blanket";
        j.Valg = QString::fromUtf8(c.valg);
        j.Param1 = Variant(c.loft);
        const auto& r = print(j);
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r.table1->rows.size(), c.rows);
        // Stops the test when no second table is bound, because the next line dereferences it.
        ASSERT_TRUE(r.table2);
        EXPECT_EQ(column(*r.table2, "Forening"), QStringList({"123"}));
    }
    Udskriftsjob j;
    j.Rapporttype = "Blanket";
    j.Valg = "Brevduehold";
    // The first text has no number part and the second has one that is not a number. Both must
    // raise rather than print for every loft.
    for (const char* bad : {"Ole Hansen", "x - Ole"}) {
        j.Param1 = Variant(bad);
        EXPECT_THROW(print(j), RuntimeError) << bad;
    }
    // The member list right after a form binds no second table.
    j.Param1 = Variant(QString());
    // This print binds a second table, so the list that follows would show one carried over from
    // it.
    print(j);
    Udskriftsjob list;
    list.Rapporttype = "Medlemsliste";
    EXPECT_FALSE(print(list).table2);
}

TEST_F(LoftPrints, ForeignPigeonsAreThoseOfAnotherClub)
{
    const auto rings = [&](const Udskriftsjob& j) { return column(*print(j).table1, "Ringnummer"); };
    EXPECT_EQ(rings(inventory(3, "", true, 0)), QStringList({"045-24-0704", "046-25-1201"}));
    // reports.last() and the stored query describe the latest print, so they are checked before
    // rings prints again.
    EXPECT_EQ(reports.last().templateName(), "fremduer.rpt");
    EXPECT_EQ(reports.last().title, "Fremmede duer");
    EXPECT_EQ(fx.db.queryDef("Q_FremmedeDuer").sql(), foreignPigeonsStatement({"", true, 0, false}, "123"));
    // 046-25-1201 drops out because SetUp gave it an EjerKontrolDato.
    EXPECT_EQ(rings(inventory(3, "", true, 0, Variant(1))), QStringList({"045-24-0704"})) << "no ownership check";
    EXPECT_EQ(rings(inventory(3, fx.loftName(12), false, 0)), QStringList({"046-25-1201"}));
    // Without a club number the comparison uses '000', so rings of 123 count as foreign too. Of
    // the six birds, age 2 leaves out the young 123-26-0703, which gives 5.
    fx.db.execute("UPDATE Generelt SET Forening = Null");
    EXPECT_EQ(rings(inventory(3, "", true, 2)).size(), 5) << "every old bird's ring differs from 000";
    EXPECT_TRUE(fx.db.queryDef("Q_FremmedeDuer").sql().contains("<> '000'"));
}

TEST_F(LoftPrints, VaccinationFormFillsPagesOf60AndNumbersTheLegendPerLoft)
{
    const auto& r = print(inventory(1, fx.loftName(7), false, 0));
    EXPECT_EQ(r.templateName(), "vacc.rpt");
    EXPECT_EQ(r.title, "Vaccinationsskema");
    const report::ReportTable& t = *r.table1;
    EXPECT_EQ(t.rows.size(), 60) << "4 pigeons and 56 blank lines";
    int pigeons = 0;
    // A blank line is a row whose ring is null, so this counts the real birds.
    for (const auto& row : t.rows)
        pigeons += !row[t.column("Ring nummer")].isNull();
    EXPECT_EQ(pigeons, 4);
    // Legend: loft 7 has 1 March Ib (1), 2 April Ib (2), 2 April Ole (3); loft 41 restarts at 1.
    dao::Recordset legend = fx.db.openRecordset("SELECT SlagRef, Kontrollant, Nr FROM temp_VaccDato ORDER BY SlagRef, Nr",
                                                dao::RecordsetType::Snapshot);
    QStringList numbered;
    for (; !legend.eof(); legend.moveNext())
        numbered << CStr(legend.value(1)) + CStr(legend.value(2));
    // A number belongs to a pair of date and inspector within a loft, not to a bird: 0701 and 0702
    // share number 1 for 1 March. Bo stands first because the SlagRef of loft 41 sorts ahead of
    // that of loft 7.
    EXPECT_EQ(numbered, QStringList({"Bo1", "Ib1", "Ib2", "Ole3"}));
    // 0702 had Ib on 1 March and Ole on 2 April, so its cells point to legend numbers 1 and 3.
    const int at = column(t, "Ring nummer").indexOf("123-25-0702");
    EXPECT_EQ(CStr(t.rows[at][t.column("VaccNr1")]), "1");
    EXPECT_EQ(CStr(t.rows[at][t.column("VaccNr2")]), "3");

    // 61 pigeons: 59 blank lines; 60: none.
    for (int i = 5; i <= 61; ++i)
        pigeon(QStringLiteral("123-25-7%1").arg(i, 3, 10, QChar('0')).toUtf8().constData(), 7, "A", {}, {}, {}, {});
    // The loop adds 57 birds, 7005 to 7061, to the four of SetUp. The 61st starts a second page,
    // hence 120 rows; with 7061 gone the page is exactly full, and no blank page may follow.
    EXPECT_EQ(print(inventory(1, fx.loftName(7), false, 0)).table1->rows.size(), 120);
    fx.db.execute("DELETE FROM Duebestand WHERE [Ring nummer] = '123-25-7061'");
    EXPECT_EQ(print(inventory(1, fx.loftName(7), false, 0)).table1->rows.size(), 60);

    // An empty form: 60 blank lines for every loft, or the chosen one.
    EXPECT_EQ(print(inventory(1, "", true, 3)).table1->rows.size(), 41 * 60);
    EXPECT_EQ(print(inventory(1, fx.loftName(12), false, 3)).table1->rows.size(), 60);
    // A control list: only pigeons without vaccination, and no legend.
    fx.db.execute("DELETE FROM Duebestand WHERE [Ring nummer] LIKE '123-25-7*'");
    // The delete takes the birds of the loop and spares the four of SetUp, whose serials start
    // with 0. Two of those have no vaccination, so 58 blank lines fill the page.
    const auto& control = print(inventory(1, fx.loftName(7), false, 0, Variant(1)));
    EXPECT_EQ(control.table1->rows.size(), 60);
    // The expected order is not that of the ring text, which would put 045 before 123.
    EXPECT_EQ(column(*control.table1, "Ring nummer").filter("-"), QStringList({"123-26-0703", "045-24-0704"}));
    // The first form of this test wrote legend rows to this table, so 0 shows that none of them
    // linger.
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM temp_VaccDato", dao::RecordsetType::Snapshot).value(0)), 0);
}

// A vaccination form, collective voucher or list of foreign pigeons without a line would be a
// page of headings alone (or a blank one): it names what it found nothing of, under "Fejl"
// through the print box, and opens no template.
TEST_F(LoftPrints, InventoryPrintsWithNothingToPrintSaySo)
{
    pigeon("123-26-0301", 3, "X", {}, {}, {}, {}); // loft 3: this year's pigeons only
    const QString l3 = fx.loftName(3);
    // These requests find no line in the seeded data: loft 3 has a young bird alone, the one bird
    // of loft 41 is vaccinated and has an own ring, the young birds are neither vaccinated nor
    // foreign, the foreign bird of loft 12 is checked, and "Ingen" names no loft. The wording
    // follows loft, age and filter, and the date typed as 07-06-24 is told back with four year
    // digits.
    const struct {
        const char* name;
        Udskriftsjob request;
        QString text;
    } cases[] = {
        {"old birds of a loft with young ones only", inventory(1, l3, false, 2),
         QString::fromUtf8("Slaget %1 har ingen gamle duer at udskrive på vaccinationsskemaet.").arg(l3)},
        {"control list of a loft whose pigeons are vaccinated",
         inventory(1, PrintFixture::quotedLoft(), false, 0, Variant(1)),
         QString::fromUtf8("Slaget %1 har ingen ikke vaccinerede duer at udskrive på vaccinationsskemaet.")
             .arg(PrintFixture::quotedLoft())},
        {"an empty form of a loft that is none", inventory(1, "Ingen", false, 3), "Slaget Ingen findes ikke."},
        {"a voucher of a date without vaccinations", inventory(2, "", true, 0, Variant("07-06-24")),
         QString::fromUtf8("Der er ingen duer vaccineret den 07-06-2024 at udskrive på samlebilaget.")},
        {"a voucher of young birds, none vaccinated", inventory(2, "", true, 1, Variant("")),
         QString::fromUtf8("Der er ingen vaccinerede unger at udskrive på samlebilaget.")},
        {"foreign pigeons of a loft without any", inventory(3, PrintFixture::quotedLoft(), false, 0),
         QString::fromUtf8("Slaget %1 har ingen fremmede duer at udskrive.").arg(PrintFixture::quotedLoft())},
        {"foreign young birds", inventory(3, "", true, 1),
         QString::fromUtf8("Der er ingen fremmede unger at udskrive.")},
        {"foreign pigeons of a loft, all checked", inventory(3, fx.loftName(12), false, 0, Variant(1)),
         QString::fromUtf8("Slaget %1 har ingen fremmede duer uden ejerkontrol at udskrive.").arg(fx.loftName(12))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the attempt, so a template opened ahead of the failure would show as one
        // record more.
        const auto opened = reports.records().size();
        try {
            print(c.request);
            // Reached when print() returns normally; without it a request that raises nothing
            // would pass unnoticed.
            ADD_FAILURE() << "printed a page without lines";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text().toStdString(), c.text.toStdString());
        }
        EXPECT_EQ(reports.records().size(), opened) << "no template opened";
    }
    // The loft's young birds print.
    EXPECT_EQ(column(*print(inventory(1, l3, false, 1)).table1, "Ring nummer").filter("-"), QStringList({"123-26-0301"}));
    // A club without old birds.
    fx.db.execute(QString::fromUtf8("DELETE FROM Duebestand WHERE Køn <> 'X'"));
    // The inner catch checks the wording and throws again, so EXPECT_THROW still fails the test
    // when no exception comes at all.
    EXPECT_THROW(
        {
            try {
                print(inventory(1, "", true, 2));
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.text(), QString::fromUtf8("Der er ingen gamle duer at udskrive på vaccinationsskemaet."));
                throw;
            }
        },
        RuntimeError);
}

TEST_F(LoftPrints, VoucherCountsTheVaccinationsOfADate)
{
    // This is 5 June 2024, month first. The "05-06-24" typed below is day first, so the text of
    // the query shows that day and month change places and the year gets four digits.
    fx.db.execute("UPDATE Duebestand SET VaccDato1 = #06/05/2024# WHERE [Ring nummer] = '123-25-0701'");
    const auto& r = print(inventory(2, "", true, 0, Variant("05-06-24")));
    EXPECT_EQ(r.templateName(), "vaccsaml.rpt");
    EXPECT_TRUE(fx.db.queryDef("Q_VaccBilag").sql().contains("WHERE Dato = #06/05/2024#"));
    // The other vaccinated birds have other dates, which leaves a count of 1, padded to four
    // digits.
    EXPECT_EQ(column(*r.table1, "AntalVaccinerede"), QStringList({"0001"}));
    // The voucher has a row per loft, not per bird: three vaccinated birds sit in two lofts.
    EXPECT_EQ(print(inventory(2, "", true, 0, Variant(""))).table1->rows.size(), 2) << "every date: lofts 7 and 41";
    // Age 3 gives a row for each of the 41 lofts, with or without vaccinations.
    EXPECT_EQ(print(inventory(2, "", true, 3)).table1->rows.size(), 41);
    // Text that is no date raises; it is not taken as every date, as "" is.
    EXPECT_THROW(print(inventory(2, "", true, 0, Variant("ikke en dato"))), RuntimeError);
}

TEST_F(LoftPrints, InventoryAndRingSeries)
{
    const auto& all = print(inventory(0, "", true, 0));
    EXPECT_EQ(all.templateName(), "duebest.rpt");
    EXPECT_EQ(all.table1->rows.size(), 6);
    EXPECT_EQ(all.table2->rows.size(), 41);
    // Naming one loft narrows both tables, the birds and the lofts.
    const auto& quoted = print(inventory(0, PrintFixture::quotedLoft(), false, 0));
    EXPECT_EQ(column(*quoted.table1, "Ring nummer"), QStringList({"123-25-4101"}));
    EXPECT_EQ(column(*quoted.table2, "Kodenr"), QStringList({"41"}));
    EXPECT_EQ(print(inventory(0, fx.loftName(7), false, 1)).table1->rows.size(), 1) << "young birds";

    EXPECT_EQ(pv::test::nothingToPrintTold(inventory(4, fx.loftName(12), false, 1), fx.db),
              pv::test::nothingOn("Fodringserier", QStringLiteral("der er ikke registreret nogen fodringserier")))
        << "without a series the print says why it has nothing";
    // The series is tied to its loft by name; the print turns that into the three-digit code 007.
    fx.db.execute(QString::fromUtf8("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, '26', '0001', '0050')"),
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    // The request names loft 12, yet the series of loft 7 comes back: the chosen loft does not
    // narrow this kind.
    const auto& rings = print(inventory(4, fx.loftName(12), false, 1));
    EXPECT_EQ(rings.templateName(), "ringe.rpt");
    EXPECT_EQ(rings.title, "Fodringserier");
    EXPECT_EQ(column(*rings.table1, "Kode"), QStringList({"007"}));
}

TEST_F(LoftPrints, DistanceMatrixPagesOfEightStationsInNumberOrder)
{
    // Stations 1, 2, 3 (hidden) and eight more, 4 to 11: ten shown stations.
    for (int st = 4; st <= 11; ++st) {
        // Station numbers are handled as text, so a plain text sort would put 10 and 11 right
        // after 1.
        fx.db.execute("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES (?, ?, False)", dao::dbFailOnError,
                      dao::Parameters{Variant(QString::number(st)), Variant(QStringLiteral("Sted %1").arg(st))});
        fx.db.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (7, ?, ?)", dao::dbFailOnError,
                      dao::Parameters{Variant(QString::number(st)), Variant(st == 10 ? 1234.5 : 12.3456)});
    }
    const auto& r = print([] {
        Udskriftsjob j;
        j.Rapporttype = "Afstandsliste";
        j.Param1 = Variant(1);
        j.Param2 = Variant(0);
        return j;
    }());
    EXPECT_EQ(r.templateName(), "afsttab.rpt");
    EXPECT_EQ(r.title, "Afstandsliste");
    dao::Recordset h = fx.db.openRecordset("SELECT * FROM CrosstabHeaders ORDER BY Page", dao::RecordsetType::Snapshot);
    ASSERT_FALSE(h.eof());
    // The station columns start at F2, so eight stations reach F9. Hidden station 3 takes no
    // column: F4 holds station 4 and the first page ends with 9.
    EXPECT_EQ(CStr(h.value("F2")), "1\r\nHamborg");
    EXPECT_EQ(CStr(h.value("F3")), "2\r\nBremen");
    EXPECT_EQ(CStr(h.value("F4")), "4\r\nSted 4");
    h.moveNext();
    // The second row has Page 1, so pages count from 0. It holds the two stations left over, and
    // its unused columns are null.
    EXPECT_EQ(CInt(h.value("Page")), 1);
    EXPECT_EQ(CStr(h.value("F2")), "10\r\nSted 10") << "by number: 10 after 9";
    EXPECT_EQ(CStr(h.value("F3")), "11\r\nSted 11");
    EXPECT_TRUE(h.value("F4").isNull());
    h.moveNext();
    EXPECT_TRUE(h.eof());
    dao::Recordset loft7 = fx.db.openRecordset("SELECT * FROM CrosstabResult WHERE IdText LIKE '07 - *' ORDER BY Page",
                                               dao::RecordsetType::Snapshot);
    // F4 on the first page is station 4, F2 on the second is station 10. Comma and dot follow
    // Danish use: 12.3456 keeps its four decimals, while 1234.5 is filled up to three.
    EXPECT_EQ(CStr(loft7.value("F4")), "12,3456");
    loft7.moveNext();
    EXPECT_EQ(CStr(loft7.value("F2")), "1.234,500");
    // One row per loft and page: 41 lofts on 2 pages are 82.
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM CrosstabResult", dao::RecordsetType::Snapshot).value(0)),
              41 * 2);
    // Only the hidden station: a loft without a shown distance is left out.
    fx.db.execute("DELETE FROM Afstandsliste WHERE SlagRef = 12 AND Stationsnr <> '3'");
    // Called directly, without a print. Loft 12 now has just its distance to hidden station 3 and
    // loses its row on both pages. 40 times 2 is 80, which also shows that the 82 earlier rows
    // were replaced, not added to.
    fillDistanceMatrix(fx.db);
    EXPECT_EQ(CLng(fx.db.openRecordset("SELECT Count(*) FROM CrosstabResult", dao::RecordsetType::Snapshot).value(0)),
              40 * 2);
}

// The data changes as the test goes on, and a golden page fits the state at its own step. Moving a
// print past an insert or a delete changes what is compared.
TEST_F(LoftPrints, TemplatesPrintAsTheGoldenPages)
{
    Udskriftsjob form;
    form.Rapporttype = "Blanket";
    form.Valg = "Brevduehold";
    form.Param1 = Variant("7 - " + fx.loftName(7));
    pv::test::expectPrintsAsGolden(form, fx, "BlanDueH.txt");
    form.Valg = QString::fromUtf8("ImportørReg");
    pv::test::expectPrintsAsGolden(form, fx, "BlanReg.txt");
    pv::test::expectPrintsAsGolden(inventory(3, "", true, 0), fx, "fremduer.txt");
    for (int i = 5; i <= 62; ++i)
        pigeon(QStringLiteral("123-25-7%1").arg(i, 3, 10, QChar('0')).toUtf8().constData(), 7, "A", {}, {}, {}, {});
    // The loop adds 58 birds to the four of SetUp. 62 is two more than a page holds, so the second
    // page is nearly all blank lines.
    pv::test::expectPrintsAsGolden(inventory(1, fx.loftName(7), false, 0), fx, "vacc_two_pages.txt");
    pv::test::expectPrintsAsGolden(inventory(2, "", true, 0, Variant("")), fx, "vaccsaml.txt");
    // Asked before the insert below, while there is still no series.
    EXPECT_EQ(pv::test::nothingToPrintTold(inventory(4, fx.loftName(12), false, 1), fx.db),
              pv::test::nothingOn("Fodringserier", QStringLiteral("der er ikke registreret nogen fodringserier")))
        << "without a series the print says why it has nothing";
    fx.db.execute(QString::fromUtf8("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, '26', '0001', '0050')"),
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    pv::test::expectPrintsAsGolden(inventory(4, "", true, 0), fx, "ringe.txt");
    pv::test::expectPrintsAsGolden(inventory(0, PrintFixture::quotedLoft(), false, 0), fx, "duebest.txt");
    Udskriftsjob distances;
    distances.Rapporttype = "Afstandsliste";
    distances.Valg = fx.loftName(7);
    // With Param1 at 0 the list covers the one loft in Valg. It is printed before the extra
    // stations are added.
    distances.Param1 = Variant(0);
    pv::test::expectPrintsAsGolden(distances, fx, "afstands.txt");
    for (int st = 4; st <= 11; ++st) {
        fx.db.execute("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES (?, ?, False)", dao::dbFailOnError,
                      dao::Parameters{Variant(QString::number(st)), Variant(QStringLiteral("Sted %1").arg(st))});
        // Multiplying by the station number gives the columns different values, so swapped columns
        // would show on the page.
        fx.db.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (7, ?, ?)", dao::dbFailOnError,
                      dao::Parameters{Variant(QString::number(st)), Variant(st == 10 ? 1234.5 : 12.3456 * st)});
    }
    // A loft without a shown distance is left out of the table, so this keeps the golden pages
    // down to lofts numbered 12 or lower.
    fx.db.execute("DELETE FROM Afstandsliste WHERE SlagRef > 12");
    // Turns the same request from the list of one loft into the station table. Ten shown stations
    // at eight to a page make the two pages.
    distances.Param1 = Variant(1);
    distances.Param2 = Variant(0);
    pv::test::expectPrintsAsGolden(distances, fx, "afsttab_two_pages.txt");
}
