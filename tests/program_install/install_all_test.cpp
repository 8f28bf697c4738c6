/*
 * Checks that the installed program answers to its menu and its window kinds: the commands are
 * registered, the windows open, and the menu entries and list buttons reach the right window or
 * record. The tests work through the fixture's `installed` object, its database session and its
 * scripted `ui`, which supplies answers and records what was asked. Windows opened through a menu
 * entry or button are then looked up in the shell's registry, so the lookup is tested along with
 * the opening. The main window is made before any list or record window is opened.
 */
#include "core/session.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/dao/database.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "tests/program_install/program_fixture.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace pv {
namespace {

// Compares both ways: each listed command must be registered and have a menu entry, and each named
// entry in the menu bar must be enabled.
TEST_F(ProgramInstall, EveryMainWindowEntryHasItsCommand)
{
    // This runs before the main window exists, so the commands must be registered without its
    // help.
    for (const QString& command : commands::menuCommands)
        EXPECT_TRUE(installed.hasCommand(command)) << command.toStdString();

    Appl appl(session());
    int entries = 0;
    for (QAction* entry : appl.menuBar()->findChildren<QAction*>()) {
        // Separators, unnamed actions and the headings of submenus carry no command of their own,
        // so they are not counted.
        if (entry->isSeparator() || entry->objectName().isEmpty() || entry->menu())
            continue;
        ++entries;
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString() << " has no command";
    }
    for (const QString& command : commands::menuCommands)
        EXPECT_NE(appl.menuEntry(command), nullptr) << command.toStdString() << " is no entry";
    // The menu bar must hold more named entries than the command list, so a search that found few
    // or no actions cannot pass unnoticed.
    EXPECT_GT(entries, commands::menuCommands.size());
}

TEST_F(ProgramInstall, EveryWindowKindOpens)
{
    // Each window opens as the program holds it, a child of the main window.
    Appl appl(session());
    appl.show();
    for (const QString& kind : kinds::listWindows) {
        SCOPED_TRACE(kind.toStdString());
        shell::ListWindow* list = installed.showList(kind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->kind(), kind);
        EXPECT_EQ(shell::findListWindow(kind), list);
    }

    const QList<std::pair<QString, shell::RecordKey>> records = addOneRecordOfEachKind();
    // Equal counts, together with the membership check in the loop, mean that each record kind is
    // opened, provided no kind comes twice.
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
        // The window must be a direct child of the main window. A failed cast gives null, which is
        // not among the children, so that fails here too.
        EXPECT_TRUE(appl.children().contains(dynamic_cast<QWidget*>(window)));
    }
    // Opening the windows must ask and tell the user nothing; if it does, the texts are printed
    // with the failure.
    EXPECT_TRUE(ui->calls().isEmpty()) << ui->texts().join(u'\n').toStdString();
}

