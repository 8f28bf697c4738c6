#pragma once

#include "platform/dao/database.h"
#include "schema/club_files.h"
#include "schema/upgrade.h"
#include "schema/upgrade_run.h"
#include "tests/support/memory_folder.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <ostream>

namespace pv::schema::test {

// An upgrade host that records what the upgrade showed and answers from a script (Yes when the
// script is empty).
class ScriptedUpgradeHost : public UpgradeHost {
public:
    // Used from the front, one for each question; a test fills it before the upgrade starts.
    std::deque<UpgradeAnswer> answers;
    QStringList questions, errors, infos;
    int progressCalls = 0;
    int logons = 0;
    int calculations = 0;
    // Replaces the flight time calculation when set; otherwise the base class's version runs.
    // Calls are counted either way.
    std::function<void(const FlyvetidArgs&, Variant&, Variant&, Variant&)> calculation;

    UpgradeAnswer askAboutError(const QString& text) override
    {
        questions << text;
        if (answers.empty())
            return UpgradeAnswer::Yes;
        const UpgradeAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void showError(const QString& text) override { errors << text; }
    void showInfo(const QString& text) override { infos << text; }
    void progress() override { ++progressCalls; }
    void logon() override { ++logons; }
    void beregnFlyvetid(const FlyvetidArgs& args, Variant& tid, Variant& mpm, Variant& korr) override
    {
        ++calculations;
        if (calculation)
            calculation(args, tid, mpm, korr);
        else
            UpgradeHost::beregnFlyvetid(args, tid, mpm, korr);
    }
};

// A club database file in a temporary folder, open as db.
struct ClubFile {
    // Declared before db, so db is destroyed first and the folder is removed after it.
    QTemporaryDir dir{pv::test::memoryFolderTemplate(QStringLiteral("test_schema"))};
    QString path;
    dao::Database db;

    // The template's base at version 0.
    static std::unique_ptr<ClubFile> base()
    {
        // Held by pointer because the temporary folder can't be copied.
        auto f = std::make_unique<ClubFile>();
        f->path = f->dir.filePath("data.mdb");
        createBaseDatabase(f->path);
        f->open();
        return f;
    }
    void open() { db = dao::Workspace::defaultWorkspace().openDatabase(path); }
    void exec(const QString& sql) { db.execute(sql, dao::dbFailOnError); }
    // The text goes into the SQL as it stands, so pass a literal such as "0".
    void setVersion(const QString& version) { exec("Update Generelt Set Version = " + version); }
    // Takes the first row's named field, or its first column when no name is given, which suits
    // Select Count(*). No rows gives Empty, so a missing row can be told from a Null value.
    Variant value(const QString& sql, const QString& field = QString())
    {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        if (rs.eof())
            return Variant::empty();
        return field.isEmpty() ? rs.value(0) : rs.value(field);
    }
    int storedVersion() { return static_cast<int>(value("Select Version From Generelt").numberValue()); }
};

// The steps with the given numbers only.
inline QList<UpgradeStep> onlySteps(const QList<int>& numbers)
{
    QList<UpgradeStep> out;
    for (const UpgradeStep& s : upgradeSteps())
        if (numbers.contains(s.number))
            out << s;
    return out;
}

} // namespace pv::schema::test
