// Upgrade steps of the versions 0 to 24: the championship result table, the statistics table,
// the first fields, indexes and queries, and the data migrations of steps 4, 5, 13 and 23.

#include "platform/dao/dao_error.h"
#include "schema/query_texts.h"
#include "schema/upgrade_run.h"

namespace pv::schema {

namespace {

// Sets the default of each named field of a table that is present.
void setDefaults(UpgradeRun& r, const QString& table, const QStringList& fields, const QString& value)
{
    // Clears the flag for the table fetch; a missing table ends the work here, since there is
    // nothing to set.
    r.beginBlock();
    auto t = r.fetchTable(table);
    if (!t)
        return;
    for (const QString& name : fields) {
        // Each field is a block of its own, so a field that is missing or refuses the default does
        // not keep the following ones from getting theirs.
        r.beginBlock();
        if (auto f = r.fetchField(*t, name))
            r.attempt([&] { f->setDefaultValue(value); });
    }
}

// Slag and Points are spelled out because later steps change them: step 25 replaces the Long
// Points, and step 35 gives Slag its catalogue form. The other three fields have the form they
// keep.
void step0(UpgradeRun& r)
{
    r.createTable(TableSpec{"Mesterskabsresultat",
                            {catalogueField("Mesterskabsresultat", "MesterskabID"),
                             catalogueField("Mesterskabsresultat", "MesterskabTitel"),
                             catalogueField("Mesterskabsresultat", "Placering"),
                             plainField("Slag", FieldType::Text, 50),
                             plainField("Points", FieldType::Long)},
                            {}});
    r.progress();
}

// createQueries leaves an existing query alone and makes the progress call after each one, so none
// is needed here. Step 22 gives the same two queries their text where they existed already.
void step2(UpgradeRun& r) { createQueries(r, {"Q_AntalDuerPrRegi", "Q_Præmier"}); }

void step3(UpgradeRun& r)
{
    // Created without indexes: the indexes Uge and År are added by steps 78 and 83, and the field
    // År itself only by step 82.
    r.createTable(catalogueTable("Statistik",
                                 {"Statistiktype", "Uge", "KK", "Hastighed", "Ringnummer", "Kodenr", "Nr egne",
                                  "Antal egne", "Nr forening", "Antal forening", "Nr sektion", "Antal sektion",
                                  QString::fromUtf8("Antal præmier"), "Station"},
                                 false));
    r.progress();
    createQueries(r, {"Q_Statistik"});
}

// Kun årgang becomes text through a renamed field; a field that is already text stays.
void rebuildKunAargangAsText(UpgradeRun& r)
{
    const QString field = QString::fromUtf8("Kun årgang");
    const QString aside = QString::fromUtf8("Årg");
    r.beginBlock();
    auto t = r.fetchTable("Mesterskaber");
    if (!t)
        return;
    auto f = r.fetchField(*t, field);
    // A text field means the change has been made before. Without this test a second pass would
    // rename the finished field and build it once more.
    if (!f || f->type() == dao::FieldType::Text)
        return;
    // DAO does not let the type of an appended field be changed, so the old field steps aside
    // under another name and frees its own for the text field.
    r.attempt([&] { f->setName(aside); });
    r.addField(*t, plainField(field, FieldType::Text, 2));
    // The engine converts each value while copying, so a number 7 becomes the text "7". This has
    // to come before the old field is deleted below.
    r.run(QString::fromUtf8("Update Mesterskaber Set [Kun årgang] = [Årg]"));
    r.beginBlock();
    if (auto again = r.fetchTable("Mesterskaber"))
        r.deleteField(*again, aside);
}

// Calculates three result fields of Deltagere anew, row by row. The join supplies station, release
// date and release time from the race of each entry; an entry whose KapflyvningRef matches no race
// is not in the recordset and keeps its values.
void recomputeEveryEntry(UpgradeRun& r)
{
    dao::Recordset rs;
    if (!r.attempt([&] {
            rs = r.db().openRecordset(
                QString::fromUtf8("Select Deltagere.*, Kapflyvninger.Station, Kapflyvninger.SlipDato, "
                                  "Kapflyvninger.Sliptid From Deltagere Inner Join Kapflyvninger On "
                                  "Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter"),
                dao::RecordsetType::Dynaset);
        }))
        return;
    r.eachRow(rs, [&] {
        FlyvetidArgs a{rs.value("SlagRef"), rs.value("Station"), rs.value("Uge"), rs.value("Ur nr"),
                       rs.value("SlipDato"), rs.value("Sliptid"), rs.value(QString::fromUtf8("Døgn")),
                       rs.value("Hjemkomst")};
        Variant tid, meterPrMin, korrigeret;
        // The host fills the three variants before rs.edit() is called, so an error in the
        // calculation leaves no row open for editing.
        r.host().beregnFlyvetid(a, tid, meterPrMin, korrigeret);
        rs.edit();
        rs.setValue("Tid", tid);
        rs.setValue("Meter / min", meterPrMin);
        rs.setValue("Korrigeret hjemkomst", korrigeret);
        rs.update();
    });
    r.attempt([&] { rs.close(); });
}

// The order matters: recomputeEveryEntry writes Korrigeret hjemkomst, so that field has to be
// added first.
void step4(UpgradeRun& r)
{
    rebuildKunAargangAsText(r);
    r.progress();
    r.addFieldsTo("Deltagere", {catalogueField("Deltagere", "Korrigeret hjemkomst")});
    r.progress();
    recomputeEveryEntry(r);
}

// A condition on a key number read from the database (never a text from outside).
QString equalsNumber(const Variant& key)
{
    // In SQL a comparison with "= Null" is never true, so a missing key needs "Is Null" to find
    // its rows.
    if (key.isNull() || key.isEmpty())
        return "Is Null";
    // The cast drops decimals and the result holds digits only: key 12 gives "= 12", and the
    // caller puts the field name in front, as in "KapRef = 12".
    return "= " + QString::number(static_cast<long long>(key.numberValue()));
}

// Adds to one race's prize table the template rows whose Række the race does not have yet.
void copyPrizeTemplate(UpgradeRun& r, const QString& prizeTable, dao::Recordset& init, const Variant& race)
{
    // Holds the rows of this race alone, so the search further down cannot hit a row of another
    // race.
    dao::Recordset prizes;
    if (!r.attempt([&] {
            prizes = r.db().openRecordset("Select * From " + prizeTable + " Where KapRef " + equalsNumber(race),
                                          dao::RecordsetType::Dynaset);
        }))
        return;
    // The template recordset is shared by all races and stands at its end after the previous one,
    // so it is rewound here. moveFirst raises an error on an empty recordset, hence the test; the
    // return leaves only this lambda, and eachRow then finds no rows.
    r.attempt([&] {
        if (init.recordCount() == 0 && init.eof())
            return;
        init.moveFirst();
    });
    r.eachRow(
        init,
        [&] {
            const Variant raekke = init.value(QString::fromUtf8("Række"));
            // Rows the race already has are skipped, which keeps their amounts and makes the step
            // repeatable. With template rows 1, 2 and 3 and a race that has 1 and 2, only 3 is
            // added.
            prizes.findFirst(QString::fromUtf8("[Række] ") + equalsNumber(raekke));
            if (!prizes.noMatch())
                return;
            prizes.addNew();
            prizes.setValue("KapRef", race);
            prizes.setValue(QString::fromUtf8("Række"), raekke);
            prizes.setValue("Antal", init.value("Antal"));
            prizes.setValue(QString::fromUtf8("Værdi"), init.value(QString::fromUtf8("Værdi")));
            prizes.update();
        },
        false);
    r.attempt([&] { prizes.close(); });
}

void fillPrizeRows(UpgradeRun& r)
{
    dao::Recordset races, cashInit, loftInit;
    // The three recordsets are opened as one unit: when one of them fails, no race is filled.
    const bool opened = r.attempt([&] {
        races = r.db().openRecordset("Kapflyvninger", dao::RecordsetType::Snapshot);
        cashInit = r.db().openRecordset(QString::fromUtf8("KontantPræmieInit"), dao::RecordsetType::Snapshot);
        loftInit = r.db().openRecordset(QString::fromUtf8("SlagPræmieInit"), dao::RecordsetType::Snapshot);
    });
    if (!opened)
        return;
    // The progress call comes once per race here; copyPrizeTemplate switches it off for its own
    // walk through the template rows.
    r.eachRow(races, [&] {
        const Variant race = races.value("RecordCounter");
        copyPrizeTemplate(r, QString::fromUtf8("KontantPræmier"), cashInit, race);
        copyPrizeTemplate(r, QString::fromUtf8("SlagPræmier"), loftInit, race);
    });
    r.attempt([&] {
        races.close();
        cashInit.close();
        loftInit.close();
    });
}

// Shared by the two halves of step 5: clearing zeros in the existing rows and setting the field
// default, which applies to new rows only.
const QStringList kClassMarks = {"Sektion A", "Sektion B", "Gruppe A", "Gruppe B"};

// Turns a numeric zero in a class mark into Null. The values 0, 3, Null, 0 become Null, 3, Null,
// Null.
void clearZeroClassMarks(UpgradeRun& r)
{
    dao::Recordset rs;
    if (!r.attempt([&] { rs = r.db().openRecordset("Deltagere", dao::RecordsetType::Dynaset); }))
        return;
    r.eachRow(rs, [&] {
        rs.edit();
        for (const QString& mark : kClassMarks) {
            const Variant v = rs.value(mark);
            // Null, empty and text values are sorted out before numberValue() is asked, so a text
            // "0" stays as it is.
            if (!v.isNull() && !v.isEmpty() && !v.isText() && v.numberValue() == 0)
                rs.setValue(mark, Variant::null());
        }
        rs.update();
    });
    r.attempt([&] { rs.close(); });
}

void step5(UpgradeRun& r)
{
    fillPrizeRows(r);
    clearZeroClassMarks(r);
    setQueries(r, {"Q_Kapflyvninger"});
    setDefaults(r, "Deltagere", kClassMarks, QString());
    r.progress();
    r.addFieldsTo("Markering", catalogueFields("Markering", {"Sport_Qvn_L", "Sport_Qvn_M", QString::fromUtf8("Fast_tillæg"),
                                                             QString::fromUtf8("Tillæg_per_due")}));
    r.progress();
}

// A table that has this index or another primary key already keeps what it has; createIndex lets
// both errors pass.
void step6(UpgradeRun& r)
{
    r.createIndexOn("Stationer", catalogueIndex("Stationer", "PrimaryKey"));
    r.progress();
}

// The narrowest form of the week rule. Steps 91 and 93 replace it, so a file that starts here ends
// with weeks 1 to 53.
void step11(UpgradeRun& r)
{
    r.setValidation("Kapflyvninger", "Uge", ">=16 And <=35", QString::fromUtf8("Uge skal være mellem 16 og 35"));
    r.progress();
}

// Strips the blanks around the loft keys in three tables, so that " 12" and "12" become the same
// value. Each statement runs by itself, and a failure in one does not stop the next. Null keys are
// left out.
void step13(UpgradeRun& r)
{
    for (const char* statement : {"Update Deltagere Set SlagRef = Trim(SlagRef) Where Not IsNull(SlagRef)",
                                  "Update Duebestand Set SlagRef = Trim(SlagRef) Where Not IsNull(SlagRef)",
                                  "Update Uroplysninger Set Slag = Trim(Slag) Where Not IsNull(Slag)"}) {
        r.run(QString::fromUtf8(statement));
        r.progress();
    }
}

void step15(UpgradeRun& r)
{
    r.addFieldsTo("Mesterskaber", {catalogueField("Mesterskaber", "Antal_flyvninger")});
    r.progress();
}

// Zero-length values are a setting of text fields, so this relies on step 4 having turned Kun
// årgang into text.
void step16(UpgradeRun& r)
{
    r.beginBlock();
    if (auto t = r.fetchTable("Mesterskaber"))
        if (auto f = r.fetchField(*t, QString::fromUtf8("Kun årgang")))
            r.attempt([&] { f->setAllowZeroLength(true); });
    r.progress();
}

// The same limits as step 11 gives Kapflyvninger, here for the championship entries; steps 92 and
// 93 widen them.
void step17(UpgradeRun& r)
{
    r.setValidation("Mesterskabsdeltagere", "Uge", ">=16 And <=35", QString());
    r.progress();
}

void step18(UpgradeRun& r) { setQueries(r, {"Q_KapflyvningResultatliste"}); }

void step19(UpgradeRun& r)
{
    r.createIndexOn("Slagspil", catalogueIndex("Slagspil", "KapSlag"));
    r.progress();
    setDefaults(r, "Mesterskaber", {"Medtag duer"}, QString());
    r.progress();
    setQueries(r, {"Q_Kapflyvningsanmeldelse1", "Q_Kapflyvningsanmeldelse2", "Q_Kapflyvningsanmeldelse",
                   "Q_KapflyvningsregnskabF1", "Q_KapflyvningsregnskabF"});
}

void step20(UpgradeRun& r)
{
    r.createQuery("Q_Delt", sql("Q_Delt"));
    r.createIndexOn("Deltagere", catalogueIndex("Deltagere", "Slag/Uge"));
    r.createIndexOn("Deltagere", catalogueIndex("Deltagere", "Uge"));
}

void step21(UpgradeRun& r)
{
    r.createIndexOn("Deltagere", catalogueIndex("Deltagere", "KapflyvningREF"));
    // Not unique yet: the names may repeat until the version-56 step makes it unique.
    r.createIndexOn("Slag", IndexSpec{"Navn", {"Navn"}, false, false, false});
    r.createIndexOn("Uroplysninger", catalogueIndex("Uroplysninger", "SlagUrUge"));
    r.createIndexOn("Afstandsliste", catalogueIndex("Afstandsliste", "SlagStat"));
}

// setQueries replaces the text of existing queries and creates none. For a file that got these
// queries from step 2 it changes nothing, as both steps use the final text.
void step22(UpgradeRun& r) { setQueries(r, {"Q_AntalDuerPrRegi", "Q_Præmier"}); }

void step23(UpgradeRun& r)
{
    setQueries(r, {"Q_Kapflyvningsanmeldelse"});
    r.addFieldsTo("Kapflyvninger", {catalogueField("Kapflyvninger", "Beregn")});
    r.progress();
    // Needs the field added just above. The statement covers every race, so a repeat of this step
    // sets the flag again on races where it had been cleared.
    r.run("Update Kapflyvninger Set Beregn = True");
    r.progress();
}

void step24(UpgradeRun& r)
{
    r.addFieldsTo("Mesterskabsresultat", {catalogueField("Mesterskabsresultat", "Kodenr")});
    r.progress();
    // Short-lived table: step 25 deletes it. Its definition is therefore written out here in plain
    // fields.
    r.createTable(TableSpec{"MesterskabsresultatDetaljer",
                            {plainField("MesterskabID", FieldType::Text, 50), plainField("KapflyvningID", FieldType::Long),
                             plainField("KapflyvningTekst", FieldType::Text, 5), plainField("Kodenr", FieldType::Integer),
                             plainField("Points", FieldType::Long)},
                            {}});
    r.progress();
    r.addFieldsTo("Mesterskaber", {catalogueField("Mesterskaber", QString::fromUtf8("Køn"))});
    r.progress();
    r.createTable(catalogueTable("MesterskaberSlag", {"Mesterskab", "Slag"}));
    r.progress();
}

} // namespace

// A step runs when the stored version is at most its number, so a file at version 5 goes through
// step 5 once more, and each step has to bear repetition. Numbers without a step, such as 1, 7 to
// 10, 12 and 14, are passed over: version 12 begins with step 13. Keep the list ascending.
QList<UpgradeStep> stepsUpTo24()
{
    return {{0, step0},   {2, step2},   {3, step3},   {4, step4},   {5, step5},   {6, step6},
            {11, step11}, {13, step13}, {15, step15}, {16, step16}, {17, step17}, {18, step18},
            {19, step19}, {20, step20}, {21, step21}, {22, step22}, {23, step23}, {24, step24}};
}

} // namespace pv::schema
