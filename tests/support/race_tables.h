/*
 * Creates tables through the program's database layer from short lists of fields and indexes, then
 * fills them row by row. createRaceTables hands each list to addTable, which appends the fields,
 * then the table, then its indexes. Markering is built directly instead, because its field names
 * are put together from the codes in raceTableClasses. The tables must exist before addRow can
 * open one by name.
 */
#pragma once

// The tables the race calculation reads and writes, with the fields, types and indexes of the
// club database, for tests and benchmarks that need a small database of their own.

#include "platform/dao/database.h"

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <utility>

namespace pv::test {

// size matters for Text fields, where the lists below give a length; the other types leave it at
// 0.
struct FieldDef {
    const char* name;
    dao::FieldType type;
    int size = 0;
};

// fields does not own its names: the braced list behind it lasts only until the addTable call
// ends, so an IndexDef must not be kept for later use.
struct IndexDef {
    const char* name;
    std::initializer_list<const char*> fields;
    bool primary = false;
    bool unique = false;
};

inline void addTable(dao::Database& db, const char* name, std::initializer_list<FieldDef> fields,
    std::initializer_list<IndexDef> indexes = {})
{
    dao::TableDef t = db.createTableDef(QString::fromUtf8(name));
    for (const FieldDef& f : fields) {
        // Names are decoded as UTF-8 because some, such as Døgn and Værdi, hold letters outside
        // ASCII.
        dao::Field field = t.createField(QString::fromUtf8(f.name), f.type, f.size);
        // The counter is recognised by name and type together: a Long under another name, such as
        // KapflyvningREF, stays an ordinary field that the caller fills.
        if (QString::fromUtf8(f.name) == QLatin1String("RecordCounter") && f.type == dao::FieldType::Long)
            field.setAttributes(dao::dbAutoIncrField);
        t.appendField(field);
    }
    db.appendTableDef(t);
    for (const IndexDef& i : indexes) {
        dao::Index index = t.createIndex(QString::fromUtf8(i.name));
        for (const char* f : i.fields)
            index.addField(QString::fromUtf8(f));
        index.setPrimary(i.primary);
        // A primary key is made unique even where its definition leaves unique false, as the
        // PrimaryKey entries below do.
        index.setUnique(i.unique || i.primary);
        t.appendIndex(index);
    }
}

// Colour codes whose point fields the fixture's Markering holds.
inline const QList<int>& raceTableClasses()
{
    static const QList<int> classes = {91, 92};
    return classes;
}

inline void createRaceTables(dao::Database& db)
{
    using T = dao::FieldType;
    addTable(db, "Slag", {{"Kodenr", T::Integer}, {"Navn", T::Text, 50}},
        {{"PrimaryKey", {"Kodenr"}, true}, {"Navn", {"Navn"}, false, true}});
    // SlagStat is neither primary nor unique, so it does not stop two rows for the same SlagRef
    // and Stationsnr.
    addTable(db, "Afstandsliste", {{"SlagRef", T::Integer}, {"Stationsnr", T::Text, 3}, {"Afstand", T::Double}},
        {{"SlagStat", {"SlagRef", "Stationsnr"}}});
    addTable(db, "Nattid", {{"Uge", T::Integer}, {"Start", T::Integer}, {"Slut", T::Integer}, {"Total", T::Integer}},
        {{"PrimaryKey", {"Uge"}, true}});
    addTable(db, "Uroplysninger",
        {{"RecordCounter", T::Long}, {"Slag", T::Text, 50}, {"Ur nr", T::Text, 2}, {"UgeRef", T::Integer},
            {"Start dato", T::Date}, {"Start tid", T::Date}, {"Kontrol dato", T::Date}, {"Kontrol tid", T::Date},
            {"Fejlgang_OK", T::Boolean}, {"Fejlgang/sek", T::Double}},
        {{"PrimaryKey", {"RecordCounter"}, true}, {"SlagUrUge", {"Slag", "Ur nr", "UgeRef"}}});
    addTable(db, "Kapflyvninger",
        {{"RecordCounter", T::Long}, {"Uge", T::Integer}, {"Farvekode", T::Text, 50}, {"Station", T::Text, 3},
            {"SlipDato", T::Date}, {"Sliptid", T::Date}, {"Slagpræmier", T::Boolean},
            {"Kun_en_kontpræmie_pr_slag", T::Boolean}, {"Beregn", T::Boolean}},
        {{"PrimaryKey", {"RecordCounter"}, true}});
    // The key joins race and ring, so one Ring nummer may appear in several races but once in
    // each. SlagRef is Text here, while Afstandsliste holds it as Integer.
    addTable(db, "Deltagere",
        {{"Ring nummer", T::Text, 11}, {"KapflyvningREF", T::Long}, {"Uge", T::Integer}, {"SlagRef", T::Text, 50},
            {"Sportsdue", T::Text, 1}, {"Ur nr", T::Text, 2}, {"Døgn", T::Integer}, {"Hjemkomst", T::Date},
            {"Tid", T::Text, 10}, {"Meter / min", T::Double}, {"Korrigeret hjemkomst", T::Date},
            {"ForeningIalt", T::Long}, {"Placering", T::Long}, {"SlagPlac", T::Integer}, {"SportPlac", T::Integer},
            {"Point", T::Double}, {"Præmie", T::Double}, {"AntPræmier", T::Integer}, {"Slagnr", T::Integer},
            {"Slagnr2", T::Integer}, {"Slagialt", T::Integer}},
        {{"PrimaryKey", {"KapflyvningREF", "Ring nummer"}, true}, {"KapflyvningREF", {"KapflyvningREF"}}});
    for (const char* name : {"KontantPræmier", "SlagPræmier"})
        addTable(db, name,
            {{"KapRef", T::Long}, {"Række", T::Integer}, {"Antal", T::Integer}, {"Værdi", T::Double},
                {"UdbetalesIkke", T::Boolean}});

    dao::TableDef markering = db.createTableDef(QStringLiteral("Markering"));
    markering.appendField(markering.createField(QStringLiteral("Id"), T::Long));
    markering.appendField(markering.createField(QStringLiteral("Anvend_Plac_Point"), T::Boolean));
    // Two codes and three prefixes give six fields, from MestPoint91 to SE_PointStep92; a code
    // added to raceTableClasses brings three more.
    for (int kk : raceTableClasses())
        for (const char* prefix : {"MestPoint", "SE_PointPrSlag", "SE_PointStep"})
            markering.appendField(markering.createField(QString::fromUtf8(prefix) + QString::number(kk), T::Long));
    db.appendTableDef(markering);
}

// Adds one row to a table.
inline void addRow(dao::Database& db, const char* table, std::initializer_list<std::pair<const char*, Variant>> values)
{
    dao::Recordset rs = db.openRecordset(QString::fromUtf8(table), dao::RecordsetType::Table);
    rs.addNew();
    // Fields missing from values are not set here, and a name must match the table's spelling,
    // spaces included, as in "Ur nr".
    for (const auto& [name, value] : values)
        rs.setValue(QString::fromUtf8(name), value);
    rs.update();
}

} // namespace pv::test
