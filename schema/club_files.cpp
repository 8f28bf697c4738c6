/*
 * Builds club database files from the catalogue, and reads existing ones back into catalogue form
 * so the two can be compared. The template starts as the version 0 base and is brought forward by
 * the upgrade, while createCurrentDatabase writes the current schema directly; readCatalogue and
 * compareCatalogues can show where two such results differ. A data file is a copy of the template
 * with the settings rows added. The template and the data file are both prepared under a ".new"
 * name, closed, and only then moved to their real name, so a failed build does not leave a
 * half-made file there.
 */
#include "schema/club_files.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "schema/upgrade.h"
#include "schema/upgrade_run.h"
#include "platform/files/files.h"
#include "platform/value/errors.h"

#include <algorithm>

#include <QFile>

namespace pv::schema {

namespace {

void createTables(dao::Database& db, const Catalogue& catalogue)
{
    // One transaction: a new file is written once rather than once per definition.
    dao::Transaction tx(db);
    // Fields are appended before the indexes that name them, and the table joins the database only
    // when its definition is complete.
    for (const TableSpec& spec : catalogue.tables) {
        dao::TableDef table = db.createTableDef(spec.name);
        for (const FieldSpec& f : spec.fields)
            table.appendField(makeField(table, f));
        for (const IndexSpec& i : spec.indexes)
            table.appendIndex(makeIndex(table, i));
        db.appendTableDef(table);
    }
    for (const QuerySpec& q : catalogue.queries)
        db.createQueryDef(q.name, q.sql);
    tx.commit();
}

// The version stored here tells how far the schema has come: 0 for the base that the upgrade
// starts from, kCurrentVersion for a file created complete.
void insertSettingsRow(dao::Database& db, int version)
{
    db.execute("Insert Into Generelt (ID, Version) Values (1, " + QString::number(version) + ")", dao::dbFailOnError);
}

// A missing file counts as success. Any failure to delete is reported as the file being in use,
// whatever the cause.
void removeIfPresent(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw dao::DaoError::of(dao::jet::FileInUse, {path});
}

void moveIntoPlace(const QString& from, const QString& to)
{
    // QFile::rename does not overwrite, so the old file must go first. For that reason `from` has
    // to be finished and closed before this is called.
    removeIfPresent(to);
    if (!QFile::rename(from, to))
        throw dao::DaoError::of(dao::jet::CannotOpenFile, {to});
}

// The upgrade of the build: no one to ask, so every question is an error of the build.
class BuildHost : public UpgradeHost {
public:
    QStringList errors;
    UpgradeAnswer askAboutError(const QString& text) override
    {
        errors << text;
        return UpgradeAnswer::Yes;
    }
    void showError(const QString& text) override { errors << text; }
    // Information counts as an error too: writeTemplate gives up if the upgrade has said anything
    // at all.
    void showInfo(const QString& text) override { errors << text; }
};

// Reverses daoFieldType by trying each catalogue type until one maps to `t`, so the mapping itself
// is written in one place only. Gives nullopt when none of them does.
std::optional<FieldType> catalogueType(dao::FieldType t)
{
    for (FieldType c : {FieldType::Boolean, FieldType::Byte, FieldType::Integer, FieldType::Long, FieldType::Double,
                        FieldType::DateTime, FieldType::Text, FieldType::Memo})
        if (daoFieldType(c) == t)
            return c;
    return std::nullopt;
}

// More than message text: compareCatalogues treats two fields as equal when these descriptions are
// equal, so a property left out here would no longer be compared. The name is left out because the
// fields have already been paired by name, without regard to case.
QString describe(const FieldSpec& f)
{
    QString s = fieldTypeName(f.type);
    // Size has meaning for Text only; a Text of 50 gets "(50)" after its type name.
    if (f.type == FieldType::Text)
        s += "(" + QString::number(f.size) + ")";
    if (f.autoIncrement)
        s += " auto-increment";
    if (!f.defaultValue.isEmpty())
        s += " default " + f.defaultValue;
    if (f.required)
        s += " required";
    if (f.allowZeroLength)
        s += " empty allowed";
    if (!f.validationRule.isEmpty())
        s += " rule '" + f.validationRule + "'";
    if (!f.validationText.isEmpty())
        s += " text '" + f.validationText + "'";
    return s;
}

// Serves the messages only; whether two indexes agree is decided by sameFields and the flags in
// compareCatalogues.
QString describe(const IndexSpec& i)
{
    QString s = "(" + i.fields.join(", ") + ")";
    if (i.primary)
        s += " primary";
    if (i.unique)
        s += " unique";
    if (i.required)
        s += " required";
    return s;
}

// Order counts, case does not: (A, B) equals (a, b) but differs from (B, A).
bool sameFields(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k)
        if (a[k].compare(b[k], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Goes through the lists twice: the expected items show what is missing or different, then the
// actual ones show what is extra. Items are paired by `find`, so their order in the lists makes no
// difference.
template <typename Item, typename Find, typename Same, typename Describe>
void compareItems(const QString& where, const QList<Item>& expected, const QList<Item>& actual, Find find,
                  Same same, Describe text, QStringList& out)
{
    for (const Item& e : expected) {
        const Item* a = find(actual, e.name);
        if (!a)
            out << where + e.name + " is missing";
        else if (!same(e, *a))
            out << where + e.name + " is " + text(*a) + ", expected " + text(e);
    }
    for (const Item& a : actual)
        if (!find(expected, a.name))
            out << where + a.name + " is not expected";
}

} // namespace

bool isClubDatabase(dao::Database& db)
{
    // What every club file holds whatever its version: the base tables and fields that no upgrade
    // removes, and a settings row. A single table named like a club table is not enough.
    const Catalogue& current = currentSchema();
    for (const TableSpec& table : templateBase().tables) {
        const TableSpec* kept = current.table(table.name);
        // A base table that the current schema has dropped may be gone from an upgraded file, so
        // its absence proves nothing. The same goes for dropped fields below.
        if (!kept)
            continue;
        if (!db.hasTableDef(table.name))
            return false;
        const QStringList present = db.tableDef(table.name).fieldNames();
        for (const FieldSpec& field : table.fields) {
            if (kept->field(field.name) && !present.contains(field.name, Qt::CaseInsensitive))
                return false;
        }
    }
    try {
        // A settings table without rows gives eof at once, and the file is then refused.
        return !db.openRecordset(QStringLiteral("Select ID From Generelt"), dao::RecordsetType::Snapshot).eof();
    } catch (const RuntimeError&) {
        // A file whose settings table cannot be read is no club database.
        return false;
    }
}

void createBaseDatabase(const QString& path)
{
    dao::Database db = dao::Workspace::defaultWorkspace().createDatabase(path);
    createTables(db, templateBase());
    insertSettingsRow(db, 0);
    db.close();
}

void createCurrentDatabase(const QString& path)
{
    dao::Database db = dao::Workspace::defaultWorkspace().createDatabase(path);
    createTables(db, currentSchema());
    insertSettingsRow(db, kCurrentVersion);
    // No upgrade runs on this file, so the rows it would write into KM_faktorer and VaccNr are
    // added here. The factors are kept as text because they go straight into the SQL, with a point
    // as decimal sign.
    for (const auto& [km, faktor] : {std::pair{180, "1.5"}, {270, "2"}, {360, "2.5"}, {475, "3"}, {570, "3.5"}})
        db.execute("Insert Into KM_faktorer (KM, Faktor) values (" + QString::number(km) + ", " + faktor + ")",
                   dao::dbFailOnError);
    // Sixty rows, numbered 0 to 59.
    for (int nr = 0; nr < 60; ++nr)
        db.execute("Insert Into VaccNr (Nr) values (" + QString::number(nr) + ")", dao::dbFailOnError);
    db.close();
}

// Returns the errors of the build; an empty list means the template now lies at `path`. On errors
// the ".new" file is deleted and a template already at `path` is left as it was.
QStringList writeTemplate(const QString& path)
{
    const QString aside = path + ".new";
    removeIfPresent(aside);
    BuildHost host;
    createBaseDatabase(aside);
    {
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(aside, dao::OpenOptions{true, false, {}});
        const UpgradeResult result = runUpgrade(db, host);
        db.close();
        // Catches an upgrade that stopped early without a word: ending at 116 gives "version 116
        // after the upgrade". When errors were reported, they already explain the shortfall.
        if (result.storedVersion != kCurrentVersion && host.errors.isEmpty())
            host.errors << "version " + QString::number(result.storedVersion) + " after the upgrade";
    }
    if (!host.errors.isEmpty()) {
        QFile::remove(aside);
        return host.errors;
    }
    moveIntoPlace(aside, path);
    return {};
}

// Returns false, changing nothing, when a data file already exists, so a club's own data is not
// replaced by an empty database. Failures are thrown.
bool writeEmptyDataDatabase(const QString& templatePath, const QString& dataPath)
{
    if (QFile::exists(files::resolve({}, dataPath)))
        return false;
    const QString aside = dataPath + ".new";
    removeIfPresent(aside);
    if (!QFile::copy(templatePath, aside))
        throw dao::DaoError::of(dao::jet::CannotOpenFile, {templatePath});
    // QFile::copy carries the permissions over, so a copy of a write-protected template could not
    // take the rows below without this.
    QFile::setPermissions(aside, QFile::permissions(aside) | QFileDevice::WriteOwner);
    {
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(aside, dao::OpenOptions{true, false, {}});
        for (const FixedRow& row : settingsRows()) {
            QStringList names, values;
            for (const auto& [name, value] : row.values) {
                names << "[" + name + "]";
                values << value;
            }
            // The values are already Jet literals and go in unquoted: ID with 1 and Navn with 'X'
            // become ([ID], [Navn]) Values (1, 'X'). The names are bracketed, so a reserved word
            // or a space in one does no harm.
            db.execute("Insert Into " + row.table + " (" + names.join(", ") + ") Values (" + values.join(", ") + ")",
                       dao::dbFailOnError);
        }
        db.close();
    }
    moveIntoPlace(aside, dataPath);
    return true;
}

Catalogue readCatalogue(dao::Database& db)
{
    Catalogue c;
    for (const QString& tableName : db.tableDefNames()) {
        dao::TableDef t = db.tableDef(tableName);
        TableSpec spec{t.name(), {}, {}};
        for (int k = 0; k < t.fieldCount(); ++k) {
            dao::Field f = t.field(k);
            FieldSpec fs;
            fs.name = f.name();
            // An engine type that no catalogue type maps to is read as Memo.
            fs.type = catalogueType(f.type()).value_or(FieldType::Memo);
            // Other types get 0, the default in FieldSpec, whatever size the engine reports for
            // them.
            fs.size = fs.type == FieldType::Text ? f.size() : 0;
            fs.defaultValue = f.defaultValue();
            fs.required = f.required();
            fs.allowZeroLength = f.allowZeroLength();
            fs.autoIncrement = f.isAutoIncrement();
            fs.validationRule = f.validationRule();
            fs.validationText = f.validationText();
            spec.fields << fs;
        }
        for (const QString& indexName : t.indexNames()) {
            dao::Index i = t.index(indexName);
            spec.indexes << IndexSpec{i.name(), i.fields(), i.primary(), i.unique(), i.required()};
        }
        c.tables << spec;
    }
    for (const QString& queryName : db.queryDefNames())
        c.queries << QuerySpec{queryName, db.queryDef(queryName).sql()};
    return c;
}

// Returns one line for each difference, and an empty list when the two agree. Tables are paired by
// name, as are the fields and indexes within them.
QStringList compareCatalogues(const Catalogue& expected, const Catalogue& actual)
{
    QStringList out;
    for (const TableSpec& e : expected.tables) {
        const TableSpec* a = actual.table(e.name);
        if (!a) {
            out << "table " + e.name + " is missing";
            // A missing table is reported once; its fields and indexes are not listed as well.
            continue;
        }
        compareItems(
            e.name + ".", e.fields, a->fields, findByName<FieldSpec>,
            [](const FieldSpec& x, const FieldSpec& y) { return describe(x) == describe(y); },
            [](const FieldSpec& f) { return describe(f); }, out);
        compareItems(
            e.name + " index ", e.indexes, a->indexes, findByName<IndexSpec>,
            [](const IndexSpec& x, const IndexSpec& y) {
                // A primary key holds no Null whether or not Required was set when it was made.
                return sameFields(x.fields, y.fields) && x.primary == y.primary && x.unique == y.unique &&
                       (x.required || x.primary) == (y.required || y.primary);
            },
            [](const IndexSpec& i) { return describe(i); }, out);
    }
    for (const TableSpec& a : actual.tables)
        if (!expected.table(a.name))
            out << "table " + a.name + " is not expected";
    // Query texts must match exactly, case and spacing included. A message shows only the first 60
    // characters of each, so two queries that differ further on look alike in it.
    compareItems(
        "query ", expected.queries, actual.queries, findByName<QuerySpec>,
        [](const QuerySpec& x, const QuerySpec& y) { return x.sql == y.sql; },
        [](const QuerySpec& q) { return "'" + q.sql.left(60) + "...'"; }, out);
    return out;
}

} // namespace pv::schema
