#include "platform/dao/file_state.h"
#include "platform/forms/data_control.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/window_focus.h"
#include "tests/forms/platform_demo_dialog.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::forms::testing {
namespace {

// A number box: empty or digits, else "Ugyldig talværdi.".
std::optional<Message> numberCheck(const QLineEdit* box, int* runs)
{
    ++*runs;
    bool numeric = false;
    box->text().toInt(&numeric);
    if (box->text().isEmpty() || numeric)
        return std::nullopt;
    return Message{QString::fromUtf8("Ugyldig talværdi."), "Fejl", Buttons::OkOnly, Icon::Exclamation};
}

class LeaveCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLeaveCheck(dialog.txtFirst, [this] { return numberCheck(dialog.txtFirst, &firstRuns); }, {dialog.cmdCancel});
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.txtFirst->setFocus();
        ASSERT_TRUE(test::waitForWindowActive(&dialog));
    }


    test::ScriptedInteraction ui;
    PlatformDemoDialog dialog;
    int firstRuns = 0;
};

TEST_F(LeaveCheckTest, ARefusedLeaveKeepsTheFocusAndShowsItsMessageOnce)
{
    QTest::keyClicks(dialog.txtFirst, "12x");
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"click on OK", [this] { QTest::mouseClick(dialog.cmdOK, Qt::LeftButton); }},
        {"click into a box", [this] { QTest::mouseClick(dialog.txtSecond, Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        ui.setNextAnswer(Answer::Ok);
        way.leave();
        EXPECT_EQ(test::focusedName(), "txtFirst") << way.how;
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")}) << way.how;
        EXPECT_EQ(ui.last().title, "Fejl");
        ui.clear();
    }
    EXPECT_EQ(dialog.okClicks, 0) << "the click that was refused does not press OK";

    // Once the box is right the focus moves on, and the next click acts.
    dialog.txtFirst->setText("12");
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(test::focusedName(), "cmdOK");
    EXPECT_EQ(dialog.okClicks, 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// A person lets go of the refused click while its message box is up, so its release never comes
// back: the next click on the same control acts all the same (a frame's close box stayed deaf).
TEST_F(LeaveCheckTest, AClickWhoseReleaseWentToTheMessageBoxLeavesTheNextClickWhole)
{
    QTest::keyClicks(dialog.txtFirst, "x");
    ui.setNextAnswer(Answer::Ok);
    QTest::mousePress(dialog.cmdOK, Qt::LeftButton);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
    EXPECT_EQ(dialog.okClicks, 0);

    dialog.txtFirst->setText("12");
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(dialog.okClicks, 1);
}

TEST_F(LeaveCheckTest, CancelClosesWithoutTheCheck)
{
    QTest::keyClicks(dialog.txtFirst, "x");
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(firstRuns, 0);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(LeaveCheckTest, EnterAsTabIsCheckedLikeTab)
{
    EnterAsTab(&dialog);
    QTest::keyClicks(dialog.txtFirst, "x");
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(dialog.txtFirst, Qt::Key_Return);
    EXPECT_EQ(test::focusedName(), "txtFirst");
    EXPECT_EQ(ui.calls().size(), 1);
}

// The message box of the real service is a window of its own that takes the focus while it is up.
class FocusTakingInteraction : public Interaction {
public:
    Answer message(const Message& message) override
    {
        texts << message.text;
        QDialog box;
        auto* edit = new QLineEdit(&box);
        box.show();
        QApplication::setActiveWindow(&box);
        edit->setFocus();
        QCoreApplication::processEvents();
        box.close();
        return Answer::Ok;
    }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }

    QStringList texts;
};

TEST_F(LeaveCheckTest, NeverLoopsBetweenTwoRefusingBoxes)
{
    int secondRuns = 0;
    SetLeaveCheck(dialog.txtSecond, [&] { return numberCheck(dialog.txtSecond, &secondRuns); });
    dialog.txtSecond->setText("y");
    QTest::keyClicks(dialog.txtFirst, "x");

    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(dialog.txtFirst, Qt::Key_Tab); // to txtSecond, which refuses to be left as well
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(test::focusedName(), "txtFirst");
}

TEST_F(LeaveCheckTest, NeverLoopsOnItsOwnMessageBox)
{
    FocusTakingInteraction focusTaking;
    Interaction* scripted = setInteraction(&focusTaking);
    QTest::keyClicks(dialog.txtFirst, "x");

    QTest::keyClick(dialog.txtFirst, Qt::Key_Tab);
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    setInteraction(scripted);

    EXPECT_EQ(focusTaking.texts.size(), 1);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(test::focusedName(), "txtFirst");
}

// Two child windows of a main window's frame, a checked box in the first.
class LeaveCheckInChildWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto [box, name] : {std::pair{&checked, "checked"}, {&next, "next"}, {&other, "other"}}) {
            *box = new QLineEdit;
            (*box)->setObjectName(name);
        }
        auto* first = new QWidget;
        auto* layout = new QVBoxLayout(first);
        layout->addWidget(checked);
        layout->addWidget(next);
        luk = new QPushButton("&Luk", first);
        luk->setObjectName("luk");
        layout->addWidget(luk);
        QObject::connect(luk, &QPushButton::clicked, first, [this] { firstFrame->close(); });
        SetWayOut(luk);
        stored = new DataControl(first, "stored");
        storesThrough(checked, stored);
        SetLeaveCheck(checked, [this] { return numberCheck(checked, &runs); });
        firstFrame = area->addSubWindow(first);
        area->addSubWindow(other);
        main.resize(800, 600);
        main.show();
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(test::waitForWindowActive(&main));
        area->tileSubWindows();
        area->setActiveSubWindow(firstFrame);
        checked->setFocus();
        QTest::keyClicks(checked, "x");
    }

    test::ScriptedInteraction ui;
    MdiFrame main;
    QMdiArea* area = main.mdiArea();
    QMdiSubWindow* firstFrame = nullptr;
    QLineEdit* checked = nullptr;
    QLineEdit* next = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* luk = nullptr;
    DataControl* stored = nullptr; // what the checked box is written through
    int runs = 0;
};

