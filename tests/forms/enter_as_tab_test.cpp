/*
 * Tests the rule that makes Enter move the focus through a dialog as Tab does, with one control
 * named as an exception. Each test starts in an active window with the focus in txtFirst, sends
 * Enter, and asks by name where the focus went. The tests cover the plain walk, the controls that
 * use Enter themselves, and Enter with a modifier held.
 */
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/window_helpers.h"
#include "tests/forms/platform_demo_dialog.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::forms::testing {
namespace {

class EnterAsTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnterAsTab(&dialog, {dialog.TastLnr});
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.txtFirst->setFocus();
        // The application has no focus widget until a window is active, and enter() sends its key
        // to that widget.
        ASSERT_TRUE(test::waitForWindowActive(&dialog));
    }

    // Looks up the focus widget at every call, so repeated calls go on from wherever the last one
    // led.
    static void enter(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, modifiers);
    }

    PlatformDemoDialog dialog;
};

TEST_F(EnterAsTabTest, EnterWalksTheTabOrderOverBoxesCheckBoxesAndCombos)
{
    QStringList walk{test::focusedName()};
    // Three moves give four names, as the starting box is already in the list.
    for (int i = 0; i < 3; ++i) {
        enter();
        walk << test::focusedName();
    }
    EXPECT_EQ(walk, (QStringList{"txtFirst", "txtSecond", "chkMark", "cboKind"}));
    EXPECT_FALSE(dialog.chkMark->isChecked());
    EXPECT_TRUE(dialog.isVisible()) << "Enter must not reach the dialog's default button";

    // The keypad's Enter moves on too, and so does Enter that the program sends.
    dialog.txtFirst->setFocus();
    QTest::keyClick(dialog.txtFirst, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(test::focusedName(), "txtSecond");
    SendKeys("{Enter}", true);
    EXPECT_EQ(test::focusedName(), "chkMark");
}

TEST_F(EnterAsTabTest, EnterStaysWithTheControlsThatHaveAMeaningForIt)
{
    dialog.TastLnr->setFocus();
    enter();
    EXPECT_EQ(test::focusedName(), "TastLnr") << "a control named as an exception";

    dialog.grid->setFocus();
    dialog.grid->setCurrentIndex(dialog.model.index(0, 0));
    enter();
    EXPECT_EQ(test::focusedName(), "DBGrid1");

    dialog.txtNote->setFocus();
    // A letter on either side of Enter shows that it broke the line in the note: "a", then "b"
    // below it.
    QTest::keyClicks(dialog.txtNote, "a");
    enter();
    QTest::keyClicks(dialog.txtNote, "b");
    EXPECT_EQ(test::focusedName(), "txtNote");
    EXPECT_EQ(dialog.txtNote->toPlainText(), "a\nb");

    dialog.cmdOK->setFocus();
    enter();
    // The count covers the whole test so far, so an earlier Enter that slipped through to this
    // button would also make it more than 1.
    EXPECT_EQ(dialog.okClicks, 1) << "Enter presses the button with the focus, once";
    EXPECT_EQ(test::focusedName(), "cmdOK");

    dialog.cboKind->setFocus();
    dialog.cboKind->showPopup();
    ASSERT_TRUE(dialog.cboKind->view()->isVisible());
    // With the list dropped, Down moves to "B" and Enter is spent on picking it and closing the
    // list, so the focus does not move on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    enter();
    EXPECT_FALSE(dialog.cboKind->view()->isVisible());
    EXPECT_EQ(dialog.cboKind->currentText(), "B") << "Enter picks from the dropped list";
    EXPECT_EQ(test::focusedName(), "cboKind");
}

TEST_F(EnterAsTabTest, EnterWithShiftOrCtrlIsLeftAlone)
{
    enter(Qt::ShiftModifier);
    EXPECT_EQ(test::focusedName(), "txtFirst");
    // Starts from txtFirst as well, because the Shift case left the focus there.
    enter(Qt::ControlModifier);
    EXPECT_EQ(test::focusedName(), "txtFirst");
}

} // namespace
} // namespace pv::forms::testing
