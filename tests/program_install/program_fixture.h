#pragma once

#include "app/program/install_all.h"
#include "core/ui/Appl.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/dao/database.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/window_testing.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pv {

// The program as main() puts it together, on the empty club database the program ships.
class ProgramInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAll(installed);
        // The install puts in the Qt interaction service; the test's script takes over from it.
        ui.emplace();
        test::writeShippedEmptyDatabase(folder.filePath(QStringLiteral("data.mdb")));
        resetSession();
        session().AppPath = folder.path() + QStringLiteral("/");
        session().Db = dao::Workspace::defaultWorkspace().openDatabase(folder.filePath(QStringLiteral("data.mdb")));
        session().AktuelUge = Variant(12);
    }
    void TearDown() override
    {
        test::unloadAllForms();
        session().Db.close();
        session().Db = dao::Database();
        resetSession();
    }

    // A loft, a race and a championship in week 12, each kind of record window's key of its
    // record; the race is the session's chosen one, as its list leaves it.
    QList<std::pair<QString, shell::RecordKey>> addOneRecordOfEachKind()
    {
        dao::Database& db = session().Db;
        db.execute(QStringLiteral("Insert Into Slag (Kodenr, Navn) Values (7, 'Hansen')"), dao::dbFailOnError);
        db.execute(QStringLiteral("Insert Into Kapflyvninger (Uge, Farvekode) Values (12, '91 - A')"), dao::dbFailOnError);
        db.execute(QStringLiteral("Insert Into Mesterskaber (Kode, Tittel) Values ('A', 'Klubmesterskab')"),
                   dao::dbFailOnError);
        const auto firstKey = [&db](const char* sql) {
            dao::Recordset rs = db.openRecordset(QString::fromLatin1(sql), dao::RecordsetType::Snapshot);
            return shell::RecordKey(rs.value(0).numberValue());
        };
        const shell::RecordKey race = firstKey("Select RecordCounter From Kapflyvninger");
        session().ValgtPost = Variant(int(race));
        session().ValgtUge = Variant(12);
        session().ValgtFarvekode = Variant(QStringLiteral("91 - A"));
        return {
            {kinds::SlagDialog, 7},
            {kinds::KapflyvningerDialog, race},
            {kinds::MesterskaberDialog, firstKey("Select RecordCounter From Mesterskaber")},
        };
    }

    // Every list window, a record window of each kind for `records`, and the print form, as a
    // person opens them in `appl`.
    void openEveryWindow(Appl& appl, const QList<std::pair<QString, shell::RecordKey>>& records)
    {
        appl.show();
        for (const QString& kind : kinds::listWindows)
            installed.showList(kind);
        for (const auto& [kind, key] : records) {
            shell::RecordRequest request;
            request.kind = kind;
            request.key = key;
            installed.openRecordWindow(request);
        }
        appl.menuEntry(commands::Udskriv)->trigger();
    }

    // Runs `visit` on the modal window `open` shows, from inside its loop, then cancels it.
    static void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& visit)
    {
        QTimer::singleShot(0, [visit] {
            if (QWidget* modal = QApplication::activeModalWidget())
                visit(modal);
            test::cancelModalWindows();
        });
        open();
        QApplication::processEvents();
    }

    shell::ScopedRegistry installed;
    test::ProgramFolder folder;
    std::optional<test::ScriptedInteraction> ui;
};

} // namespace pv
