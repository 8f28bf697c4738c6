#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The club database described as data: every table, field, index, fixed row and saved query,
// once at the current schema version and once as the empty template's base (version 0), from
// which the upgrade builds everything else. The choices this program makes itself (types of
// the template's fields, the template's own indexes, the texts of the template's queries) are
// written down in catalogue.cpp and nowhere else.

namespace pv::schema {

inline constexpr int kCurrentVersion = 117;

enum class FieldType { Boolean, Byte, Integer, Long, Double, DateTime, Text, Memo };

// The item of a list whose name matches without regard to case, or nullptr.
template <typename Item>
const Item* findByName(const QList<Item>& items, const QString& name)
{
    for (const Item& i : items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

struct FieldSpec {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;                // Text only: most characters
    QString defaultValue;        // the engine's DefaultValue text ("False", "0", "\"Point\""); empty: none
    bool required = false;
    bool allowZeroLength = false;
    bool autoIncrement = false;  // Long only
    QString validationRule;
    QString validationText;
};

// A field of a type and size, without rules.
FieldSpec plainField(const QString& name, FieldType type, int size = 0);

struct IndexSpec {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool required = false;
};

struct TableSpec {
    QString name;
    QList<FieldSpec> fields;
    QList<IndexSpec> indexes;

    const FieldSpec* field(const QString& name) const;   // without regard to case
    const IndexSpec* index(const QString& name) const;
};

struct QuerySpec {
    QString name;
    QString sql;
};

// A row that a table holds from the start: field name and value as Jet literal text.
struct FixedRow {
    QString table;
    QList<QPair<QString, QString>> values;
};

struct Catalogue {
    QList<TableSpec> tables;
    QList<QuerySpec> queries;

    const TableSpec* table(const QString& name) const;   // without regard to case
    const QuerySpec* query(const QString& name) const;
};

// The club database at kCurrentVersion: what a database holds after a complete upgrade.
const Catalogue& currentSchema();

// The empty template's base at version 0: its tables, fields and indexes and its 15 saved
// queries. The upgrade brings it to currentSchema().
const Catalogue& templateBase();

// The rows every club database carries from the start (settings rows), and those the upgrade
// writes into tables it creates (KM_faktorer, VaccNr).
QList<FixedRow> settingsRows();

// The final text of a saved query at kCurrentVersion; an empty text for an unknown name.
QString querySql(const QString& name);

QString fieldTypeName(FieldType type);

} // namespace pv::schema
