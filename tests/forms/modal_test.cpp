#include "platform/forms/modal.h"
#include "platform/forms/modal_wait.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/read_only_refusal.h"
#include "tests/support/scripted_interaction.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv::forms::testing {
namespace {

// A picker as the program writes them: loaded when made, OK hides it with the answer, Cancel
// unloads it.
class Picker : public QDialog {
public:
    Picker()
    {
        setObjectName("Picker");
        loadForm(this);
    }
    void reject() override
    {
        QDialog::reject();
        unloadForm(this);
    }
    QString answer = "W01200321.D00";
};

TEST(ShowModalAndRead, ReadsTheAnswerOfAHiddenDialogAndUnloadsIt)
{
    QPointer<Picker> picker = new Picker;
    QTimer::singleShot(0, picker, [&] { picker->accept(); });
    EXPECT_EQ(ShowModalAndRead(picker.data(), [](Picker& p) { return p.answer; }), "W01200321.D00");
    EXPECT_FALSE(IsFormLoaded("Picker"));
}

TEST(ShowModalAndRead, ACancelledDialogIsNotRead)
{
    for (const bool deletedAtOnce : {false, true}) {
        QPointer<Picker> picker = new Picker;
        QTimer::singleShot(0, picker, [&] {
            picker->reject();
            if (deletedAtOnce)
                delete picker;
        });
        bool read = false;
        EXPECT_FALSE(ShowModalAndRead(picker.data(), [&](Picker&) { return read = true; }).has_value());
        EXPECT_FALSE(read);
        EXPECT_FALSE(IsFormLoaded("Picker"));
    }
}

TEST(ShowModal, UnloadsADialogThatIsStillLoaded)
{
    auto* stays = new Picker;
    QTimer::singleShot(0, stays, [stays] { stays->hide(); });
    EXPECT_TRUE(ShowModal(stays));
    EXPECT_FALSE(IsFormLoaded("Picker"));

    auto* unloads = new Picker;
    QTimer::singleShot(0, unloads, [unloads] { unloads->reject(); });
    EXPECT_FALSE(ShowModal(unloads));
}

// A step a message's showing set going (a refused place taken back) waits for the message's
// answer, also through a second modal window; one inside the modal window itself does not wait,
// and one whose window went is dropped.
TEST(AfterModalWindowsAbove, AStepWaitsUntilTheMessageIsAnswered)
{
    QWidget window;
    QStringList seen;
    afterModalWindowsAbove(&window, [&] { seen << (modalWindowAbove(&window) ? "under a message" : "after"); });
    QDialog message(&window);
    QDialog second(&window);
    QTimer::singleShot(0, &message, [&] {
        afterModalWindowsAbove(&message, [&] { seen << "in the message"; });
        QTimer::singleShot(0, &second, [&] { second.accept(); });
        second.exec();
        QTimer::singleShot(0, &message, [&] {
            seen << "answered";
            message.accept();
        });
    });
    message.exec();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }, 5000));
    EXPECT_EQ(seen, (QStringList{"in the message", "answered", "after"}));

    auto* gone = new QWidget;
    bool ran = false;
    afterModalWindowsAbove(gone, [&] { ran = true; });
    delete gone;
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

// A step of the application's (a message a timer shows) waits for every message that is up, in
// any window.
TEST(AfterModalWindowsAbove, AnApplicationsStepWaitsForEveryMessage)
{
    QWidget window;
    QStringList seen;
    afterModalWindowsAbove(qApp, [&] { seen << (QApplication::activeModalWidget() ? "under a message" : "after"); });
    QDialog message(&window);
    QTimer::singleShot(0, &message, [&] {
        seen << "answered";
        message.accept();
    });
    message.exec();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen, (QStringList{"answered", "after"}));
}

// A read that met the damage of a file opened read-only for it is told after the event, and not
// beneath a message that is up over the window that read: after its answer. A dialog that read
// tells it over itself; a window that went in the meantime takes the message with it no more.
TEST(AfterModalWindowsAbove, ADamagedReadIsToldAfterTheMessageAboveItsWindow)
{
    test::ScriptedInteraction ui;
    QWidget window;
    QDialog message(&window);
    QStringList toldWhileUp{"not shown"};
    auto* gone = new QWidget; // a window of its own, deleted as it reads
    for (QWidget* reader : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&message), gone}) {
        SCOPED_TRACE(reader == &window ? "a window beneath the message" : reader == gone ? "a window that went" : "the dialog itself");
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        QTimer::singleShot(0, &message, [&] {
            tellDamagedRead(reader, dao::DaoError::damagedRead("data.mdb", "Filen er beskadiget."));
            if (reader == gone)
                delete gone;
            QTimer::singleShot(0, &message, [&] {
                toldWhileUp = ui.texts();
                message.accept();
            });
        });
        message.exec();
        EXPECT_EQ(toldWhileUp.size(), reader == &message ? 1 : 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.texts().isEmpty(); }, 5000));
        ASSERT_EQ(ui.texts().size(), 1);
        EXPECT_TRUE(ui.texts().front().contains("data.mdb"));
    }
}

} // namespace
} // namespace pv::forms::testing
