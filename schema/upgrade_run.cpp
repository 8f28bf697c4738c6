/*
 * Carries out the statements of the schema upgrade steps so that one failing statement need not
 * end the run. Definitions are looked up in the catalogue of the current schema, turned into
 * database objects and appended, and nearly every database call goes through one wrapper that
 * sorts errors into expected and unexpected ones. Expected errors, such as a field that already
 * exists, let a step run again on a half-upgraded file. Unexpected ones mark the run as failed and
 * ask the user whether to go on. The settings table is opened first, its version read next, and
 * the version written back as steps finish.
 */
#include "schema/upgrade_run.h"

#include "platform/dao/dao_error.h"
#include "platform/value/errors.h"

#include <algorithm>
#include <cmath>

namespace pv::schema {

dao::FieldType daoFieldType(FieldType t)
{
    switch (t) {
    case FieldType::Boolean: return dao::FieldType::Boolean;
    case FieldType::Byte: return dao::FieldType::Byte;
    case FieldType::Integer: return dao::FieldType::Integer;
    case FieldType::Long: return dao::FieldType::Long;
    case FieldType::Double: return dao::FieldType::Double;
    case FieldType::DateTime: return dao::FieldType::Date;
    case FieldType::Text: return dao::FieldType::Text;
    case FieldType::Memo: return dao::FieldType::Memo;
    }
    return dao::FieldType::Text;
}

namespace {

// The table must be in the current schema. The result refers into that schema and is not a copy.
const TableSpec& catalogueTableSpec(const QString& table)
{
    const TableSpec* t = currentSchema().table(table);
    Q_ASSERT_X(t, "catalogue", qPrintable(table));
    return *t;
}

} // namespace

dao::Field makeField(const dao::TableDef& table, const FieldSpec& spec)
{
    // Only text fields pass their size on; for other types the size in the spec is ignored and 0
    // is given.
    dao::Field f = table.createField(spec.name, daoFieldType(spec.type), spec.type == FieldType::Text ? spec.size : 0);
    // The flag is added to the attributes that createField already set, which a plain assignment
    // would drop.
    if (spec.autoIncrement)
        f.setAttributes(f.attributes() | dao::dbAutoIncrField);
    if (!spec.defaultValue.isEmpty())
        f.setDefaultValue(spec.defaultValue);
    if (spec.required)
        f.setRequired(true);
    if (spec.allowZeroLength)
        f.setAllowZeroLength(true);
    if (!spec.validationRule.isEmpty())
        f.setValidationRule(spec.validationRule);
    if (!spec.validationText.isEmpty())
        f.setValidationText(spec.validationText);
    return f;
}

dao::Index makeIndex(const dao::TableDef& table, const IndexSpec& spec)
{
    dao::Index i = table.createIndex(spec.name);
    // The order of the names is the order of the index's columns.
    for (const QString& field : spec.fields)
        i.addField(field);
    i.setPrimary(spec.primary);
    i.setRequired(spec.required);
    i.setUnique(spec.unique);
    return i;
}

FieldSpec catalogueField(const QString& table, const QString& field)
{
    const FieldSpec* f = catalogueTableSpec(table).field(field);
    Q_ASSERT_X(f, "catalogue", qPrintable(table + "." + field));
    return *f;
}

QList<FieldSpec> catalogueFields(const QString& table, const QStringList& fields)
{
    QList<FieldSpec> out;
    for (const QString& f : fields)
        out << catalogueField(table, f);
    return out;
}

IndexSpec catalogueIndex(const QString& table, const QString& index)
{
    const IndexSpec* i = catalogueTableSpec(table).index(index);
    Q_ASSERT_X(i, "catalogue", qPrintable(table + "." + index));
    return *i;
}

// Builds a table from the chosen fields, in the order given. With `withIndexes` it takes all the
// table's indexes, whatever `fields` holds, so `fields` must then cover the columns they use.
TableSpec catalogueTable(const QString& table, const QStringList& fields, bool withIndexes)
{
    TableSpec t{catalogueTableSpec(table).name, catalogueFields(table, fields), {}};
    if (withIndexes)
        t.indexes = catalogueTableSpec(table).indexes;
    return t;
}

UpgradeRun::UpgradeRun(dao::Database& db, UpgradeHost& host) : db_(db), host_(host) {}

// Runs one statement and returns whether it went through. An expected error also gives false, so
// callers that need the result must test it. Only RuntimeError is caught here; UpgradeCancelled,
// thrown by handle, passes on to end the whole upgrade.
bool UpgradeRun::attempt(const std::function<void()>& statement, std::initializer_list<int> expected)
{
    try {
        statement();
        return true;
    } catch (const RuntimeError& e) {
        handle(e.number(), e.text(), expected);
        return false;
    }
}

void UpgradeRun::handle(int number, const QString& text, std::initializer_list<int> expected)
{
    // Set for expected errors too, whereas failed_ is set below only for unexpected ones. A
    // missing table in fetchTable thus raises this flag without marking the run as failed.
    errorFlag_ = true;
    if (std::find(expected.begin(), expected.end(), number) != expected.end())
        return;
    // Set before the silenced_ test, so an error the user no longer wants to see still counts as a
    // failure.
    failed_ = true;
    if (silenced_)
        return;
    const QString question = kUpgradeQuestion + "\r\n\r\n" + "Fejlkode: " + QString::number(number) + ": " + text;
    // Yes goes on and asks again at the next unexpected error, No goes on without further
    // questions, and Cancel leaves through the exception.
    switch (host_.askAboutError(question)) {
    case UpgradeAnswer::Yes:
        break;
    case UpgradeAnswer::No:
        silenced_ = true;
        break;
    case UpgradeAnswer::Cancel:
        cancelled_ = true;
        throw UpgradeCancelled{};
    }
}

// Gives nothing both when the table is missing, which is expected, and when fetching it fails
// otherwise, which has then been reported.
std::optional<dao::TableDef> UpgradeRun::fetchTable(const QString& name)
{
    std::optional<dao::TableDef> table;
    attempt([&] { table = db_.tableDef(name); }, {dao::jet::ItemNotFound});
    return table;
}

std::optional<dao::Field> UpgradeRun::fetchField(dao::TableDef& table, const QString& name)
{
    std::optional<dao::Field> field;
    attempt([&] { field = table.field(name); }, {dao::jet::ItemNotFound});
    return field;
}

void UpgradeRun::addField(dao::TableDef& table, const FieldSpec& spec)
{
    dao::Field field;
    // Building the field has no expected errors; only appending it may meet a field of that name,
    // which is then left unchanged.
    if (!attempt([&] { field = makeField(table, spec); }))
        return;
    attempt([&] { table.appendField(field); }, {dao::jet::FieldDefinedTwice});
}

void UpgradeRun::addFields(dao::TableDef& table, const QList<FieldSpec>& fields)
{
    for (const FieldSpec& f : fields)
        addField(table, f);
}

// False means only that the table could not be fetched; a field that could not be added still
// gives true.
bool UpgradeRun::addFieldsTo(const QString& table, const QList<FieldSpec>& fields)
{
    beginBlock();
    auto t = fetchTable(table);
    if (!t)
        return false;
    addFields(*t, fields);
    return true;
}

void UpgradeRun::deleteField(dao::TableDef& table, const QString& name)
{
    attempt([&] { table.deleteField(name); }, {dao::jet::ItemNotFound});
}

void UpgradeRun::deleteIndex(dao::TableDef& table, const QString& name)
{
    attempt([&] { table.deleteIndex(name); }, {dao::jet::ItemNotFound});
}

void UpgradeRun::deleteTable(const QString& name)
{
    attempt([&] { db_.deleteTableDef(name); }, {dao::jet::ItemNotFound});
}

void UpgradeRun::createIndex(dao::TableDef& table, const IndexSpec& spec)
{
    dao::Index index;
    if (!attempt([&] { index = makeIndex(table, spec); }))
        return;
    // A table that already has this index or a primary key keeps what it has.
    attempt([&] { table.appendIndex(index); }, {dao::jet::IndexExists, dao::jet::PrimaryKeyExists});
}

bool UpgradeRun::createIndexOn(const QString& table, const IndexSpec& index)
{
    beginBlock();
    auto t = fetchTable(table);
    if (!t)
        return false;
    createIndex(*t, index);
    return true;
}

void UpgradeRun::createTable(const TableSpec& spec)
{
    beginBlock();
    dao::TableDef table;
    // The definition is built in one attempt, so an error in any field or index means the table is
    // not appended at all.
    const bool made = attempt([&] {
        table = db_.createTableDef(spec.name);
        for (const FieldSpec& f : spec.fields)
            table.appendField(makeField(table, f));
        for (const IndexSpec& i : spec.indexes)
            table.appendIndex(makeIndex(table, i));
    });
    if (made)
        attempt([&] { db_.appendTableDef(table); }, {dao::jet::TableExists});
}

void UpgradeRun::createQuery(const QString& name, const QString& sql)
{
    beginBlock();
    dao::QueryDef query;
    // An existing query fails this attempt and keeps its SQL; setQuerySql is the one that replaces
    // it.
    if (attempt([&] { query = db_.createQueryDef(name); }, {dao::jet::ObjectExists}))
        attempt([&] { query.setSql(sql); });
}

void UpgradeRun::setQuerySql(const QString& name, const QString& sql)
{
    beginBlock();
    dao::QueryDef query;
    if (attempt([&] { query = db_.queryDef(name); }, {dao::jet::ItemNotFound}))
        attempt([&] { query.setSql(sql); });
}

void UpgradeRun::setValidation(const QString& table, const QString& field, const QString& rule, const QString& text)
{
    beginBlock();
    auto t = fetchTable(table);
    if (!t)
        return;
    auto f = fetchField(*t, field);
    if (!f)
        return;
    attempt([&] { f->setValidationRule(rule); });
    // An empty text leaves the field's present validation text alone.
    if (!text.isEmpty())
        attempt([&] { f->setValidationText(text); });
}

bool UpgradeRun::run(const QString& sql, bool failOnError)
{
    return attempt([&] { db_.execute(sql, failOnError ? dao::dbFailOnError : 0); });
}

// Ends the current step on purpose. The message is shown even after the user answered No to
// further errors, and the exception makes runUpgradeSteps commit what the step did and skip the
// steps after it.
void UpgradeRun::stop(const QString& message)
{
    errorFlag_ = true;
    failed_ = true;
    host_.showError(message);
    throw UpgradeStopped{};
}

bool UpgradeRun::openSettings()
{
    // Caught here and not through attempt, because without the settings nothing can run and there
    // is no point in asking whether to go on.
    try {
        settings_ = db_.openRecordset("Generelt", dao::RecordsetType::Dynaset);
        return true;
    } catch (const RuntimeError& e) {
        host_.showError(e.text());
        return false;
    }
}

void UpgradeRun::eachRow(dao::Recordset& rs, const std::function<void()>& body, bool progressEachRow)
{
    bool more = true;
    attempt([&] { more = !rs.eof(); });
    while (more) {
        // An error in the body costs only the rest of that row's work; the loop goes on to the
        // next row.
        attempt(body);
        if (progressEachRow)
            progress();
        // A failed move ends the loop, since the same row would otherwise be handled again without
        // end.
        more = attempt([&] { rs.moveNext(); }) && !rs.eof();
    }
}

std::optional<int> UpgradeRun::readVersion()
{
    try {
        settings_.moveFirst();
        const Variant v = settings_.value("Version");
        settings_.close();
        // An empty version counts as 0, whereas nullopt below makes the caller create the field.
        if (v.isNull() || v.isEmpty())
            return 0;
        return static_cast<int>(std::lround(v.numberValue()));
    } catch (const RuntimeError&) {
        // A version that cannot be read takes the missing-version path.
        attempt([&] { settings_.close(); });
        return std::nullopt;
    }
}

void UpgradeRun::createVersionField()
{
    beginBlock();
    // The field may exist after all when the version was unreadable for another reason; addField
    // accepts that, and the 0 is written either way.
    if (auto t = fetchTable("Generelt"))
        addField(*t, plainField("Version", FieldType::Long));
    writeVersion(0);
}

void UpgradeRun::writeVersion(int version)
{
    attempt([&] {
        // Opens its own recordset, because readVersion has closed settings_.
        dao::Recordset rs = db_.openRecordset("Generelt", dao::RecordsetType::Dynaset);
        if (rs.eof()) {
            // The start-up reads the settings row with ID 1.
            rs.addNew();
            if (rs.fieldIndex("ID") >= 0)
                rs.setValue("ID", Variant::longValue(1));
        } else {
            rs.moveFirst();
            rs.edit();
        }
        rs.setValue("Version", Variant::longValue(version));
        // The new value is stored only by update, which needs the addNew or edit above.
        rs.update();
        rs.close();
    });
}

QString sql(const char* query) { return querySql(QString::fromUtf8(query)); }

void createQueries(UpgradeRun& r, std::initializer_list<const char*> names)
{
    // Each name serves both as the query's name and as the key to its SQL.
    for (const char* name : names) {
        r.createQuery(QString::fromUtf8(name), sql(name));
        r.progress();
    }
}

void setQueries(UpgradeRun& r, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        r.setQuerySql(QString::fromUtf8(name), sql(name));
        r.progress();
    }
}

// The list is built on the first call and then shared. Its order matters: the steps run as listed
// and each records its number plus one, so step 24 leaves version 25 and an earlier step placed
// after it would set the version back.
const QList<UpgradeStep>& upgradeSteps()
{
    static const QList<UpgradeStep> steps = [] {
        QList<UpgradeStep> all = stepsUpTo24();
        all << stepsFrom25();
        return all;
    }();
    return steps;
}

} // namespace pv::schema
