#include "app/program/install_all.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/dao/database.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/window_testing.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace pv {
namespace {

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

    shell::ScopedRegistry installed;
    test::ProgramFolder folder;
    std::optional<test::ScriptedInteraction> ui;
};

TEST_F(ProgramInstall, EveryMainWindowEntryHasItsCommand)
{
    for (const QString& command : commands::menuCommands)
        EXPECT_TRUE(installed.hasCommand(command)) << command.toStdString();

    Appl appl(session());
    int entries = 0;
    for (QAction* entry : appl.menuBar()->findChildren<QAction*>()) {
        if (entry->isSeparator() || entry->objectName().isEmpty() || entry->menu())
            continue;
        ++entries;
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString() << " has no command";
    }
    for (const QString& command : commands::menuCommands)
        EXPECT_NE(appl.menuEntry(command), nullptr) << command.toStdString() << " is no entry";
    EXPECT_GT(entries, commands::menuCommands.size());
}

TEST_F(ProgramInstall, EveryWindowKindOpens)
{
    for (const QString& kind : kinds::listWindows) {
        SCOPED_TRACE(kind.toStdString());
        shell::ListWindow* list = installed.showList(kind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->kind(), kind);
        EXPECT_EQ(shell::findListWindow(kind), list);
    }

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
    const QList<std::pair<QString, shell::RecordKey>> records{
        {kinds::SlagDialog, 7},
        {kinds::KapflyvningerDialog, race},
        {kinds::MesterskaberDialog, firstKey("Select RecordCounter From Mesterskaber")},
    };
    ASSERT_EQ(records.size(), kinds::recordWindows.size());
    for (const auto& [kind, key] : records) {
        SCOPED_TRACE(kind.toStdString());
        ASSERT_TRUE(kinds::recordWindows.contains(kind));
        shell::RecordRequest request;
        request.kind = kind;
        request.key = key;
        shell::RecordWindow* window = installed.openRecordWindow(request);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->kind(), kind);
        EXPECT_TRUE(shell::isRecordWindowOpen(kind, key));
    }
    EXPECT_TRUE(ui->calls().isEmpty()) << ui->texts().join(u'\n').toStdString();
}

} // namespace
} // namespace pv
