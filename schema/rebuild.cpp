/*
 * Builds a new club database from a copy of the template, fills it from data.mdb and swaps it in.
 * The template's schema version is taken out first, the tables are copied in one transaction, and
 * the version is written back before the commit; the password is then set and both files are
 * closed for the swap. Values that do not fit are gathered in one CopyReport handed down through
 * the copy, while a row or table that cannot be copied throws TableCopyError and ends the run. The
 * returned outcome carries the error text or the report, from which the closing message is made.
 */
#include "schema/rebuild.h"

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace pv::schema {

namespace {

// What a checkpoint throws passes up through the work as an error of that step would, which is how
// a step can be made to fail.
void reach(const Checkpoint& checkpoint, const QString& stage)
{
    if (checkpoint)
        checkpoint(stage);
}

// A table whose rows could not be copied: its error is shown as it stands.
struct TableCopyError {
    QString text;
};

// The count goes on after the list is full, so the closing message can say how many more there
// were.
struct CopyReport {
    QStringList lines;
    int count = 0;

    void add(const QString& line)
    {
        ++count;
        if (lines.size() < RebuildOutcome::kMaxListed)
            lines << line;
    }
};

QString valueText(const Variant& v)
{
    try {
        return CStr(v);
    } catch (const RuntimeError&) {
        // A value without a text form is listed as empty beside the error that kept its row out.
        return {};
    }
}

long rowCount(dao::Database& db, const QString& table)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Count(*) FROM [%1]").arg(table), dao::RecordsetType::Snapshot);
    return long(rs.value(0).numberValue());
}

// Copies every row of `name` from `source` into the emptied table of the same name of `target`,
// in the source table's own order, each field into the target field of the same name. A value
// that the target field refuses, and the values of a field the target lacks, are listed and left
// out; a row that the target refuses as a whole stops the copy.
void KopierTabel(dao::Database& source, dao::Database& target, const QString& name, CopyReport& report)
{
    // A listed table that the club file lacks is no error: nothing is reported, and the template's
    // rows in it stay.
    if (!source.hasTableDef(name))
        return;
    try {
        dao::Recordset from = source.openRecordset(name, dao::RecordsetType::Table);
        if (!target.hasTableDef(name))
            throw dao::DaoError::of(dao::jet::ItemNotFound, {name});
        // Rows that came with the template would otherwise stand beside the club's or clash with
        // their keys.
        target.execute(QStringLiteral("DELETE FROM [%1]").arg(name), dao::dbFailOnError);
        dao::Recordset to = target.openRecordset(name, dao::RecordsetType::Table);

        const int n = from.fieldCount();
        std::vector<int> targetField(size_t(n), -1);
        std::vector<int> lostValues(size_t(n), 0);
        // A negative index marks a field that the new table does not have.
        for (int i = 0; i < n; ++i)
            targetField[size_t(i)] = to.fieldIndex(from.fieldName(i));

        long row = 0;
        for (; !from.eof(); from.moveNext()) {
            ++row;
            to.addNew();
            for (int i = 0; i < n; ++i) {
                const Variant v = from.value(i);
                if (targetField[size_t(i)] < 0) {
                    // A Null in a missing field loses nothing, so only filled values are counted.
                    if (!v.isNull())
                        ++lostValues[size_t(i)];
                    continue;
                }
                // Only this value is left out; the rest of the row is still copied.
                try {
                    to.setValue(targetField[size_t(i)], v);
                } catch (const RuntimeError& e) {
                    report.add(QString::fromUtf8("%1, række %2, feltet %3: værdien '%4' blev ikke overført (%5)")
                                   .arg(name).arg(row).arg(from.fieldName(i), valueText(v), e.text()));
                }
            }
            try {
                to.update();
            } catch (const RuntimeError& e) {
                // TableCopyError is not a RuntimeError, so the handler at the end of this function
                // does not catch it and the table and row stay in the text.
                throw TableCopyError{e.text() + QString::fromUtf8("\r\n\r\nTabel: %1, række %2").arg(name).arg(row)};
            }
        }
        // A missing field gives one line with its total, not a line per row: 3000 filled rows add
        // 1 to the report's count.
        for (int i = 0; i < n; ++i)
            if (lostValues[size_t(i)] > 0)
                report.add(QString::fromUtf8("%1, feltet %2 findes ikke i den nye database: %3 værdier er ikke overført")
                               .arg(name, from.fieldName(i))
                               .arg(lostValues[size_t(i)]));
    } catch (const RuntimeError& e) {
        throw TableCopyError{e.text()};
    }
}

// The tables to copy: the fixed list, then the club's other tables.
QStringList tablesToCopy(dao::Database& source, dao::Database& target, CopyReport& report)
{
    QStringList tables = rebuildCopyList();
    for (const QString& name : source.tableDefNames()) {
        // System tables belong to the database engine, and names already in the fixed list would
        // be copied twice.
        if (name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) || tables.contains(name, Qt::CaseInsensitive))
            continue;
        if (target.hasTableDef(name)) {
            // A table unknown to the template is mentioned only when it holds rows, since an empty
            // one loses nothing.
            tables << name;
        } else if (const long rows = rowCount(source, name); rows > 0) {
            report.add(QString::fromUtf8("Tabellen %1 findes ikke i den nye database: %2 rækker er ikke overført")
                           .arg(name)
                           .arg(rows));
        }
    }
    return tables;
}

