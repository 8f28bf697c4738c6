#pragma once

#include "platform/dao/database.h"
#include "schema/catalogue.h"
#include "schema/upgrade.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace pv::schema {

// One run of the upgrade: the flags, the error handler and the kinds of block the steps are
// made of. Each operation names the errors it expects (an existing object on creation, a
// missing one on a fetch or delete); those pass silently, any other error is unexpected: it
// marks the run failed and, unless silenced, asks the user.
class UpgradeRun {
public:
    UpgradeRun(dao::Database& db, UpgradeHost& host);

    dao::Database& db() { return db_; }
    UpgradeHost& host() { return host_; }

    // The error flag: set by every error, cleared by each block before its first statement.
    bool errorFlag() const { return errorFlag_; }
    void beginBlock() { errorFlag_ = false; }
    bool failed() const { return failed_; }

    // Runs one statement. Returns false when it failed (the handler has dealt with the error).
    bool attempt(const std::function<void()>& statement, std::initializer_list<int> expected = {});

    // --- blocks ----------------------------------------------------------------------------
    // Fetches a table's definition; nothing when it is missing (3265 expected).
    std::optional<dao::TableDef> fetchTable(const QString& name);
    std::optional<dao::Field> fetchField(dao::TableDef& table, const QString& name);
    // Creates a field with its rules and appends it; an existing field stays (3191 expected).
    void addField(dao::TableDef& table, const FieldSpec& field);
    void addFields(dao::TableDef& table, const QList<FieldSpec>& fields);
    // Table block: fetch the table, then add the fields. False when the table is missing.
    bool addFieldsTo(const QString& table, const QList<FieldSpec>& fields);
    void deleteField(dao::TableDef& table, const QString& name);
    void deleteIndex(dao::TableDef& table, const QString& name);
    void deleteTable(const QString& name);
    // Creates an index; an index of that name, or a second primary key, stays (3283, 3284).
    void createIndex(dao::TableDef& table, const IndexSpec& index);
    bool createIndexOn(const QString& table, const IndexSpec& index);
    // New-table block: an existing table stays exactly as it was (3010 expected).
    void createTable(const TableSpec& table);
    // New-query block: an existing query keeps its text (3012 expected).
    void createQuery(const QString& name, const QString& sql);
    // Query block: a missing query is not created (3265 expected).
    void setQuerySql(const QString& name, const QString& sql);
    // Sets a field's validation rule and text when table and field are present.
    void setValidation(const QString& table, const QString& field, const QString& rule, const QString& text);
    // Action statement through a temporary query; fail-on-error applies all rows or none.
    // True when it ran without error.
    bool run(const QString& sql, bool failOnError = false);
    // Stops the upgrade at this step after telling the user why: the run is failed, the version
    // keeps the steps done before, and the logon hand-over still follows.
    [[noreturn]] void stop(const QString& message);

    // Goes through the rows of an open recordset from where it stands: the body for each row (its
    // errors reach the handler), then the progress call when asked. A row that cannot be left
    // ends the walk rather than holding it.
    void eachRow(dao::Recordset& rs, const std::function<void()>& body, bool progressEachRow = true);

    // The progress call.
    void progress() { host_.progress(); }

    // The recordset on Generelt is open only while the version is read or written, so a step may
    // add fields to Generelt at any time (the engine keeps no recordset open across the steps).
    // Writes Version into the first row (adds the row when the table is empty).
    void writeVersion(int version);

    // Opens Generelt at the start of the run; false (after showing the error) when it cannot be
    // opened.
    bool openSettings();
    // Reads the stored version and closes the recordset; nothing when the field or the row is
    // missing.
    std::optional<int> readVersion();
    // The missing-version path: create the field, store 0.
    void createVersionField();

    bool cancelled() const { return cancelled_; }

private:
    void handle(int number, const QString& text, std::initializer_list<int> expected);

    dao::Database& db_;
    UpgradeHost& host_;
    dao::Recordset settings_;
    bool errorFlag_ = false;
    bool failed_ = false;
    bool silenced_ = false;
    bool cancelled_ = false;
};

dao::FieldType daoFieldType(FieldType type);

// A field or index definition made from its description, ready to append.
dao::Field makeField(const dao::TableDef& table, const FieldSpec& spec);
dao::Index makeIndex(const dao::TableDef& table, const IndexSpec& spec);

// Definitions the steps take from the catalogue, where a step creates a field or a table in
// the form it keeps.
FieldSpec catalogueField(const QString& table, const QString& field);
QList<FieldSpec> catalogueFields(const QString& table, const QStringList& fields);
IndexSpec catalogueIndex(const QString& table, const QString& index);
// The table with only the named fields, and its indexes (none when withIndexes is false).
TableSpec catalogueTable(const QString& table, const QStringList& fields, bool withIndexes = true);

// Thrown by the handler when the user chooses Cancel: unwinds the run at once.
struct UpgradeCancelled {};
// Thrown by stop(): ends the steps, not the run.
struct UpgradeStopped {};

// One step of the upgrade: it runs when the stored version is at most its number (step 0 only
// at version 0).
struct UpgradeStep {
    int number;
    void (*run)(UpgradeRun&);
};

// The final text of a saved query, and new-query and query blocks that give queries their final
// texts, each followed by the progress call.
QString sql(const char* query);
void createQueries(UpgradeRun& r, std::initializer_list<const char*> names);
void setQueries(UpgradeRun& r, std::initializer_list<const char*> names);

// The upgrade with a list of steps of its own (the run itself is runUpgrade's).
UpgradeResult runUpgradeSteps(dao::Database& db, UpgradeHost& host, const QList<UpgradeStep>& steps);

// The steps in ascending order of their numbers.
const QList<UpgradeStep>& upgradeSteps();
QList<UpgradeStep> stepsUpTo24();
QList<UpgradeStep> stepsFrom25();

// Brings fields whose type the program widened after the last numbered step to their current
// type, values kept; a file of any version up to the current one gets it at every upgrade run,
// and a field that has its type already is left alone.
void widenLaterTypes(UpgradeRun& r);

} // namespace pv::schema
