// Every way the program ends, run in a child process: the status it ends with and no crash on the
// way out (windows destroyed while the application still exists).
#include "tests/core/club_fixture.h"

#include "core/ui/Appl.h"
#include "core/ui/startup_windows.h"
#include "platform/system/program.h"
#include "schema/club_files.h"
#include "schema/upgrade.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// The program's own start-up windows, process-wide as the core's install keeps them; the logon is
// cancelled.
class CancelledLogonWindows : public WindowStartupUi {
public:
    bool showLogon(Session&) override { return false; }
};

class ProgramEnd : public StartupTest {
protected:
    ProgramEnd() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // In the child: the program's real end (no test trap), its own windows, its status as exit
    // code; what it showed on the way goes to standard error between two marks, for the parent
    // to match.
    [[noreturn]] void runProgram()
    {
        static CancelledLogonWindows windows;
        setSessionUi(&windows);
        Program::setEndHandler({});
        script.setNextAnswer(Answer::Ok);
        const int status = runMainWindow(s);
        std::fprintf(stderr, "shown:\n");
        for (const QString& text : script.texts())
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fprintf(stderr, "end of shown\n");
        std::exit(status);
    }
};

// What the child's standard error must hold between its marks: exactly these messages. (A
// sanitizer's report ends the child with a status of its own.)
std::string shownOnly(const QStringList& texts)
{
    std::string pattern = "shown:\n";
    for (const QString& text : texts) {
        for (const char c : text.toStdString()) {
            if (std::strchr(".[]{}()\\*+?^$|", c))
                pattern += '\\';
            pattern += c;
        }
        pattern += '\n';
    }
    return pattern + "end of shown\n";
}

TEST_F(ProgramEnd, FailedStartsEndWithAFailureStatusAndNoCrash)
{
    writeConfig("SE");
    // The child runs in a program folder of its own: the message names its data.mdb.
    const std::string openError = "shown:\nFejl ved \xC3\xA5" "bning af databasen\\.\r?\nFilen '[^']*/data\\.mdb' ";
    EXPECT_EXIT(runProgram(), ::testing::ExitedWithCode(kStartFailedExitCode),
                openError + "findes ikke\\.\nend of shown\n")
        << "no data.mdb";

    folder.write("data.mdb", "not a database at all");
    EXPECT_EXIT(runProgram(), ::testing::ExitedWithCode(kStartFailedExitCode),
                openError + "er beskadiget eller er ikke en klubdatabase\\.\nend of shown\n")
        << "damaged data.mdb";

    QFile::remove(dataPath());
    ClubRow row;
    row.appPassword = Variant(QStringLiteral("Hemmelig"));
    createClubDatabase(dataPath(), row);
    EXPECT_EXIT(runProgram(), ::testing::ExitedWithCode(kStartFailedExitCode), shownOnly({kProgramEnds})) << "logon cancelled";
}

TEST_F(ProgramEnd, CancelledUpgradeEndsWithItsStatusAndNoCrash)
{
    writeConfig("SE");
    // An old club file whose version record cannot be written: the upgrade asks about the error and
    // the answer is Cancel.
    schema::createBaseDatabase(dataPath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dataPath()).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER Laast BEFORE UPDATE ON Generelt BEGIN SELECT RAISE(ABORT, 'laast'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The way out taken is the upgrade's Cancel (its status equals a failed start's).
    script.setNextAnswer(Answer::Cancel);
    EXPECT_EQ(start(), schema::kUpgradeCancelledExitCode);
    ASSERT_EQ(script.calls().size(), 1);
    const QString upgradeQuestion = script.last().text;
    EXPECT_TRUE(upgradeQuestion.startsWith(schema::kUpgradeQuestion)) << upgradeQuestion.toStdString();
    closeSessionDatabase(s);
    script.clear();

    EXPECT_EXIT((script.setNextAnswer(Answer::Cancel), runProgram()),
                ::testing::ExitedWithCode(schema::kUpgradeCancelledExitCode), shownOnly({upgradeQuestion}));
}

TEST_F(ProgramEnd, AfslutEndsWithZero)
{
    writeConfig("SE");
    createClubDatabase(dataPath());
    // Chosen once the main window is shown and its event loop runs.
    static std::function<void()> chooseAfslut = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* appl = qobject_cast<Appl*>(w); appl && appl->isVisible()) {
                appl->menuEntry(QStringLiteral("Afslut"))->trigger();
                return;
            }
        QTimer::singleShot(10, chooseAfslut);
    };
    EXPECT_EXIT((QTimer::singleShot(0, chooseAfslut), runProgram()), ::testing::ExitedWithCode(0), shownOnly({}));
}

} // namespace
} // namespace pv::test