// What a user reaches from the "Vis" menu and from the record lists' buttons: each entry shows
// the list it names, and each button does its command on the list's record.
TEST_F(ProgramInstall, EachVisEntryAndListButtonOpensWhatItNames)
{
    dao::Database& db = session().Db;
    // Each table gets two rows because the loop below deletes one and then needs another left to
    // open.
    db.execute(QStringLiteral("Insert Into Slag (Kodenr, Navn, Temp) Values (7, 'Hansen', True)"), dao::dbFailOnError);
    db.execute(QStringLiteral("Insert Into Slag (Kodenr, Navn, Temp) Values (8, 'Jensen', True)"), dao::dbFailOnError);
    db.execute(QStringLiteral("Insert Into Kapflyvninger (Uge, Farvekode) Values (12, '91 - A')"), dao::dbFailOnError);
    db.execute(QStringLiteral("Insert Into Kapflyvninger (Uge, Farvekode) Values (12, '91 - B')"), dao::dbFailOnError);
    db.execute(QStringLiteral("Insert Into Mesterskaber (Kode, Tittel) Values ('A', 'Klubmesterskab')"),
               dao::dbFailOnError);
    db.execute(QStringLiteral("Insert Into Mesterskaber (Kode, Tittel) Values ('B', 'Årgangsmesterskab')"),
               dao::dbFailOnError);
    Appl appl(session());
    appl.show();

    const struct {
        const char* entry;
        QString list;
    } entries[] = {{"Slag", kinds::SlagList},         {"Kapflyvninger", kinds::KapflyvningerList},
                   {"Mesterskaber", kinds::MesterskaberList}, {"mnuStationer", kinds::Stationer},
                   {"Indskud", kinds::Indskud}};
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        ASSERT_NE(appl.menuEntry(QString::fromLatin1(e.entry)), nullptr);
        appl.menuEntry(QString::fromLatin1(e.entry))->trigger();
        shell::ListWindow* list = shell::findListWindow(e.list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->kind(), e.list);
    }
    // The ring list is looked up by its form name, not as a list window, so it stands outside the
    // table above.
    appl.menuEntry(commands::mnuRinge)->trigger();
    EXPECT_NE(forms::findForm(QStringLiteral("RingList")), nullptr);

    const struct {
        QString list;
        QString record;
        const char* table;
    } lists[] = {{kinds::SlagList, kinds::SlagDialog, "Slag"},
                 {kinds::KapflyvningerList, kinds::KapflyvningerDialog, "Kapflyvninger"},
                 {kinds::MesterskaberList, kinds::MesterskaberDialog, "Mesterskaber"}};
    // Opens a new snapshot at each call, so a count taken after a click sees the table as it is
    // then.
    const auto count = [&db](const char* table) {
        return db.openRecordset(QStringLiteral("Select Count(*) From ") + QString::fromLatin1(table),
                                dao::RecordsetType::Snapshot)
            .value(0)
            .numberValue();
    };
    const auto click = [](QWidget* window, const char* button) {
        auto* b = test::child<QPushButton>(window, button);
        // A failed assertion here leaves only the lambda: the click is skipped, but the test goes
        // on with its next check.
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list.toStdString());
        shell::ListWindow* list = shell::findListWindow(l.list);
        ASSERT_NE(list, nullptr);
        auto* window = dynamic_cast<QWidget*>(list);
        ASSERT_NE(window, nullptr);
        list->bringToFront();
        const double before = count(l.table);

        // "Slet" asks first and deletes the record the list stands on.
        const std::optional<shell::RecordKey> deleted = list->currentKey();
        ASSERT_TRUE(deleted);
        // The answer is set before the click, because the question is asked and answered while the
        // click is being handled.
        ui->setNextAnswer(Answer::Yes);
        click(window, "cmdDelete");
        EXPECT_EQ(ui->last().title, QString::fromUtf8("Bekræft sletning"));
        // Exactly one row must go: with two rows in the table, 2 becomes 1.
        EXPECT_EQ(count(l.table), before - 1);

        // "Rediger" opens the record it stands on.
        const std::optional<shell::RecordKey> shown = list->currentKey();
        ASSERT_TRUE(shown);
        EXPECT_NE(shown, deleted);
        click(window, "cmdEdit");
        EXPECT_TRUE(shell::isRecordWindowOpen(l.record, *shown));

        // "Ny" opens a new record's window: the race first asks for its week and colour code.
        const int open = shell::openRecordWindows().size();
        bool asked = false;
        if (l.list == kinds::KapflyvningerList) {
            // The timer is set before the click because the modal dialog holds the click until it
            // closes; the timer fires inside the dialog's own event loop.
            QTimer::singleShot(0, [&asked] {
                QWidget* modal = QApplication::activeModalWidget();
                asked = modal && modal->objectName() == QLatin1String("NyKapfl");
                // Whatever modal window is up gets closed, even one with another name, so the test
                // fails on `asked` and does not hang.
                if (modal)
                    modal->close();
            });
        }
        click(window, "cmdNew");
        // The race's dialog was closed without being filled in, so only its appearance is checked.
        // The other lists must open exactly one more window, such as 1 becoming 2.
        if (l.list == kinds::KapflyvningerList)
            EXPECT_TRUE(asked);
        else
            EXPECT_EQ(shell::openRecordWindows().size(), open + 1);
    }
}

} // namespace
} // namespace pv
