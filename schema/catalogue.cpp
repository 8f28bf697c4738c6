/*
 * Describes the club database as data: tables, fields, indexes and query texts, once for the empty
 * template and once for the current version. Small builder functions make the field and index
 * specs; the current tables start as a fresh template list, which is then extended and altered in
 * place before the newer tables are appended. Queries go the other way: the upgrade's texts come
 * first and the template's fill the names still missing. Both catalogues are built on first use
 * and then kept. A change to a template table therefore reaches the current schema too, unless a
 * later step replaces the field.
 */
#include "schema/catalogue.h"

#include "schema/query_texts.h"

#include <algorithm>

namespace pv::schema {

namespace {

using FT = FieldType;

// The base of the field builders below. Size stays 0 except for Text fields, where it is the
// maximum length; the flags, default and validation keep the values FieldSpec gives them until a
// wrapper sets them.
FieldSpec fld(const char* name, FT type, int size = 0)
{
    FieldSpec f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}
FieldSpec text(const char* name, int size) { return fld(name, FT::Text, size); }
FieldSpec boolean(const char* name) { return fld(name, FT::Boolean); }
FieldSpec byte(const char* name) { return fld(name, FT::Byte); }
FieldSpec integer(const char* name) { return fld(name, FT::Integer); }
FieldSpec longInt(const char* name) { return fld(name, FT::Long); }
FieldSpec dbl(const char* name) { return fld(name, FT::Double); }
FieldSpec dateTime(const char* name) { return fld(name, FT::DateTime); }
FieldSpec memo(const char* name) { return fld(name, FT::Memo); }
FieldSpec counter(const char* name)
{
    FieldSpec f = fld(name, FT::Long);
    f.autoIncrement = true;
    return f;
}

// The wrappers from here to week take the spec by value and return the changed copy, so they can
// be nested, as in required(text("SlagRef", 50)). The default is kept as expression text and not
// as a value: a number is "0", a Boolean "False", and a text needs quotes of its own inside the
// string.
FieldSpec withDefault(FieldSpec f, const char* value)
{
    f.defaultValue = QString::fromUtf8(value);
    return f;
}
FieldSpec required(FieldSpec f)
{
    f.required = true;
    return f;
}
FieldSpec zeroLength(FieldSpec f)
{
    f.allowZeroLength = true;
    return f;
}
// Puts the rule on the field itself, so it belongs to the table and not to one dialog. Both ends
// are allowed: 1 and 53 pass, 0 and 54 do not. The rule and its message state the same limits and
// must change together.
FieldSpec week(FieldSpec f)
{
    f.validationRule = ">=1 And <=53";
    f.validationText = QString::fromUtf8("Uge skal være mellem 1 og 53");
    return f;
}

// The three flags are primary, unique and required, in that order. A plain index sets none of
// them, so it speeds up lookups but accepts duplicates.
IndexSpec index(const char* name, QStringList fields) { return {QString::fromUtf8(name), fields, false, false, false}; }
IndexSpec uniqueIndex(const char* name, QStringList fields) { return {QString::fromUtf8(name), fields, false, true, false}; }
// Primary keys: Primary and Unique always, Required where the table's definition sets it.
IndexSpec primaryKey(QStringList fields, bool requiredFlag = true) { return {"PrimaryKey", fields, true, true, requiredFlag}; }

// Makes one field per number, all of the same type and size: prefix "Kode" with range(1, 5) gives
// Kode1 to Kode5. The temporary UTF-8 buffer lives until fld returns, and fld copies it into a
// QString, so no pointer to it is kept.
QList<FieldSpec> numbered(const char* prefix, const QList<int>& numbers, FT type, int size = 0)
{
    QList<FieldSpec> out;
    for (int n : numbers)
        out << fld((QString::fromUtf8(prefix) + QString::number(n)).toUtf8().constData(), type, size);
    return out;
}
// Both ends are included, so range(1, 6) gives six numbers; a from above to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out << n;
    return out;
}

// Overwrites the whole spec at its old position, so the column order is kept, but a default, rule
// or flag of the old field is lost unless f carries it again. The name is matched without regard
// to case and takes f's spelling. A name that matches nothing changes nothing and gives no sign of
// it.
TableSpec& replaceField(TableSpec& t, const FieldSpec& f)
{
    for (auto& existing : t.fields)
        if (existing.name.compare(f.name, Qt::CaseInsensitive) == 0)
            existing = f;
    return t;
}
// Matches the exact spelling, case included, unlike replaceField.
TableSpec& removeField(TableSpec& t, const char* name)
{
    t.fields.removeIf([&](const FieldSpec& f) { return f.name == QString::fromUtf8(name); });
    return t;
}

// Six stakes for one entry class: the prefix "A_Klasse" gives A_Klasse1 to A_Klasse6.
QList<FieldSpec> classStakes(const char* prefix) { return numbered(prefix, range(1, 6), FT::Integer); }
// Kept in one place because Kapflyvninger, Slagspil and Slag_slagspil carry the same four fields;
// a change here alters all three tables.
QList<FieldSpec> lofGames() { return {boolean("Slagspil_S"), boolean("Slagspil_A"), boolean("Slagspil_U"), boolean("Slagspil_X")}; }
// Gives eight Byte fields, the four parts of Længde before those of Bredde: Længde_grader,
// Længde_min, Længde_sek, Længde_100_dele_sek, then the same for Bredde. Slag and Stationer share
// this layout.
QList<FieldSpec> position()
{
    QList<FieldSpec> out;
    for (const char* axis : {"Længde", "Bredde"})
        for (const char* part : {"grader", "min", "sek", "100_dele_sek"})
            out << byte((QString::fromUtf8(axis) + "_" + part).toUtf8().constData());
    return out;
}

// ---------------------------------------------------------------------------------------------
// The empty template's base (version 0). The template is ours to make; these are its choices:
// - field types follow what every part of the program stores in a field: loft numbers Integer,
//   loft names Text(50), ring numbers Text(11), station numbers Text(3), clock numbers Text(2)
//   ("01" to "03"), weeks Integer, fees and supplements Long (in øre), prize values Double,
//   stakes Integer (whole kroner), markers Text(1), flying time Text(10) ("hh:mm:ss", also past
//   100 hours), yes/no offers Boolean;
// - the entry classes of Deltagere and Mesterskaber.[Medtag duer] carry the default 0 that the
//   upgrade removes; Mesterskaber.[Kun årgang] is a number and Deltagere.Forening Text(1), which
//   the upgrade turns into text of its own sizes; Deltagere.Point and the old yes/no field
//   [Kun Foreningsafkrydsede duer] are there for the upgrade to replace;
// - unique indexes: every table with a key gets its primary key, and the refusals the dialogs
//   rely on come from these: a pigeon entered twice in one race (Deltagere's primary key on the
//   race and the ring number), a clock registered twice for a loft in a week (Uroplysninger's
//   unique SlagUgeUr), a race added twice to a championship (Mesterskabsdeltagere's primary key
//   on championship and race), a loft number used twice (Slag's primary key on Kodenr);
// - Stationer has no key here: the upgrade gives it its primary key.
// ---------------------------------------------------------------------------------------------
QList<TableSpec> buildTemplateTables()
{
    QList<TableSpec> t;
    t << TableSpec{"Generelt",
                   {longInt("ID"), text("Navn", 50), text("Forening", 3), longInt("Version")},
                   {primaryKey({"ID"})}};
    t << TableSpec{"Markering",
                   {longInt("Id"), integer("Sport_Qvn"), integer("Sport_Sektion"), integer("Hastighed_9192"),
                    integer("Hastighed_Andre")},
                   {primaryKey({"Id"})}};
    {
        TableSpec s{"Indskud", {text("Regi", 10)}, {primaryKey({"Regi"})}};
        // The stakes are added after the table is made because a braced field list cannot take in
        // another list. With Regi the table ends up with 16 fields: 1 + 6 + 6 + 3.
        s.fields << classStakes("A_Klasse") << classStakes("B_Klasse")
                 << integer("KL_P") << integer("KL_E") << integer("Slagspil");
        t << s;
    }
    for (const char* name : {"KontantpræmieInit", "SlagpræmieInit"})
        t << TableSpec{QString::fromUtf8(name), {integer("Række"), integer("Antal"), dbl("Værdi")},
                       {primaryKey({QString::fromUtf8("Række")})}};
    t << TableSpec{"Nattid", {integer("Uge"), integer("Start"), integer("Slut"), integer("Total")},
                   {primaryKey({"Uge"})}};
    t << TableSpec{"Slag",
                   {integer("Kodenr"), text("Navn", 50), text("Sektion", 2), text("Adreese", 50),
                    text("Postnummer", 10), text("By", 50), text("Telefon", 20), text("Fax", 20),
                    text("Email", 50), text("Markering", 1)},
                   {primaryKey({"Kodenr"})}};
    t << TableSpec{"Duebestand",
                   {text("Ring nummer", 11), text("SlagRef", 50), text("Køn", 1), text("Aktiv", 1), longInt("Lnr")},
                   {primaryKey({"Ring nummer"})}};
    t << TableSpec{"Fodserier", {text("SlagRef", 50), text("År", 2), text("Fra", 4), text("Til", 4)}, {}};
    t << TableSpec{"Ure", {text("Slag Ref", 50), text("Ur nr", 2)}, {primaryKey({"Slag Ref", "Ur nr"})}};
    t << TableSpec{"Stationer", {text("Stationsnr", 3), text("Navn", 50)}, {}};
    // SlagRef is the loft number here, as it is in Slagspil and Slag_slagspil, while Duebestand,
    // Fodserier and Deltagere have a Text(50) of the same name, the size of Slag.Navn. Check the
    // type before joining on it.
    t << TableSpec{"Afstandsliste",
                   {integer("SlagRef"), text("Stationsnr", 3), dbl("Afstand"), text("Design", 10)}, {}};
    {
        TableSpec s{"Kapflyvninger",
                    {counter("RecordCounter"), integer("Uge"), text("Farvekode", 50), text("Regi", 10),
                     text("Station", 3), dateTime("SlipDato"), dateTime("Sliptid"), text("Design", 10),
                     longInt("Gebyr"), longInt("Tillæg_Due"), longInt("Tillæg_Fast"), text("LMU", 1),
                     boolean("Kl_P"), boolean("Kl_E"), boolean("Kontantpræmier"), boolean("Slagpræmier")},
                    {primaryKey({"RecordCounter"})}};
        s.fields << lofGames();
        t << s;
    }
    t << TableSpec{"Deltagere",
                   {text("Ring nummer", 11), longInt("KapflyvningREF"), integer("Uge"), text("SlagRef", 50),
                    text("Køn", 1), longInt("Lnr"), text("Sportsdue", 1),
                    withDefault(byte("Sektion A"), "0"), withDefault(byte("Sektion B"), "0"),
                    withDefault(byte("Gruppe A"), "0"), withDefault(byte("Gruppe B"), "0"),
                    text("Pulje", 1), text("Elite", 1), text("Forening", 1), text("Design", 10), text("Ur nr", 2),
                    integer("Døgn"), dateTime("Hjemkomst"), text("Tid", 10), dbl("Meter / min"),
                    longInt("Placering"), dbl("Præmie"), integer("Slagnr"), integer("Slagialt"), longInt("Point")},
                   {primaryKey({"KapflyvningREF", "Ring nummer"})}};
    t << TableSpec{"Uroplysninger",
                   {counter("RecordCounter"), text("Slag", 50), text("Ur nr", 2), integer("UgeRef"),
                    dateTime("Start dato"), dateTime("Start tid"), dateTime("Kontrol dato"), dateTime("Kontrol tid"),
                    dateTime("Udvisen"), boolean("Fejlgang_OK"), dbl("Fejlgang/sek")},
                   {primaryKey({"RecordCounter"}), uniqueIndex("SlagUgeUr", {"Slag", "UgeRef", "Ur nr"})}};
    for (const char* name : {"Kontantpræmier", "Slagpræmier"})
        t << TableSpec{QString::fromUtf8(name),
                       {longInt("KapRef"), integer("Række"), integer("Antal"), dbl("Værdi")},
                       {primaryKey({"KapRef", QString::fromUtf8("Række")})}};
    {
        TableSpec s{"Slagspil", {counter("ID"), longInt("KapRef"), integer("SlagRef")}, {primaryKey({"ID"})}};
        s.fields << lofGames();
        t << s;
    }
    t << TableSpec{"Mesterskaber",
                   {counter("Recordcounter"), text("Kode", 10), text("Tittel", 50),
                    withDefault(integer("Medtag duer"), "0"), boolean("Kun junior duer"), boolean("Kun sportsduer"),
                    text("Design", 10), integer("Kun årgang"), boolean("Kun Foreningsafkrydsede duer")},
                   {primaryKey({"Recordcounter"})}};
    // Recordcounter is a plain Long here and not a counter, so the database does not assign it:
    // the writer supplies the race's number. The same race may stand under several championships,
    // but only once under each.
    t << TableSpec{"Mesterskabsdeltagere",
                   {longInt("Recordcounter"), longInt("MesterskabsREF"), integer("Uge"), text("Farvekode", 50),
                    text("Regi", 10), text("Station", 3), dateTime("SlipDato"), dateTime("Sliptid"),
                    text("Design", 10)},
                   {primaryKey({"MesterskabsREF", "Recordcounter"})}};
    // Tables of the template that only the rebuild copies (and the season import empties).
    t << TableSpec{"Udskrifter", {counter("ID"), text("Navn", 50), text("Rapport", 50)}, {primaryKey({"ID"})}};
    // Has no key, so it takes the same ring number twice for a race. Forening is already Text(10),
    // the size Deltagere.Forening only gets in the current tables.
    t << TableSpec{"Temp_KapAnm",
                   {longInt("KapflyvningREF"), text("Ring nummer", 11), text("Køn", 1), byte("Sektion A"),
                    byte("Sektion B"), byte("Gruppe A"), byte("Gruppe B"), text("Pulje", 1), text("Elite", 1),
                    text("Sportsdue", 1), text("Forening", 10)},
                   {}};
    t << TableSpec{"Temp_slagpræmier", {longInt("KapRef"), integer("Række"), integer("Antal"), dbl("Værdi")}, {}};
    {
        TableSpec s{"Slag_slagspil", {longInt("KapRef"), integer("SlagRef")}, {}};
        s.fields << lofGames();
        t << s;
    }
    return t;
}

// The texts of the template's own queries. Nine of them the upgrade rewrites (their template
// text is the one the upgrade ends with, so the template already reads right before it runs);
// six it never touches, and their texts are ours.
QList<QuerySpec> buildTemplateQueries()
{
    QList<QuerySpec> q;
    // These texts are fetched by name from the upgrade's list, so the two cannot drift apart. A
    // misspelt name would not fail here but give a query with an empty text.
    for (const char* name : {"Q_Kapflyvninger", "Q_KapflyvningResultatliste", "Q_Kapflyvningsanmeldelse1",
                             "Q_Kapflyvningsanmeldelse2", "Q_Kapflyvningsanmeldelse", "Q_KapflyvningsregnskabF1",
                             "Q_KapflyvningsregnskabF", "Q_Afstandsliste", "Q_KapAnm"})
        q << QuerySpec{QString::fromUtf8(name), querySql(QString::fromUtf8(name))};
    q << QuerySpec{"Q_Kapflyvninger (Antal duer)",
                   "SELECT Deltagere.KapflyvningREF AS KapflyvningRef, Count(Deltagere.[Ring nummer]) AS Antal "
                   "FROM Deltagere GROUP BY Deltagere.KapflyvningREF"};
    // The LEFT JOIN keeps a clock whose loft name is not in Slag; its Kodenr and Navn are then
    // Null. Format shows loft 7 as 007, while the sorting uses the number in Slag.
    q << QuerySpec{"Q_Urliste",
                   "SELECT Uroplysninger.*, Format(Slag.Kodenr, '000') AS Kodenr, Slag.Navn "
                   "FROM Uroplysninger LEFT JOIN Slag ON Uroplysninger.Slag = Slag.Navn "
                   "ORDER BY Uroplysninger.UgeRef, Slag.Kodenr, Uroplysninger.[Ur nr]"};
    q << QuerySpec{"Q_deltagere",
                   "SELECT Deltagere.* FROM Deltagere "
                   "ORDER BY Deltagere.KapflyvningREF, Deltagere.SlagRef, Deltagere.[Ring nummer]"};
    q << QuerySpec{"Q_slag", "SELECT Slag.* FROM Slag ORDER BY Slag.Kodenr"};
    // The INNER JOIN leaves out entries whose loft number is not in Slag. Kode is joined without
    // padding, so loft 7 reads "7 - " and its name.
    q << QuerySpec{"Q_Slag_Slagspildeltagere",
                   "SELECT Slag.Kodenr & ' - ' & Slag.Navn AS Kode, Slag.Kodenr, Slagspil.KapRef "
                   "FROM Slagspil INNER JOIN Slag ON Slagspil.SlagRef = Slag.Kodenr ORDER BY Slag.Kodenr"};
    q << QuerySpec{"Q_Stationer", "SELECT Stationer.* FROM Stationer ORDER BY Stationer.Stationsnr"};
    return q;
}

// Matches the exact spelling and returns null when there is no such table. The callers below
// dereference the result at once, so the names they pass must be in the template. The pointer goes
// into the list itself and must not be kept across an append to that list, which may move the
// tables.
TableSpec* find(QList<TableSpec>& tables, const char* name)
{
    for (auto& t : tables)
        if (t.name == QString::fromUtf8(name))
            return &t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The club database at the current version: the template's tables as the upgrade leaves them,
// and the tables the upgrade creates.
// ---------------------------------------------------------------------------------------------
QList<TableSpec> buildCurrentTables()
{
    // A fresh copy, so the changes below never reach the template's own catalogue. All changes to
    // existing tables come first, through find; the new tables are appended after them.
    QList<TableSpec> t = buildTemplateTables();
    // The numbers are not continuous: 86 and 87 are left out. Each of the 17 gives three Markering
    // fields, for 81 MestPoint81, SE_PointPrSlag81 and SE_PointStep81, so one more number here
    // means three more columns in the database.
    const QList<int> pointClasses = {81, 82, 83, 84, 85, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};

    find(t, "Generelt")->fields << text("Sektion", 2) << text("appPassword", 50)
                                << withDefault(integer("KelvorVersion"), "1") << text("DataImporteret", 14)
                                << text("StatistikImporteret", 14);
    {
        auto& f = find(t, "Markering")->fields;
        f << integer("Sport_Qvn_L") << integer("Sport_Qvn_M") << dbl("Fast_tillæg") << dbl("Tillæg_per_due")
          << withDefault(boolean("Anvend_mpm"), "False") << withDefault(boolean("Kun_en_kontpræmie_pr_slag"), "False")
          << withDefault(integer("Sport_Privat"), "0") << withDefault(boolean("Anvend_Plac_Point"), "False")
          << withDefault(integer("Max_DM_marathon"), "0") << withDefault(integer("Max_DM_lang"), "0")
          << withDefault(integer("Max_DM_mellem"), "0");
        // Written as a loop instead of with numbered because each field needs its default of 1000;
        // the two SE_ groups after it have no default.
        for (int cc : pointClasses)
            f << withDefault(longInt(("MestPoint" + QByteArray::number(cc)).constData()), "1000");
        f << numbered("SE_PointPrSlag", pointClasses, FT::Long) << numbered("SE_PointStep", pointClasses, FT::Long);
        // The federation's minimum speeds come in thousandths of a metre per minute.
        replaceField(*find(t, "Markering"), dbl("Hastighed_9192"));
        replaceField(*find(t, "Markering"), dbl("Hastighed_Andre"));
    }
    find(t, "Indskud")->fields << withDefault(integer("KL_Z"), "0") << withDefault(integer("KL_R"), "0");
    // The two Init tables and the two tables kept per race get the same field, so their prize rows
    // still correspond. Temp_slagpræmier is not in the list and keeps its template fields.
    for (const char* name : {"KontantpræmieInit", "SlagpræmieInit", "Kontantpræmier", "Slagpræmier"})
        find(t, name)->fields << withDefault(boolean("UdbetalesIkke"), "False");
    {
        TableSpec& s = *find(t, "Slag");
        s.fields << text("Kode1", 1) << text("Kode2", 1) << text("Kode3", 1) << withDefault(boolean("Begynder"), "False")
                 << withDefault(boolean("Temp"), "False") << position() << text("Område", 5) << text("CHR", 10);
        // Other tables refer to a loft by its name: Q_Urliste joins Uroplysninger.Slag to
        // Slag.Navn. Two lofts with one name would make each of their clocks appear twice there,
        // which this unique index prevents.
        s.indexes << uniqueIndex("Navn", {"Navn"});
    }
    find(t, "Duebestand")->fields << dateTime("VaccDato1") << text("VaccKontrollant1", 25) << dateTime("VaccDato2")
                                  << text("VaccKontrollant2", 25) << numbered("Kode", range(1, 5), FT::Text, 1)
                                  << dateTime("EjerKontrolDato") << text("EjerKontrollant", 25);
    {
        TableSpec& s = *find(t, "Stationer");
        s.fields << position() << withDefault(boolean("Skjul"), "False");
        s.indexes << primaryKey({"Stationsnr"});
    }
    // Not unique, so the database accepts two distances for the same loft and station; whoever
    // writes the table has to keep the pair single.
    find(t, "Afstandsliste")->indexes << index("SlagStat", {"SlagRef", "Stationsnr"});
    {
        TableSpec& s = *find(t, "Kapflyvninger");
        // The type stays Integer; replacing the field only adds the limits on the week, and Uge
        // keeps its place in the column order.
        replaceField(s, week(integer("Uge")));
        s.fields << withDefault(boolean("Beregn"), "True") << dateTime("IndlevDato")
                 << zeroLength(text("Ærespræmier", 255)) << zeroLength(text("Kommentarer", 255))
                 << withDefault(boolean("Kun_en_kontpræmie_pr_slag"), "False") << dateTime("Stipuleret_løsladelsesdato")
                 << boolean("Kl_Z") << boolean("Kl_R") << withDefault(longInt("GratisDuer"), "0")
                 << integer("MaxAntDuer") << integer("MaxAntSport") << integer("MaxAntMark")
                 << withDefault(dbl("GebyrSlag"), "0") << dbl("Middelafstand") << integer("MaxAntDM");
    }
    {
        TableSpec& s = *find(t, "Deltagere");
        // A bare Byte spec replaces the one with the default, which is how the 0 goes away. A new
        // row then starts with no value in these four fields, so code reading them must be ready
        // for Null.
        for (const char* name : {"Sektion A", "Sektion B", "Gruppe A", "Gruppe B"})
            replaceField(s, byte(name));
        replaceField(s, text("Forening", 10));
        // Point goes from Long to Double, so it can hold fractions.
        replaceField(s, dbl("Point"));
        s.fields << dateTime("Korrigeret hjemkomst") << text("Z_spil", 1) << text("R_spil", 1) << longInt("ForeningIalt")
                 << integer("SlagPlac") << withDefault(boolean("HjemTidLåst"), "False") << integer("Anlægstype")
                 << integer("AntPræmier") << integer("SportPlac") << dateTime("RgnIndlæst") << dateTime("ResIndlæst")
                 << text("DueMarkering", 1) << withDefault(integer("Slagnr2"), "0") << dateTime("Indleveret")
                 << text("RgnKilde", 1) << withDefault(boolean("RgnManÆndret"), "False") << text("ResKilde", 1)
                 << withDefault(boolean("ResManÆndret"), "False");
        // None of these three is unique. What stops a pigeon from being entered twice in a race is
        // still the primary key taken over from the template.
        s.indexes << index("Slag/Uge", {"SlagRef", "Uge"}) << index("Uge", {"Uge"})
                  << index("KapflyvningREF", {"KapflyvningREF"});
    }
    // Has the same three fields as the template's SlagUgeUr, but with the clock number before the
    // week and without uniqueness. SlagUgeUr stays beside it and still refuses a clock registered
    // twice.
    find(t, "Uroplysninger")->indexes << index("SlagUrUge", {"Slag", "Ur nr", "UgeRef"});
    find(t, "Slagspil")->indexes << index("KapSlag", {"KapRef", "SlagRef"});
    {
        TableSpec& s = *find(t, "Mesterskaber");
        removeField(s, "Kun Foreningsafkrydsede duer");
        replaceField(s, integer("Medtag duer"));
        // Goes from a number to a text of two characters that may be empty, so "no year chosen"
        // can be stored as an empty text as well as Null.
        replaceField(s, zeroLength(text("Kun årgang", 2)));
        // The default of Type carries quotes inside the C++ string because it is stored as an
        // expression: the database sees "Point" as a text literal and not as a name.
        s.fields << integer("Antal_flyvninger") << zeroLength(text("Køn", 1)) << withDefault(boolean("Anvend_mpm"), "False")
                 << withDefault(boolean("Medtag duer under min-mpm"), "False") << withDefault(text("Type", 20), "\"Point\"")
                 << withDefault(boolean("Kun_Begyndere"), "False") << withDefault(boolean("Kun_Pensionister"), "False")
                 << numbered("Kun_Kode", range(1, 3), FT::Text, 1) << text("Ekskl_Årgang", 2)
                 << integer("Antal_L_flyvninger") << integer("Antal_M_flyvninger") << integer("Antal_S_flyvninger")
                 << integer("Antal_P_flyvninger") << text("Foreningsmarkering", 10)
                 << withDefault(boolean("Ekskl_Sportsduer"), "False") << integer("TopProc")
                 << text("Foreningsmarkering1", 1) << withDefault(boolean("Kun_DM_Duer"), "False");
    }
    replaceField(*find(t, "Mesterskabsdeltagere"), week(integer("Uge")));

    // Tables the upgrade creates.
    t << TableSpec{"Mesterskabsresultat",
                   {text("MesterskabID", 50), text("MesterskabTitel", 50), integer("Placering"), integer("Kodenr"),
                    memo("Betingelser"), text("Points", 10), text("Type", 20), text("Slag", 70), text("KapflUger", 255),
                    memo("KapflStationer"), text("Points2", 10), longInt("AntFlyvninger"), longInt("AntFlyvningerRest")},
                   {}};
    // Uge is Text(2) here but Integer in Kapflyvninger, so it sorts as text, with "10" before "9",
    // and has to be converted before the two are compared. Neither index is unique and there is no
    // key, so the table itself does not refuse a result stored twice.
    t << TableSpec{"Statistik",
                   {text("Statistiktype", 1), text("Uge", 2), text("KK", 2), dbl("Hastighed"), text("Ringnummer", 11),
                    integer("Kodenr"), longInt("Nr egne"), longInt("Antal egne"), longInt("Nr forening"),
                    longInt("Antal forening"), longInt("Nr sektion"), longInt("Antal sektion"),
                    longInt("Antal præmier"), text("Station", 3), dbl("Sektionspoint"), longInt("År"),
                    longInt("Slag sektion")},
                   {index("Uge", {"Uge", "KK"}), index("År", {QString::fromUtf8("År"), "Uge", "KK"})}};
    // The false leaves the Required flag off the key; it is still primary and unique. The flag is
    // part of the described schema, so it should not be evened out among the tables below.
    t << TableSpec{"MesterskaberSlag", {longInt("Mesterskab"), integer("Slag")}, {primaryKey({"Mesterskab", "Slag"}, false)}};
    {
        TableSpec s{"CrosstabResult", {longInt("Page"), text("IdText", 70), longInt("IdNumber")}, {}};
        // The result and header tables both have the columns F1 to F30 and a Page number, with
        // cells of 25 characters and headings of 50. Keep the two ranges equal, so that each
        // result column has a heading column of the same name.
        s.fields << numbered("F", range(1, 30), FT::Text, 25);
        t << s;
        TableSpec h{"CrosstabHeaders", {longInt("Page")}, {}};
        h.fields << numbered("F", range(1, 30), FT::Text, 50);
        t << h;
    }
    t << TableSpec{"EsDue",
                   {longInt("RecNr"), text("Titel", 50), longInt("Placering"), longInt("PlaceringKøn"), text("Slag", 3),
                    text("Slagnavn", 50), text("Ringnummer", 11), text("Køn", 1), dbl("PlacKoefficient"),
                    longInt("Ialt"), longInt("IaltKøn"), longInt("AfsendteIalt")},
                   {}};
    t << TableSpec{"VaccNr", {integer("Nr")}, {}};
    t << TableSpec{"MesterskaberDuer", {longInt("Mesterskab"), text("Ringnummer", 11)},
                   {primaryKey({"Mesterskab", "Ringnummer"}, false)}};
    t << TableSpec{"temp_VaccDato",
                   {text("SlagRef", 50), dateTime("Dato"), text("Kontrollant", 25), longInt("Nr")}, {}};
    t << TableSpec{"BrugereMedlProg", {integer("Slag")}, {primaryKey({"Slag"})}};
    // Does not replace Fodserier, which stays in the list from the template. Here each row has its
    // own counter as key, and the loft and year must be filled in.
    t << TableSpec{"Fodringsserier",
                   {counter("Nr"), required(text("SlagRef", 50)), required(text("År", 2)), text("Fra", 4),
                    text("Til", 4), text("Supplerende", 1)},
                   {primaryKey({"Nr"}, false)}};
    t << TableSpec{"OL_Kategorier",
                   {text("Kategori", 5), text("Titel", 50), integer("Startår"), integer("Slutår"),
                    integer("Placeringer"), longInt("TotAfstand"), text("Beregning", 25), longInt("MaxDeltDuer")},
                   {primaryKey({"Kategori"})}};
    t << TableSpec{"OL_Delkategorier",
                   {text("Kategori", 5), integer("Delkategori"), integer("MinAfst"), integer("MaxAfst"),
                    integer("MinAnt"), integer("MaxAnt"), longInt("AntDuer"), longInt("AntSlag"), integer("PræmKoef")},
                   {primaryKey({"Kategori", "Delkategori"})}};
    t << TableSpec{"OL_Resultat",
                   {text("Kategori", 5), text("Ringnummer", 11), integer("Slagnr"), text("Slagnavn", 50), dbl("Resultat")},
                   {primaryKey({"Kategori", "Ringnummer"})}};
    // The key is that of OL_Resultat with the race number added, so one ring number can have many
    // races in a category here but only one total there.
    t << TableSpec{"OL_Resultat_Flyvninger",
                   {text("Kategori", 5), text("Ringnummer", 11), longInt("KapNo"), integer("Delkategori"),
                    longInt("År"), text("Uge", 2), text("KK", 2), text("Stationsnr", 3), text("Stationsnavn", 50),
                    longInt("AntDuer"), longInt("AntSlag"), dbl("Afstand"), dbl("Resultat"), longInt("Placering")},
                   {primaryKey({"Kategori", "Ringnummer", "KapNo"})}};
    t << TableSpec{"KM_faktorer", {integer("KM"), required(dbl("Faktor"))}, {primaryKey({"KM"})}};
    t << TableSpec{"DMKapflyvningerSlag", {text("Mesterskab", 10), integer("Slag"), longInt("Kapflyvning")},
                   {primaryKey({"Mesterskab", "Slag", "Kapflyvning"}, false)}};
    t << TableSpec{"Forfald", {integer("Uge"), integer("Slag")}, {primaryKey({"Uge", "Slag"}, false)}};
    return t;
}

QList<QuerySpec> buildCurrentQueries()
{
    QList<QuerySpec> q = upgradeQueryTexts();
    q << QuerySpec{"Q_Print_UdstAnmeld1", printUdstAnmeld1Text()};
    // Adds a template query only when its name is not in the list yet, so the upgrade's text wins
    // where both have one. The names are compared exactly, case included; a different spelling
    // would put the same query in twice.
    for (const QuerySpec& own : buildTemplateQueries())
        if (!std::any_of(q.begin(), q.end(), [&](const QuerySpec& e) { return e.name == own.name; }))
            q << own;
    return q;
}

} // namespace

// Does the same as fld for callers outside the unnamed namespace, with a name that is already a
// QString.
FieldSpec plainField(const QString& name, FieldType type, int size)
{
    FieldSpec f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

const FieldSpec* TableSpec::field(const QString& n) const { return findByName(fields, n); }
const IndexSpec* TableSpec::index(const QString& n) const { return findByName(indexes, n); }
const TableSpec* Catalogue::table(const QString& n) const { return findByName(tables, n); }
const QuerySpec* Catalogue::query(const QString& n) const { return findByName(queries, n); }

// Built once, on the first call, and kept until the program ends, so the reference may be stored.
// The builders must not call this function themselves: entering a static's initialisation again
// while it runs is undefined behaviour.
const Catalogue& currentSchema()
{
    static const Catalogue c{buildCurrentTables(), buildCurrentQueries()};
    return c;
}

const Catalogue& templateBase()
{
    static const Catalogue c{buildTemplateTables(), buildTemplateQueries()};
    return c;
}

// The values are SQL literals, which is why the number 1 stands bare and the texts have single
// quotes inside the string. Each row sets only the key of its table and says nothing about the
// other fields.
QList<FixedRow> settingsRows()
{
    return {
        FixedRow{"Markering", {{"Id", "1"}}},
        FixedRow{"Indskud", {{"Regi", "'Qvn'"}}},
        FixedRow{"Indskud", {{"Regi", "'Sektion'"}}},
    };
}

// Ignores case and returns an empty text for an unknown name. Only the upgrade's texts and the one
// derived query are searched: the texts written out in buildTemplateQueries are not, so those must
// be read from a catalogue.
QString querySql(const QString& name)
{
    for (const auto& q : upgradeQueryTexts())
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return q.sql;
    if (name.compare("Q_Print_UdstAnmeld1", Qt::CaseInsensitive) == 0)
        return printUdstAnmeld1Text();
    return {};
}

// querySql and this function call each other, but the call below asks for a different name, so it
// goes no deeper than one step.
QString printUdstAnmeld1Text()
{
    // The performance card's query with the points beside the field size, in both halves.
    QString sql = querySql(QString::fromUtf8("Q_Print_Præstationskort1"));
    // The split needs " UNION " in the text. mid starts at the separator itself, so the second
    // half keeps it and joining the halves restores the whole query.
    const int unionAt = sql.indexOf(" UNION ");
    QString first = sql.left(unionAt);
    QString second = sql.mid(unionAt);
    // Both halves must gain their column at the same place, since a UNION matches columns by
    // position and needs the same number on each side. The matches are exact, comma and space
    // included; if the base query is reworded, replace finds nothing and leaves that half as it
    // was.
    first.replace("[Antal sektion] AS Antal_duer, ", "[Antal sektion] AS Antal_duer, Sektionspoint As Point, ");
    second.replace("ForeningIalt AS Antal_duer, ", "ForeningIalt AS Antal_duer, Point, ");
    return first + second;
}

QString anmeldFormattedText()
{
    QString sql = querySql("Q_Anmeld");
    for (const char* col : {"Sektion A", "Sektion B", "Gruppe A", "Gruppe B"}) {
        const QString c = QString::fromUtf8(col);
        const QString alias = QString(c).remove(' ');
        // The source text writes AS for the Sektion columns and As for the Gruppe ones, and
        // replace is case-sensitive, so each must be matched as written. For "Sektion A",
        // "[Sektion A] AS SektionA" becomes "Format(Q_Kapflyvningsanmeldelse2.[Sektion A]) AS
        // SektionA": the alias stays, so readers of the query still find the column, now as text.
        const QString as = c.startsWith("Sektion") ? " AS " : " As ";
        sql.replace("[" + c + "]" + as + alias, "Format(Q_Kapflyvningsanmeldelse2.[" + c + "])" + as + alias);
    }
    return sql;
}

QString fieldTypeName(FieldType type)
{
    // There is no default case, so a compiler that checks enum switches can point out a type added
    // without a name. A value outside the enum gives an empty text. The names are for display, as
    // "Date/Time" shows, and do not all match the enumerators.
    switch (type) {
    case FieldType::Boolean: return "Boolean";
    case FieldType::Byte: return "Byte";
    case FieldType::Integer: return "Integer";
    case FieldType::Long: return "Long";
    case FieldType::Double: return "Double";
    case FieldType::DateTime: return "Date/Time";
    case FieldType::Text: return "Text";
    case FieldType::Memo: return "Memo";
    }
    return {};
}

} // namespace pv::schema