// The template's schema version: the first settings row's, which is deleted.
int takeTemplateVersion(dao::Database& target)
{
    dao::Recordset rs = target.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Table);
    if (rs.eof())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    const int version = int(rs.value(QStringLiteral("Version")).numberValue());
    rs.remove();
    rs.close();
    return version;
}

// The copied settings row brings the club file's old version, but the structure is the template's.
// With a club file at 70 and a template at 74 the row arrives as 70 and is set to 74. An empty
// Generelt ends the run with an error.
void setVersion(dao::Database& target, int version)
{
    dao::Recordset rs = target.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Table);
    if (rs.eof())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    rs.edit();
    rs.setValue(QStringLiteral("Version"), Variant::longValue(version));
    rs.update();
    rs.close();
}

void closeQuietly(dao::Database& db)
{
    try {
        if (db.isOpen())
            db.close(); // an open transaction is rolled back with it
    } catch (const RuntimeError&) {
        // Closing after the work: what went wrong is already in the outcome.
    }
}

} // namespace

const QStringList& rebuildCopyList()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char* name :
             {"Udskrifter", "Generelt", "BrugereMedlProg", "Markering", "SlagpræmieInit", "KontantpræmieInit",
              "Indskud", "Nattid", "Stationer", "Kapflyvninger", "Mesterskaber", "Slag", "Ure", "Uroplysninger",
              "Afstandsliste", "Duebestand", "Fodringsserier", "Deltagere", "Mesterskabsdeltagere", "MesterskaberSlag",
              "MesterskaberDuer", "Mesterskabsresultat", "EsDue", "Kontantpræmier", "Slagpræmier", "Slagspil",
              "Slag_slagspil", "DMKapflyvningerSlag", "Statistik", "Fodserier", "OL_Kategorier", "OL_Delkategorier",
              "OL_Resultat", "OL_Resultat_Flyvninger", "Temp_KapAnm", "Temp_slagpræmier",
              // Club data as well: the federation's distance factors and the fee marks.
              "KM_faktorer", "Forfald"})
            l << QString::fromUtf8(name);
        return l;
    }();
    return list;
}

