// The program's application under exceptions that event handlers let out. Its own main(): the
// application of a process can be made only once.
#include "platform/dao/file_state.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/forms/application.h"
#include "platform/forms/events.h"
#include "platform/system/program.h"
#include "tests/support/club_database.h"
#include "tests/support/disk_faults.h"
#include "tests/support/failures_at_the_end.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/test_platform.h"

#include <QTemporaryDir>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace pv::test {
namespace {

// The button has no parent, so the caller owns it and each one is a window of its own. The handler
// keeps a copy of fail but only a reference to clicks, so the counter must outlive the button.
QPushButton* failingButton(std::function<void()> fail, int& clicks)
{
    auto* button = new QPushButton(QStringLiteral("Gem"));
    QObject::connect(button, &QPushButton::clicked, [fail, &clicks] {
        // Counted before fail() runs, because the exception leaves the handler at that point. A
        // click that throws is therefore still counted.
        ++clicks;
        fail();
    });
    button->show();
    return button;
}

TEST(Application, AnErrorOutOfAHandlerIsShownAndTheProgramGoesOn)
{
    // One case for each form a failure can take: a database error shown as number and text, a
    // standard exception shown by its what(), and a thrown int, which carries no text and gets a
    // fixed one.
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* shown;
    } cases[] = {
        {"database error", [] { throw dao::DaoError::of(dao::jet::RecordDeleted); }, "3167: Posten er slettet."},
        {"other exception", [] { throw std::runtime_error("Disken er fuld."); }, "Disken er fuld."},
        {"not an exception class", [] { throw 42; }, "Ukendt fejl."},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // Made anew for each case, so the counts of 1 and then 2 messages belong to this case
        // alone.
        ScriptedInteraction ui;
        int clicks = 0;
        std::unique_ptr<QPushButton> button(failingButton(t.fail, clicks));
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text, QString::fromUtf8(t.shown));
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        // The button still takes clicks, and each failure is told again.
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 2);
        EXPECT_EQ(ui.calls().size(), 2);
    }
}

// A write its bound control cancelled has told why where the person typed: the handler stops
// without a second message.
TEST(Application, AWriteABoundControlCancelledStopsTheHandlerWithoutAMessage)
{
    ScriptedInteraction ui;
    int clicks = 0;
    std::unique_ptr<QPushButton> button(failingButton(
        [] {
            // The same exception type as the database error that is shown in the test above, so
            // the error number has to make the difference. The text is filled in to prove that it
            // stays unshown.
            throw dao::DaoError(forms::kCancelledByBoundControl,
                                QStringLiteral("Handlingen blev annulleret af et tilknyttet objekt."));
        },
        clicks));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.calls().empty());
}

TEST(Application, AHandlerFailingOnEveryEventGivesOneMessageAtATime)
{
    ScriptedInteraction ui;
    int clicks = 0;
    std::unique_ptr<QPushButton> button(failingButton([] { throw std::runtime_error("Fejl i tegningen."); }, clicks));
    ui.setNextAnswer(Answer::Ok);
    // No events are processed between the clicks, unlike in the first test, where each failure had
    // its own message. Here three failures come before processEvents() and must end in a single
    // message, so one answer is enough.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(button.get(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl i tegningen.")});
}

// A read that meets the damage of a club file opened read-only for it is no fault of the handler:
// the person is told in the file's own words, naming the table that cannot be read, once in each
// window, and the window takes clicks on.
TEST(Application, ADamagedReadIsToldOncePerWindowWithTheFilesReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    ASSERT_TRUE(QFile::copy(emptyClubDatabaseFile(), path));
    // QFile::copy carries the permissions over with the content, so a write-protected original
    // would give a copy that the next steps could not change.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    addParticipants(path, 400);
    damageTablePage(path, QStringLiteral("Deltagere"));
    const QString reason = QStringLiteral("Klubbens database er beskadiget, og intet gemmes i den.");
    // The reason is kept by path, not in the Database object. It is set before the file is opened
    // and cleared at the end of the test.
    dao::setReadOnlyReason(path, reason);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path, false, true, {});
    // Reads a value from every row until one throws, so the damaged page is met wherever it lies
    // in the table. The lambda holds db by reference; db is declared before the buttons and closed
    // only after the last click.
    const auto readEntries = [&db] {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Deltagere"), dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            rs.value(0);
    };
    ScriptedInteraction ui;
    int clicks = 0;
    std::unique_ptr<QPushButton> first(failingButton(readEntries, clicks));
    std::unique_ptr<QPushButton> second(failingButton(readEntries, clicks));
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    // The first window fails twice and the second once: three clicks, two messages. The repeat in
    // the first window stays silent, while the second window still gets its own message, hence the
    // two answers queued above.
    for (QPushButton* button : {first.get(), first.get(), second.get()}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(clicks, 3);
    ASSERT_EQ(ui.calls().size(), 2) << "once in each window: " << ui.texts().join(" | ").toStdString();
    for (const auto& call : ui.calls()) {
        EXPECT_TRUE(call.text.startsWith(QStringLiteral("Databaseformatet i '"))) << call.text.toStdString();
        EXPECT_TRUE(call.text.endsWith(QString::fromUtf8("genkendes ikke.\r\n\r\nTabellen Deltagere kan ikke læses, og vinduets "
                                                         "lister over dens rækker forbliver tomme.\r\n\r\n")
                                       + reason))
            << call.text.toStdString();
        EXPECT_EQ(call.title, "Fejl");
    }
    db.close();
    dao::setReadOnlyReason(path, {});
}

TEST(Application, TheProgramsEndLeavesTheEventLoopWithItsStatus)
{
    // The zero timer fires only once exec() is running, so the exception is thrown from inside the
    // event loop. It must end the loop and come back as the return value 7.
    QTimer::singleShot(0, [] { throw ProgramExit{7}; });
    EXPECT_EQ(QApplication::exec(), 7);
}

} // namespace
} // namespace pv::test

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the choice has
    // to come first. Which platform it really got can only be checked afterwards. Both failures
    // return 2, apart from the 0 or 1 of RUN_ALL_TESTS().
    if (!pv::test::chooseTestPlatform(true))
        return 2;
    // Lives on the stack of main() until the tests have run, since widgets and
    // QApplication::exec() need it.
    pv::forms::Application app(argc, argv);
    if (!pv::test::runsOnItsPlatform(true))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    pv::test::tellFailuresAtTheEnd();
    return RUN_ALL_TESTS();
}