// Every way a refused box is held gives it back for correction the same way: the keyboard in it,
// its whole text selected, so the next key replaces the refused text. A close by the keys never
// took the focus from the box, so it hears no focus-in that would select it.
TEST_F(LeaveCheckInChildWindows, EveryRefusalHoldsTheBoxWithItsTextSelected)
{
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"click into a box", [this] { QTest::mouseClick(next, Qt::LeftButton); }},
        {"click on Luk", [this] { QTest::mouseClick(luk, Qt::LeftButton); }},
        {"close by the keys", [this] { firstFrame->close(); }},
    };
    for (const auto& way : ways) {
        checked->setText("12x");
        checked->setCursorPosition(3);
        checked->deselect();
        ui.setNextAnswer(Answer::Ok);
        way.leave();
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")}) << way.how;
        EXPECT_TRUE(firstFrame->isVisible()) << way.how;
        EXPECT_EQ(test::focusedName(), "checked") << way.how;
        EXPECT_EQ(checked->selectedText(), "12x") << way.how;
        ui.clear();
    }
}

// A file open read-only with the reason its writes are refused, as start opens a damaged or
// write-protected club file; or open to be written.
struct File {
    QTemporaryDir dir;
    QString path = dir.filePath("data.mdb");
    dao::Database db;
    explicit File(bool readOnly)
    {
        dao::Workspace::defaultWorkspace().createDatabase(path).close();
        if (readOnly)
            dao::setReadOnlyReason(path, "Kan ikke skrives.");
        db = dao::Workspace::defaultWorkspace().openDatabase(path, dao::OpenOptions{false, readOnly, {}});
    }
    ~File()
    {
        db.close();
        dao::setReadOnlyReason(path, {});
    }
};
struct FileThatCannotBeStored : File {
    FileThatCannotBeStored() : File(true) {}
};

// Where nothing can be stored a refusal guards nothing stored: it still holds the focus within its
// window, but a move to another window is told and let go, and the window closes unchecked.
TEST_F(LeaveCheckInChildWindows, WhereNothingCanBeStoredARefusalHoldsOnlyWithinItsWindow)
{
    const FileThatCannotBeStored file;
    stored->setDatabase(file.db);
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(test::focusedName(), "checked");
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
    ui.clear();

    // Told once the click has done its work: it landed, and no message box took its release; and
    // not beneath a question the other window asks at once, only after its answer.
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(test::focusedName(), "other");
    EXPECT_EQ(ui.texts(), QStringList());
    QDialog question(other);
    QStringList toldWhileAsking{"not asked"};
    QTimer::singleShot(0, &question, [&] {
        toldWhileAsking = ui.texts();
        question.accept();
    });
    question.exec();
    EXPECT_EQ(toldWhileAsking, QStringList());
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});

    area->setActiveSubWindow(firstFrame);
    ASSERT_EQ(test::focusedName(), "checked");
    const int before = runs;
    EXPECT_TRUE(firstFrame->close());
    EXPECT_EQ(runs, before);
}