RebuildOutcome GenopbygDatabase(const QString& programFolder, const QString& dbPassword, const Checkpoint& checkpoint)
{
    RebuildOutcome outcome;
    const QDir folder(programFolder);
    const QString dataPath = files::resolve(folder.path(), QStringLiteral("data.mdb"));
    const QString templatePath = files::resolve(folder.path(), kTemplateFile);
    const QString workPath = files::resolve(folder.path(), kRebuildWorkFile);
    dao::Workspace& ws = dao::Workspace::defaultWorkspace();
    dao::Database source;
    dao::Database target;
    CopyReport report;
    try {
        // Both files are checked before anything in the folder is changed.
        if (!QFile::exists(dataPath))
            throw dao::DaoError::of(dao::jet::CannotOpenFile, {dataPath});
        if (!QFile::exists(templatePath))
            throw dao::DaoError::of(dao::jet::CannotOpenFile, {templatePath});
        removeStaleWorkingFiles(folder.path());
        files::copyFile(templatePath, workPath);
        // A copy of a read-only template may be read-only too, and the working file has to be
        // written.
        QFile::setPermissions(workPath, QFile::permissions(workPath) | QFileDevice::WriteOwner);
        reach(checkpoint, QStringLiteral("template copied"));

        target = ws.openDatabase(workPath, dao::OpenOptions{true, false, {}});
        source = ws.openDatabase(dataPath, dao::OpenOptions{false, true, passwordConnect(dbPassword)});
        // One transaction spans all tables and the version, so a copy that stops midway commits
        // none of them.
        dao::Transaction tx(target);
        // This has to come before the copy, which empties Generelt and fills it with the club's
        // row.
        outcome.templateVersion = takeTemplateVersion(target);
        for (const QString& table : tablesToCopy(source, target, report)) {
            KopierTabel(source, target, table, report);
            reach(checkpoint, QStringLiteral("copied ") + table);
        }
        setVersion(target, outcome.templateVersion);
        tx.commit();
        source.close();

        // The working file has had no password so far; it gets the session's, with which the
        // swapped file is opened again.
        if (!dbPassword.isEmpty())
            target.newPassword(QString(), dbPassword);
        target.close();
        reach(checkpoint, QStringLiteral("written"));

        // Both databases are closed by now, because the swap moves their files.
        outcome.replacement = replaceClubDatabase(workPath, dataPath, dbPassword, checkpoint);
        outcome.status = RebuildOutcome::Status::Done;
    } catch (const TableCopyError& e) {
        outcome.status = RebuildOutcome::Status::TableCopyFailed;
        outcome.errorText = e.text;
    } catch (const RuntimeError& e) {
        outcome.errorText = e.text();
    } catch (const std::exception& e) {
        outcome.errorText = QString::fromLocal8Bit(e.what());
    }
    // After a failure the files may still be open, and the working file has to be closed before it
    // is removed. After a complete run both calls do nothing.
    closeQuietly(source);
    closeQuietly(target);
    if (outcome.status != RebuildOutcome::Status::Done)
        QFile::remove(workPath);
    // The report is handed over after a failure as well, with what was noted up to that point.
    outcome.notCarriedOver = report.lines;
    outcome.notCarriedOverCount = report.count;
    return outcome;
}

QString rebuildDoneText(const RebuildOutcome& outcome, const QString& keptOldFile)
{
    if (outcome.notCarriedOverCount == 0)
        return kRebuildDone;
    QString text = kRebuildDone + QString::fromUtf8("\r\n\r\nDette kunne ikke overføres til den nye database:\r\n");
    text += outcome.notCarriedOver.join(QStringLiteral("\r\n"));
    // With 25 values noted and 20 of them listed, the line reads "... og 5 mere".
    if (outcome.notCarriedOverCount > outcome.notCarriedOver.size())
        text += QString::fromUtf8("\r\n... og %1 mere").arg(outcome.notCarriedOverCount - outcome.notCarriedOver.size());
    if (!keptOldFile.isEmpty())
        text += QString::fromUtf8("\r\n\r\nDen gamle database gemmes som %1.").arg(QFileInfo(keptOldFile).fileName());
    return text;
}

} // namespace pv::schema
