// Upgrade steps of the versions 25 to 116: the crosstab, vaccination, olympiad, ring-series and
// national-championship tables, the later fields, rules and queries, and their data migrations.

#include "platform/dao/dao_error.h"
#include "schema/query_texts.h"
#include "schema/upgrade_run.h"

#include <QSet>

namespace pv::schema {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// Shared by steps 25, 34, 51, 54 and 74. It relies on the field Beregn, which step 23 adds, and
// touches every race.
const char* kMarkAll = "Update Kapflyvninger Set Beregn = True";

// Table block: add the fields and, when the table was found, run the statements inside it.
void addFieldsThenRun(UpgradeRun& r, const QString& table, const QList<FieldSpec>& fields,
                      std::initializer_list<const char*> statements, bool failOnError = false)
{
    // addFieldsTo returns false only for a missing table, where the statements would fail one by
    // one. It returns true when the fields were there already, so on a repeated step the
    // statements run again and overwrite what the fields hold.
    if (r.addFieldsTo(table, fields))
        for (const char* s : statements)
            r.run(u(s), failOnError);
    r.progress();
}

// Takes the definitions from the catalogue, so this fits only fields that no later step changes,
// or ones that may have their final form from the start. The progress call follows even when the
// table is missing.
void addFields(UpgradeRun& r, const QString& table, const QStringList& names)
{
    r.addFieldsTo(table, catalogueFields(table, names));
    r.progress();
}

// Deletes a field and adds it again with a new type, which empties it. A field that already has
// the new type is kept with its values, so a second pass empties nothing.
void recreateField(UpgradeRun& r, dao::TableDef& table, const FieldSpec& target)
{
    r.beginBlock();
    // The size counts for text only: Text 50 against a target of Text 50 is kept, while Text 10
    // against Text 50 is deleted and made again, empty.
    if (auto f = r.fetchField(table, target.name))
        if (f->type() == daoFieldType(target.type) && (target.type != FieldType::Text || f->size() == target.size))
            return;
    // The old field has to go first, because addField leaves an existing field of that name
    // untouched. A missing field is no error for the delete, so it is simply created.
    r.deleteField(table, target.name);
    r.addField(table, target);
}

// Type change through a field Temp. A field that is missing or has the new type already (or a
// wider text) is left alone, and a copy that fails never deletes the field it copies from.
void changeTypeThroughTemp(UpgradeRun& r, const QString& table, const FieldSpec& target, const QString& copy,
                           bool failOnError)
{
    r.beginBlock();
    auto t = r.fetchTable(table);
    if (!t)
        return;
    auto f = r.fetchField(*t, target.name);
    // Both type and size have to fit for the early return. With target Text 3, a Text 1 field is
    // converted, while Text 3 or Text 10 stays.
    if (!f || (f->type() == daoFieldType(target.type) && f->size() >= target.size))
        return;
    // The temporary field takes over every property of the target except the name, so after the
    // renaming nothing is left to set.
    FieldSpec temp = target;
    temp.name = "Temp";
    // A Temp that an interrupted run left behind stays in place, and the copy fills it again. The
    // table must have no Temp of its own, which rules out Slag from step 55 on.
    r.addField(*t, temp);
    // The statement comes from the caller and has to write to the field Temp by that name. On
    // failure the old field still holds the values, so the function ends before the delete.
    if (!r.run(copy, failOnError))
        return;
    // Deleting comes before renaming, since two fields of a table cannot share a name. From here
    // until the rename the values exist in Temp alone.
    r.deleteField(*t, target.name);
    r.attempt([&] { t->field("Temp").setName(target.name); });
}

// A block that adds fields to Generelt (no recordset holds the table meanwhile).
void withSettingsClosed(UpgradeRun& r, const std::function<void()>& block)
{
    // Nothing is closed here: the run holds Generelt open only while it reads or writes the
    // version. The helper adds the progress call after the block.
    block();
    r.progress();
}

// Adds the rows with the given key numbers that the table does not hold yet.
void addMissingNumbers(UpgradeRun& r, const QString& table, const QString& key, const QList<int>& numbers,
                       const std::function<void(dao::Recordset&, int)>& fill)
{
    dao::Recordset rs;
    if (!r.attempt([&] { rs = r.db().openRecordset(table, dao::RecordsetType::Dynaset); }))
        return;
    // The keys are collected in one pass before any row is added. If the table holds 0, 1 and 3
    // and the numbers are 0 to 4, then 2 and 4 are added.
    QSet<int> present;
    r.attempt([&] {
        for (; !rs.eof(); rs.moveNext()) {
            const Variant v = rs.value(key);
            // A row without a key number counts for no number; it is neither changed nor removed.
            if (!v.isNull())
                present.insert(static_cast<int>(v.numberValue()));
        }
    });
    for (int n : numbers) {
        if (present.contains(n))
            continue;
        // One attempt per row, so a row that is refused does not stop the others. The fill
        // function has to set the key field too, as only the number is handed to it. The list must
        // not repeat a number, because the set is not extended while rows are added.
        r.attempt([&] {
            rs.addNew();
            fill(rs, n);
            rs.update();
        });
    }
    r.attempt([&] { rs.close(); });
}

// Both ends are included: span(0, 59) gives 60 numbers. When from is greater than to, the list is
// empty.
QList<int> span(int from, int to)
{
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out << n;
    return out;
}

// Builds numbered field names in the order of the list: "F" with 1, 2, 3 gives F1, F2, F3.
QStringList prefixed(const char* prefix, const QList<int>& numbers)
{
    QStringList out;
    for (int n : numbers)
        out << u(prefix) + QString::number(n);
    return out;
}

// The class numbers of step 79. Step 72 has added 91 to 99 before, and step 116 adds 88 and 89.
const QList<int> kClasses81To85And90 = {81, 82, 83, 84, 85, 90};

// --- steps ---------------------------------------------------------------------------------

void step25(UpgradeRun& r)
{
    r.beginBlock();
    // Removes the table that step 24 creates. When it is not there, the delete passes silently.
    r.deleteTable("MesterskabsresultatDetaljer");
    r.progress();
    // The definition is put together in pieces to keep the field order Page, IdText, IdNumber, F1
    // to F30. IdText is written out as Text 50 because step 36 brings it to its catalogue form.
    TableSpec crosstab = catalogueTable("CrosstabResult", {"Page"}, false);
    crosstab.fields << plainField("IdText", FieldType::Text, 50) << catalogueField("CrosstabResult", "IdNumber")
                    << catalogueFields("CrosstabResult", prefixed("F", span(1, 30)));
    r.createTable(crosstab);
    r.progress();
    r.createTable(catalogueTable("CrosstabHeaders", QStringList{"Page"} + prefixed("F", span(1, 30))));
    r.progress();
    // The flag field exists by now: a file that reaches this step has passed step 23 in this run
    // or an earlier one.
    r.run(kMarkAll);
    r.progress();
    createQueries(r, {"Q_Crosstab", "Q_Mesterskab_Crosstab", "Q_Kapflyvningsplan"});
    setQueries(r, {"Q_Statistik"});
    addFields(r, "Kapflyvninger", {"IndlevDato", u("Ærespræmier"), "Kommentarer"});
    r.beginBlock();
    if (auto t = r.fetchTable("Mesterskabsresultat")) {
        const FieldSpec points = catalogueField("Mesterskabsresultat", "Points");
        r.beginBlock();
        auto existing = r.fetchField(*t, "Points");
        // Step 0 creates Points as Long, so such a file loses the field and its values here. A
        // text field of the catalogue size is kept, which makes a repeat of the step lose nothing.
        const bool keep = existing && existing->type() == dao::FieldType::Text && existing->size() == points.size;
        if (!keep)
            r.deleteField(*t, "Points");
        // Betingelser is added between the delete and the new Points, so Points follows it in the
        // field order when it is rebuilt.
        r.addField(*t, catalogueField("Mesterskabsresultat", "Betingelser"));
        if (!keep)
            r.addField(*t, points);
    }
    r.progress();
    addFields(r, "Markering", {"Anvend_mpm", u("Kun_en_kontpræmie_pr_slag")});
    addFields(r, "Mesterskaber", {"Anvend_mpm"});
    addFields(r, "Kapflyvninger", {u("Kun_en_kontpræmie_pr_slag")});
}

void step26(UpgradeRun& r)
{
    addFields(r, "Kapflyvninger", {u("Stipuleret_løsladelsesdato")});
    setQueries(r, {"Q_Kapflyvningsplan"});
}

// The text comes from the final set, so a file that has just passed step 26 gets the same text
// again. The step matters for a file that starts at version 27. The other steps that set a query
// repeatedly work the same way.
void step27(UpgradeRun& r) { setQueries(r, {"Q_Kapflyvningsplan"}); }
void step28(UpgradeRun& r) { addFields(r, "Statistik", {"Sektionspoint"}); }
void step29(UpgradeRun& r) { addFields(r, "Mesterskaber", {"Medtag duer under min-mpm"}); }

void step30(UpgradeRun& r)
{
    // The new flag starts as a copy of Sport_Sektion, so the field has to exist before the
    // statement runs.
    addFieldsThenRun(r, "Markering", {catalogueField("Markering", "Sport_Privat")},
                     {"Update Markering Set [Sport_Privat] = [Sport_Sektion]"});
    // In existing rows a number field that is added starts as Null, so the statement gives it a
    // real 0.
    addFieldsThenRun(r, "Indskud", catalogueFields("Indskud", {"KL_Z", "KL_R"}),
                     {"Update Indskud Set [KL_Z] = 0, [KL_R] = 0"});
    addFields(r, "Deltagere", {"Z_spil", "R_spil"});
    addFieldsThenRun(r, "Kapflyvninger", catalogueFields("Kapflyvninger", {"Kl_Z", "Kl_R"}),
                     {"Update Kapflyvninger Set [Kl_Z] = False, [Kl_R] = False"});
    addFieldsThenRun(r, "Slag", catalogueFields("Slag", {"Kode1", "Kode2", "Kode3", "Begynder"}),
                     {"Update Slag Set [Begynder] = False"});
    // Existing championships get the type 'Point' and the two flags. The remaining new fields are
    // left as the engine creates them.
    addFieldsThenRun(r, "Mesterskaber",
                     catalogueFields("Mesterskaber", {"Type", "Kun_Begyndere", "Kun_Pensionister", "Kun_Kode1",
                                                      "Kun_Kode2", "Kun_Kode3", u("Ekskl_Årgang"), "Antal_L_flyvninger",
                                                      "Antal_M_flyvninger", "Antal_S_flyvninger", "Antal_P_flyvninger"}),
                     {"Update Mesterskaber Set [Type] = 'Point', Kun_Begyndere = False, Kun_Pensionister = False"});
    r.createTable(catalogueTable("EsDue", {"RecNr", "Titel", "Placering", u("PlaceringKøn"), "Slag", "Slagnavn",
                                           "Ringnummer", u("Køn"), "PlacKoefficient", "Ialt", u("IaltKøn"),
                                           "AfsendteIalt"}));
    r.progress();
}

void step31(UpgradeRun& r)
{
    setQueries(r, {"Q_Kapflyvningsanmeldelse", "Q_KapflyvningsregnskabF1", "Q_KapflyvningsregnskabF"});
}

void step32(UpgradeRun& r) { addFields(r, "Mesterskabsresultat", {"Type"}); }
void step33(UpgradeRun& r) { setQueries(r, {"Q_Mesterskab_Crosstab"}); }

// The flag is set on every race after the new field is in place, in the same order as in steps 51
// and 74.
void step34(UpgradeRun& r)
{
    addFields(r, "Deltagere", {"ForeningIalt"});
    r.run(kMarkAll);
    r.progress();
}

// The catalogue form is the target, and recreateField decides whether the field is replaced. If it
// is, the old values are gone, so use this only for fields whose contents may be lost.
void recreateIn(UpgradeRun& r, const QString& table, const QString& field)
{
    r.beginBlock();
    if (auto t = r.fetchTable(table))
        recreateField(r, *t, catalogueField(table, field));
    r.progress();
}

// Slag was created as Text 50 by step 0. Its contents survive only when that form already matches
// the catalogue.
void step35(UpgradeRun& r) { recreateIn(r, "Mesterskabsresultat", "Slag"); }
void step36(UpgradeRun& r) { recreateIn(r, "CrosstabResult", "IdText"); }

void step37(UpgradeRun& r) { createQueries(r, {"Q_Print_Præstationskort1", "Q_Print_Præstationskort"}); }
void step38(UpgradeRun& r) { createQueries(r, {"Q_Print_IndbListe1", "Q_Print_IndbListe2", "Q_Print_IndbListe"}); }
void step39(UpgradeRun& r) { setQueries(r, {"Q_Statistik"}); }

void step40(UpgradeRun& r)
{
    addFields(r, "Duebestand", {"VaccDato1", "VaccKontrollant1", "VaccDato2", "VaccKontrollant2"});
    // An existing table is left as it is, whatever rows it has; that is why the numbers are filled
    // in by a separate call.
    r.createTable(catalogueTable("VaccNr", {"Nr"}));
    // The numbers 0 to 59, each once, also when a step before left some of them.
    addMissingNumbers(r, "VaccNr", "Nr", span(0, 59),
                      [](dao::Recordset& rs, int n) { rs.setValue("Nr", Variant::integer(static_cast<std::int16_t>(n))); });
    r.progress();
}

void step41(UpgradeRun& r) { createQueries(r, {"Q_Vacc_AntalTomme", "Q_VaccStam"}); }

// Creating and setting are mixed because Q_Vacc_AntalTomme and Q_VaccStam exist from step 41 and
// need their text replaced, while the others are new.
void step42(UpgradeRun& r)
{
    createQueries(r, {"Q_VaccDato1", "Q_VaccDato", "Q_VaccDatoer"});
    setQueries(r, {"Q_Vacc_AntalTomme"});
    createQueries(r, {"Q_VaccStam1"});
    setQueries(r, {"Q_VaccStam"});
}

void step43(UpgradeRun& r) { createQueries(r, {"Q_VaccBilag1", "Q_VaccBilag"}); }
void step44(UpgradeRun& r) { setQueries(r, {"Q_VaccBilag1"}); }
void step45(UpgradeRun& r) { setQueries(r, {"Q_VaccBilag1"}); }
void step46(UpgradeRun& r) { setQueries(r, {"Q_VaccDato"}); }

void step47(UpgradeRun& r)
{
    // Compares characters 5 and 6 of the ring number with the last two digits of the current year.
    // In a year ending in 07, "ABCD07123" matches. The result depends on the clock at the time of
    // the upgrade, not on the version of the file. Fail-on-error changes all matching rows or
    // none.
    r.run(u("Update DueBestand Set Køn = 'X' Where Mid([Ring nummer], 5, 2) = Format(Date(), 'yy')"), true);
    r.progress();
}

void step48(UpgradeRun& r)
{
    r.createTable(catalogueTable("MesterskaberDuer", {"Mesterskab", "Ringnummer"}));
    r.progress();
    // The spelling differs from KontantPræmier and SlagPræmier in step 5, but Jet compares object
    // names without regard to case, so these are the same tables.
    for (const char* table : {"Kontantpræmier", "KontantpræmieInit", "Slagpræmier", "SlagpræmieInit"})
        addFields(r, u(table), {"UdbetalesIkke"});
}

void step49(UpgradeRun& r)
{
    r.createTable(catalogueTable("temp_VaccDato", {"SlagRef", "Dato", "Kontrollant", "Nr"}));
    r.progress();
    setQueries(r, {"Q_VaccDatoer"});
}

void step50(UpgradeRun& r)
{
    const QString old = "Kun Foreningsafkrydsede duer";
    r.beginBlock();
    if (auto t = r.fetchTable("Mesterskaber")) {
        // One character is enough for the 'X' written below. Steps 89 and 94 widen the field
        // later; a field that is already wider stays, as addField does not touch it.
        r.addField(*t, plainField("Foreningsmarkering", FieldType::Text, 1));
        // A database that never had the old flag has nothing to carry over.
        r.beginBlock();
        if (r.fetchField(*t, old)) {
            // The old flag is true or false, and the rows where it is true get the 'X'. The
            // brackets are needed for the blanks in the name. Deleting the flag afterwards means a
            // second pass finds nothing to carry over and leaves later marks alone.
            r.run("Update Mesterskaber Set Foreningsmarkering = 'X' Where [" + old + "]");
            r.deleteField(*t, old);
        }
    }
    r.progress();
}

void step51(UpgradeRun& r)
{
    addFields(r, "Deltagere", {"SlagPlac"});
    r.run(kMarkAll);
    r.progress();
}

void step52(UpgradeRun& r) { createQueries(r, {"Q_Stemplingsliste", "Q_KapflDiplomer", "Q_MesterskDiplomer"}); }

// Empties the whole table but keeps its definition, so the later steps can still add fields and
// indexes to it.
void step53(UpgradeRun& r)
{
    r.run("Delete From Statistik");
    r.progress();
}

void step54(UpgradeRun& r)
{
    // Point may come out of this empty, and the races are marked straight after, whether or not
    // the field was replaced.
    recreateIn(r, "Deltagere", "Point");
    r.run(kMarkAll);
    r.progress();
}

// This Temp is a lasting field of Slag and has nothing to do with the working field of
// changeTypeThroughTemp.
void step55(UpgradeRun& r) { addFields(r, "Slag", {"Temp"}); }

// Loft names must differ before they can take the unique index: while two lofts share a name the
// old index stays and the upgrade stops here, naming them.
void step56(UpgradeRun& r)
{
    r.beginBlock();
    auto t = r.fetchTable("Slag");
    if (!t)
        return;
    QStringList twice;
    r.attempt([&] {
        // Returns each repeated name once, however many lofts share it: three lofts called "Nord"
        // give one row. Lofts without a name are not counted as repeats.
        dao::Recordset rs = r.db().openRecordset(
            "Select Navn From Slag Where Navn Is Not Null Group By Navn Having Count(*) > 1 Order By Navn",
            dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            twice << rs.value("Navn").rawText();
    });
    // stop() throws, so neither index call below is reached. The version keeps the steps before
    // this one, and the next run comes back to this check.
    if (!twice.isEmpty())
        r.stop(u("Databasen kan ikke opgraderes færdig, fordi disse slagnavne findes mere end én gang: ") +
               twice.join(", ") + u(". Giv slagene forskellige navne, og åbn databasen igen."));
    // Step 21 created a plain index of the same name. createIndex leaves an existing index alone,
    // so without this delete the names would never become unique.
    r.deleteIndex(*t, "Navn");
    r.createIndex(*t, catalogueIndex("Slag", "Navn"));
    r.progress();
}

void step57(UpgradeRun& r)
{
    createQueries(r, {"Q_Print_UdstAnmeld1", "Q_Print_UdstAnmeld"});
    addFields(r, "Deltagere", {u("HjemTidLåst")});
}

// Generelt also holds the version number, but the version recordset is closed while a step runs,
// so the table can be changed here.
void step58(UpgradeRun& r)
{
    withSettingsClosed(r, [&] { r.addFieldsTo("Generelt", {catalogueField("Generelt", "Sektion")}); });
}

void step59(UpgradeRun& r) { setQueries(r, {"Q_VaccBilag1"}); }
void step60(UpgradeRun& r) { addFields(r, "Deltagere", {u("Anlægstype")}); }
void step61(UpgradeRun& r) { createQueries(r, {"Q_Print_Medlliste"}); }

void step62(UpgradeRun& r)
{
    // Clears the second vaccination of every bird, in all rows or in none. A file that repeats
    // this step loses the entries made in these two fields since.
    r.run("Update Duebestand Set VaccDato2 = Null, VaccKontrollant2 = Null", true);
    r.progress();
    addFields(r, "Duebestand", prefixed("Kode", span(1, 5)));
}

void step63(UpgradeRun& r) { addFields(r, "Deltagere", {u("AntPræmier")}); }
void step64(UpgradeRun& r) { addFields(r, "Mesterskaber", {"Ekskl_Sportsduer"}); }
void step65(UpgradeRun& r) { createQueries(r, {"Q_Foreningsvindere"}); }

void step66(UpgradeRun& r)
{
    addFields(r, "Duebestand", {"EjerKontrolDato"});
    r.createTable(catalogueTable("BrugereMedlProg", {"Slag"}));
    r.progress();
}

void step67(UpgradeRun& r) { addFields(r, "Duebestand", {"EjerKontrollant"}); }
void step68(UpgradeRun& r) { createQueries(r, {"Q_FremmedeDuer"}); }

// Makes eight names, the four parts for Længde first and then those for Bredde, from Længde_grader
// to Bredde_100_dele_sek. The same names have to exist in the catalogue for both Slag and
// Stationer.
QStringList positionFields()
{
    QStringList out;
    for (const char* axis : {"Længde", "Bredde"})
        for (const char* part : {"grader", "min", "sek", "100_dele_sek"})
            out << u(axis) + "_" + part;
    return out;
}

void step69(UpgradeRun& r)
{
    addFields(r, "Slag", positionFields());
    addFields(r, "Stationer", positionFields());
}

void step70(UpgradeRun& r) { setQueries(r, {"Q_Afstandsliste"}); }
// Like steps 20, 21 and 97, this step makes no progress call.
void step71(UpgradeRun& r) { r.setQuerySql("Q_Foreningsvindere", sql("Q_Foreningsvindere")); }

void step72(UpgradeRun& r)
{
    addFields(r, "Mesterskabsresultat", {"KapflUger", "KapflStationer"});
    addFields(r, "Stationer", {"Skjul"});
    // Adds nine fields, MestPoint91 to MestPoint99. The statement below lists the same nine by
    // name, so a change of the range has to be made in both places.
    addFields(r, "Markering", prefixed("MestPoint", span(91, 99)));
    r.run("Update Markering Set MestPoint91=1000, MestPoint92=1000, MestPoint93=1000, MestPoint94=1000, "
          "MestPoint95=1000, MestPoint96=1000, MestPoint97=1000, MestPoint98=1000, MestPoint99=1000");
    r.progress();
    createQueries(r, {"Q_Anmeld", "Q_KapflSlag", "Q_KapflAntalSlag1", "Q_KapflAntalSlag"});
    setQueries(r, {"Q_Afstandsliste", "Q_Kapflyvningsanmeldelse"});
}

// A file that comes through step 72 in the same run has Q_Anmeld already, with its final text, and
// createQuery leaves it. This text is used only where the query does not exist.
void step73(UpgradeRun& r)
{
    r.createQuery("Q_Anmeld", anmeldFormattedText());
    r.progress();
}

void step74(UpgradeRun& r)
{
    addFields(r, "Mesterskaber", {"TopProc"});
    addFields(r, "Mesterskabsresultat", {"Points2"});
    addFields(r, "Deltagere", {"SportPlac", u("RgnIndlæst"), u("ResIndlæst")});
    setQueries(r, {"Q_Foreningsvindere"});
    r.run(kMarkAll);
    r.progress();
}

void step75(UpgradeRun& r) { createQueries(r, {"Q_Box_Kontrol1", "Q_Box_Kontrol"}); }
void step76(UpgradeRun& r) { createQueries(r, {"Q_DeltListe"}); }
void step77(UpgradeRun& r) { addFields(r, "Markering", {"Anvend_Plac_Point"}); }

void step78(UpgradeRun& r)
{
    r.createIndexOn("Statistik", catalogueIndex("Statistik", "Uge"));
    r.progress();
    // An early form of the query, written out here. Step 83 replaces it with the final text after
    // step 82 has added the year field to Statistik.
    r.createQuery(u("Q_Print_Præstationskort2"), "SELECT DISTINCT Uge, KK FROM Statistik");
    r.progress();
    setQueries(r, {"Q_Print_Præstationskort1", "Q_Print_UdstAnmeld1"});
}

void step79(UpgradeRun& r)
{
    addFields(r, "Markering", prefixed("MestPoint", kClasses81To85And90));
    // Names the same six classes as kClasses81To85And90; a number added to that list would get a
    // field here but no starting value.
    r.run("Update Markering Set MestPoint81=1000, MestPoint82=1000, MestPoint83=1000, MestPoint84=1000, "
          "MestPoint85=1000, MestPoint90=1000");
    r.progress();
    addFields(r, "Kapflyvninger", {"GratisDuer"});
    r.run("Update Kapflyvninger Set GratisDuer=0");
    r.progress();
    withSettingsClosed(r, [&] { r.addFieldsTo("Generelt", {catalogueField("Generelt", "appPassword")}); });
    setQueries(r, {"Q_Kapflyvningsanmeldelse2", "Q_Kapflyvningsanmeldelse", "Q_KapflSlag", "Q_KapflyvningsregnskabF1",
                   "Q_KapflyvningsregnskabF"});
}

void step80(UpgradeRun& r) { setQueries(r, {"Q_Print_Præstationskort1", "Q_Print_UdstAnmeld1"}); }

void step81(UpgradeRun& r)
{
    r.createTable(catalogueTable("Fodringsserier", {"Nr", "SlagRef", u("År"), "Fra", "Til", "Supplerende"}));
    r.progress();
    createQueries(r, {"Q_Fodringsserier"});
}

void step82(UpgradeRun& r) { addFields(r, "Statistik", {u("År"), "Slag sektion"}); }

// Relies on step 82, which adds the field År to Statistik. The index has to come after it.
void step83(UpgradeRun& r)
{
    r.createIndexOn("Statistik", catalogueIndex("Statistik", u("År")));
    r.progress();
    setQueries(r, {"Q_Print_Præstationskort2"});
}

void step84(UpgradeRun& r)
{
    r.createTable(catalogueTable("OL_Kategorier", {"Kategori", "Titel", u("Startår"), u("Slutår"), "Placeringer",
                                                   "TotAfstand", "Beregning", "MaxDeltDuer"}));
    r.progress();
    r.createTable(catalogueTable("OL_Delkategorier", {"Kategori", "Delkategori", "MinAfst", "MaxAfst", "MinAnt",
                                                      "MaxAnt", "AntDuer", "AntSlag", u("PræmKoef")}));
    r.progress();
}

// Derives the earlier forms of the query from the final text by cutting out pieces. Each piece has
// to match exactly, with its comma and blank; a piece that is not found is passed over silently,
// so a change to the final text has to be checked against these callers.
QString olResultat(std::initializer_list<const char*> without)
{
    QString text = sql("Q_OL_Resultat");
    for (const char* item : without)
        text.remove(u(item));
    return text;
}

void step85(UpgradeRun& r)
{
    r.createTable(catalogueTable("OL_Resultat", {"Kategori", "Ringnummer", "Slagnr", "Slagnavn", "Resultat"}));
    r.progress();
    r.createTable(catalogueTable("OL_Resultat_Flyvninger",
                                 {"Kategori", "Ringnummer", "KapNo", "Delkategori", u("År"), "Uge", "KK", "Stationsnr",
                                  "Stationsnavn", "AntDuer", "AntSlag", "Afstand", "Resultat"}));
    r.progress();
    // Placering is left out because OL_Resultat_Flyvninger gets that field only in step 86. Step
    // 86 puts it back into the query, and step 87 sets the full text with ÅrUge.
    r.createQuery("Q_OL_Resultat", olResultat({"Placering, ", "År & '-' & Uge As ÅrUge, "}));
    r.progress();
}

void step86(UpgradeRun& r)
{
    addFields(r, "OL_Resultat_Flyvninger", {"Placering"});
    // Follows the new field, since the query now selects Placering. Only ÅrUge is still cut out.
    r.setQuerySql("Q_OL_Resultat", olResultat({"År & '-' & Uge As ÅrUge, "}));
    r.progress();
}

void step87(UpgradeRun& r) { setQueries(r, {"Q_OL_Resultat"}); }
void step88(UpgradeRun& r) { addFields(r, "Kapflyvninger", {"MaxAntDuer", "MaxAntSport"}); }

// The field is Text 1 when it comes from step 50. Widening it to 3 goes through the temporary
// field, so the marks are kept.
void step89(UpgradeRun& r)
{
    changeTypeThroughTemp(r, "Mesterskaber", plainField("Foreningsmarkering", FieldType::Text, 3),
                          "Update Mesterskaber Set [Temp] = Foreningsmarkering", false);
    r.progress();
}

void step90(UpgradeRun& r)
{
    r.beginBlock();
    if (auto t = r.fetchTable("Kapflyvninger")) {
        r.addFields(*t, catalogueFields("Kapflyvninger", {"MaxAntMark", "GebyrSlag"}));
        r.progress();
        // Runs only when the table was found, and after its fields were added. Existing races get
        // a fee of 0 instead of Null.
        r.run("Update Kapflyvninger Set GebyrSlag = 0");
    }
    r.progress();
    addFields(r, "Deltagere", {"DueMarkering"});
    addFields(r, "Slag", {u("Område")});
    setQueries(r, {"Q_KapAnm", "Q_KapflSlag", "Q_Kapflyvninger", "Q_KapflyvningResultatliste",
                   "Q_Kapflyvningsanmeldelse2", "Q_Kapflyvningsanmeldelse"});
    // The final text without its LMU column. Step 106 sets the query again, this time complete.
    r.setQuerySql("Q_KapflyvningsregnskabF1", sql("Q_KapflyvningsregnskabF1").remove("LMU, "));
    r.progress();
}

// Rule and message are built from the same two numbers and so cannot disagree: 16 and 48 give
// ">=16 And <=48" and "Uge skal være mellem 16 og 48".
void weekRule(UpgradeRun& r, const char* table, int first, int last)
{
    r.setValidation(u(table), "Uge", ">=" + QString::number(first) + " And <=" + QString::number(last),
                    u("Uge skal være mellem %1 og %2").arg(first).arg(last));
    r.progress();
}

void step91(UpgradeRun& r) { weekRule(r, "Kapflyvninger", 16, 48); }
void step92(UpgradeRun& r) { weekRule(r, "Mesterskabsdeltagere", 16, 48); }

// Replaces the limits of steps 91 and 92 in both tables. Week 53 is included because some years
// have 53 numbered weeks.
void step93(UpgradeRun& r)
{
    weekRule(r, "Kapflyvninger", 1, 53);
    weekRule(r, "Mesterskabsdeltagere", 1, 53);
}

void step94(UpgradeRun& r)
{
    // The table is appended first and gets its key after, and only when it is new.
    r.beginBlock();
    dao::TableDef table;
    bool ok = r.attempt([&] {
        table = r.db().createTableDef("KM_faktorer");
        for (const FieldSpec& f : catalogueFields("KM_faktorer", {"KM", "Faktor"}))
            table.appendField(makeField(table, f));
    });
    // An existing table is an expected error, but attempt still returns false for it. That keeps
    // ok false, and the key below is left out.
    ok = ok && r.attempt([&] { r.db().appendTableDef(table); }, {dao::jet::TableExists});
    r.progress();
    if (ok)
        r.createIndex(table, catalogueIndex("KM_faktorer", "PrimaryKey"));
    // The factors that are missing, never a second row of one that is there.
    const QList<QPair<int, double>> factors = {{180, 1.5}, {270, 2}, {360, 2.5}, {475, 3}, {570, 3.5}};
    QList<int> kms;
    for (const auto& [km, factor] : factors)
        kms << km;
    // The fill function looks the factor up by distance, so 270 gets 2. In a table that holds 180
    // and 360, only 270, 475 and 570 are added, and the factors already there keep their values.
    addMissingNumbers(r, "KM_faktorer", "KM", kms, [&](dao::Recordset& rs, int km) {
        rs.setValue("KM", Variant::integer(static_cast<std::int16_t>(km)));
        for (const auto& [k, factor] : factors)
            if (k == km)
                rs.setValue("Faktor", Variant(factor));
    });
    r.progress();
    // Brings the field from the Text 3 of step 89 to its catalogue form; nothing happens when it
    // is wide enough already. With fail-on-error, one row that cannot be copied leaves the old
    // field in place.
    changeTypeThroughTemp(r, "Mesterskaber", catalogueField("Mesterskaber", "Foreningsmarkering"),
                          "Update Mesterskaber Set Temp = Foreningsmarkering", true);
    r.progress();
}

void step95(UpgradeRun& r) { addFields(r, "Kapflyvninger", {"Middelafstand"}); }

void step96(UpgradeRun& r)
{
    addFields(r, "Deltagere", {"Slagnr2"});
    // Fifteen classes with two fields each make 30 new fields. Classes 88 and 89 are absent here
    // and come with step 116.
    const QList<int> classes = {81, 82, 83, 84, 85, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};
    r.beginBlock();
    if (auto t = r.fetchTable("Markering")) {
        r.addFields(*t, catalogueFields("Markering", prefixed("SE_PointPrSlag", classes)));
        r.progress();
        r.addFields(*t, catalogueFields("Markering", prefixed("SE_PointStep", classes)));
    }
    r.progress();
}

// Forening keeps its values: they go through the temporary field, and the old field is deleted
// only after the copy has run.
void step97(UpgradeRun& r)
{
    changeTypeThroughTemp(r, "Deltagere", catalogueField("Deltagere", "Forening"),
                          "Update Deltagere Set [Temp] = Forening", false);
}

void step98(UpgradeRun& r) { addFields(r, "Mesterskaber", {"Foreningsmarkering1"}); }
void step99(UpgradeRun& r) { addFields(r, "Deltagere", {"Indleveret"}); }

void step100(UpgradeRun& r)
{
    r.createTable(catalogueTable("DMKapflyvningerSlag", {"Mesterskab", "Slag", "Kapflyvning"}));
    r.progress();
}

void step101(UpgradeRun& r)
{
    // Here LMU is cut out with the comma in front of it, unlike in step 90, because the piece has
    // to match the way it stands in this query. Step 105 sets the complete text.
    r.createQuery("Q_DMvalg", sql("Q_DMvalg").remove(", LMU"));
    r.progress();
}

void step102(UpgradeRun& r)
{
    r.createTable(catalogueTable("Forfald", {"Uge", "Slag"}));
    r.progress();
}

void step103(UpgradeRun& r) { addFields(r, "Mesterskabsresultat", {"AntFlyvninger", "AntFlyvningerRest"}); }
void step104(UpgradeRun& r) { createQueries(r, {"Q_DM_basis"}); }
void step105(UpgradeRun& r) { setQueries(r, {"Q_DMvalg"}); }
void step106(UpgradeRun& r) { setQueries(r, {"Q_KapflyvningsregnskabF1"}); }

void step107(UpgradeRun& r)
{
    addFields(r, "Markering", {"Max_DM_marathon", "Max_DM_lang", "Max_DM_mellem"});
    addFields(r, "Kapflyvninger", {"MaxAntDM"});
}

void step108(UpgradeRun& r) { addFields(r, "Mesterskaber", {"Kun_DM_Duer"}); }

void step109(UpgradeRun& r)
{
    // Limited to the rows whose Regi is 'Sektion'; the others keep the amount they have. All of
    // these rows change or none.
    r.run("Update Indskud Set KL_R = 0 Where Regi = 'Sektion'", true);
    r.progress();
}

void step110(UpgradeRun& r)
{
    // In a Like pattern each # stands for one digit. "12 - Sprint" matches, its first five
    // characters "12 - " are kept, and the result is "12 - Sport". A changed row no longer
    // matches, so a second pass leaves it alone.
    r.run("Update Kapflyvninger Set Farvekode = Left(Farvekode, 5) & 'Sport' Where Farvekode Like '## - Sprint'", true);
    r.progress();
}

void step112(UpgradeRun& r)
{
    withSettingsClosed(r, [&] {
        // The value is written only when Generelt was found. A repeat of this step sets it to 1
        // again.
        if (r.addFieldsTo("Generelt", {catalogueField("Generelt", "KelvorVersion")}))
            r.run("Update Generelt Set KelvorVersion = 1", true);
    });
}

void step113(UpgradeRun& r)
{
    withSettingsClosed(r, [&] {
        r.addFieldsTo("Generelt", catalogueFields("Generelt", {"DataImporteret", "StatistikImporteret"}));
    });
}

void step114(UpgradeRun& r)
{
    addFields(r, "Deltagere", {"RgnKilde", u("RgnManÆndret"), "ResKilde", u("ResManÆndret")});
}

void step115(UpgradeRun& r) { addFields(r, "Slag", {"CHR"}); }

// Completes the three numbered series of steps 72, 79 and 96 with classes 88 and 89. No starting
// values are written, so existing rows hold none for these classes.
void step116(UpgradeRun& r)
{
    addFields(r, "Markering", {"MestPoint88", "MestPoint89", "SE_PointPrSlag88", "SE_PointPrSlag89", "SE_PointStep88",
                               "SE_PointStep89"});
}

} // namespace

void widenLaterTypes(UpgradeRun& r)
{
    // Both fields use Temp in turn: the first conversion ends by renaming it, which frees the name
    // for the second. For the first field the copy reads "Update Markering Set [Temp] =
    // [Hastighed_9192]". Once both have their type, the helper returns before changing anything,
    // which is what lets this run at every upgrade.
    for (const char* name : {"Hastighed_9192", "Hastighed_Andre"})
        changeTypeThroughTemp(r, "Markering", catalogueField("Markering", u(name)),
                              u("Update Markering Set [Temp] = [%1]").arg(u(name)), false);
}

// Continues the list of stepsUpTo24 and has to stay ascending. There is no step 111, so a file at
// version 111 begins with step 112. A new step needs both its function and an entry here; without
// the entry it never runs.
QList<UpgradeStep> stepsFrom25()
{
    return {{25, step25},   {26, step26},   {27, step27},   {28, step28},   {29, step29},   {30, step30},
            {31, step31},   {32, step32},   {33, step33},   {34, step34},   {35, step35},   {36, step36},
            {37, step37},   {38, step38},   {39, step39},   {40, step40},   {41, step41},   {42, step42},
            {43, step43},   {44, step44},   {45, step45},   {46, step46},   {47, step47},   {48, step48},
            {49, step49},   {50, step50},   {51, step51},   {52, step52},   {53, step53},   {54, step54},
            {55, step55},   {56, step56},   {57, step57},   {58, step58},   {59, step59},   {60, step60},
            {61, step61},   {62, step62},   {63, step63},   {64, step64},   {65, step65},   {66, step66},
            {67, step67},   {68, step68},   {69, step69},   {70, step70},   {71, step71},   {72, step72},
            {73, step73},   {74, step74},   {75, step75},   {76, step76},   {77, step77},   {78, step78},
            {79, step79},   {80, step80},   {81, step81},   {82, step82},   {83, step83},   {84, step84},
            {85, step85},   {86, step86},   {87, step87},   {88, step88},   {89, step89},   {90, step90},
            {91, step91},   {92, step92},   {93, step93},   {94, step94},   {95, step95},   {96, step96},
            {97, step97},   {98, step98},   {99, step99},   {100, step100}, {101, step101}, {102, step102},
            {103, step103}, {104, step104}, {105, step105}, {106, step106}, {107, step107}, {108, step108},
            {109, step109}, {110, step110}, {112, step112}, {113, step113}, {114, step114}, {115, step115},
            {116, step116}};
}

} // namespace pv::schema