// Where the box cannot be stored, a close runs no check, whichever way out the person takes: the
// window's "Luk" and its frame's close box as much as the keys.
TEST_F(LeaveCheckInChildWindows, WhereNothingCanBeStoredEveryWayOutClosesUnchecked)
{
    const FileThatCannotBeStored file;
    stored->setDatabase(file.db);
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"Luk", [this] { QTest::mouseClick(luk, Qt::LeftButton); }},
        // A press on the close box moves the focus to the frame before the frame closes.
        {"close box",
         [this] {
             firstFrame->setFocus(Qt::MouseFocusReason);
             firstFrame->close();
         }},
        {"the keys", [this] { firstFrame->close(); }},
    };
    for (const auto& way : ways) {
        firstFrame->widget()->show(); // a close hides the window in its frame as well
        firstFrame->show();
        area->setActiveSubWindow(firstFrame);
        checked->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return checked->hasFocus(); }, test::kEventWaitMs)) << way.how;
        way.leave();
        QApplication::processEvents(); // a refusal told late would come now
        EXPECT_FALSE(firstFrame->isVisible()) << way.how;
        EXPECT_EQ(runs, 0) << way.how;
        EXPECT_EQ(ui.texts(), QStringList()) << way.how;
    }
}

// Whether a box can be stored is asked of the file it is written through: a file open read-only
// elsewhere (a backup's source, a candidate being checked) changes nothing for it.
TEST_F(LeaveCheckInChildWindows, AnotherFileThatCannotBeStoredLeavesTheRuleOfAWritableOne)
{
    const File writable(false);
    const FileThatCannotBeStored elsewhere;
    stored->setDatabase(writable.db);

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(test::focusedName(), "checked");
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
    ui.clear();

    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(firstFrame->close());
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
}

// A box the window's code writes registers its file once, where its first edit and its leave
// checks both find it: the edit tells that nothing can be stored, and the box's refusal then holds
// only within its window, as a bound box's does.
TEST_F(LeaveCheckInChildWindows, ABoxTheCodeWritesRegistersItsFileForItsFirstEditAndItsLeave)
{
    const FileThatCannotBeStored file;
    tellAtFirstEdit(checked, file.db); // in place of the fixture's data control, which has no file
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClicks(checked, "1");
    EXPECT_EQ(ui.texts(), QStringList{file.db.writeRefusal().text()});
    ui.clear();

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(test::focusedName(), "other");
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
}

// An editable list whose text names another item chooses it as it loses the keyboard, also when a
// message takes the activation: that nothing can be stored is told once the message is answered,
// never while it is up.
TEST_F(LeaveCheckInChildWindows, AListsChoiceAsAMessageTakesTheKeyboardIsToldAfterTheMessage)
{
    const FileThatCannotBeStored file;
    auto* list = new QComboBox;
    list->setEditable(true);
    list->addItems({"81", "82"});
    firstFrame->widget()->layout()->addWidget(list);
    list->show();
    tellAtFirstEdit(list, file.db);
    checked->clear(); // the fixture's typing, which its check refuses
    list->setFocus();
    list->lineEdit()->setText("82"); // put there by the window, not typed
    ASSERT_TRUE(list->hasFocus());

    QDialog message(&main);
    message.setModal(true);
    QStringList toldWhileUp;
    QTimer::singleShot(0, &message, [&] {
        QApplication::setActiveWindow(&message); // the activation takes the keyboard from the list
        QApplication::processEvents();
        toldWhileUp = ui.texts();
        message.accept();
    });
    ui.setNextAnswer(Answer::Ok);
    message.exec();
    EXPECT_EQ(list->currentText(), "82") << "the list chose the item its text names";
    EXPECT_EQ(toldWhileUp, QStringList()) << "told beneath the message";
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{file.db.writeRefusal().text()});
}

// A check whose events close and delete its window (a close the person queued, run while the
// check lets events run): nothing of the box or its check is read afterwards, and the focus-out
// goes no further.
TEST_F(LeaveCheckInChildWindows, ACheckWhoseEventsDeleteItsWindowTouchesNothingOfIt)
{
    QPointer<QMdiSubWindow> frame = firstFrame;
    QPointer<QLineEdit> box = checked;
    SetLeaveCheck(checked, [frame]() -> std::optional<Message> {
        QMetaObject::invokeMethod(qApp, [frame] { delete frame.data(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        return Message{QString::fromUtf8("Ugyldig talværdi."), "Fejl", Buttons::OkOnly, Icon::Exclamation};
    });
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(ui.texts().isEmpty()) << "no refusal told for a window that went";
}

// A menu entry that opens another window over the child the keyboard is in: the box's refusal
// is told, and when the events of its message delete the child, nothing opens and nothing of the
// child is read.
TEST_F(LeaveCheckInChildWindows, AnotherWindowOpensNotWhenTheRefusalsMessageDeletedTheChild)
{
    QPointer<QMdiSubWindow> frame = firstFrame;
    bool opened = false;
    ui.setNextAnswer(Answer::Ok);
    ui.setShowOnScreen([frame](const test::ScriptedInteraction::Call&) { delete frame.data(); });
    openAnotherWindow(&main, [&opened] { opened = true; });
    ui.setShowOnScreen({});
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Ugyldig talværdi.")});
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace pv::forms::testing
