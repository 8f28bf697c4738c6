#include "platform/forms/focus_selection.h"
#include "platform/forms/mdi_frame.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// A window with a box on a first tab page and, on the second, a loft box, a plain box and a grid.
struct TwoPages {
    TwoPages()
    {
        installFocusSelection();
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        auto* first = new QWidget;
        (new QVBoxLayout(first))->addWidget(start);
        auto* second = new QWidget;
        auto* l = new QVBoxLayout(second);
        loft->setEditable(true);
        loft->addItems({"001 - Søren Østergaard", "002 - Hanne og Per Lund"});
        box->setText("0001");
        grid->setRowCount(1);
        grid->setColumnCount(1);
        grid->setItem(0, 0, new QTableWidgetItem("10:25:10"));
        l->addWidget(loft);
        l->addWidget(box);
        l->addWidget(grid);
        tabs->addTab(first, "Generelt");
        tabs->addTab(second, "Anmeldelse");
        window.show();
        window.activateWindow();
        EXPECT_TRUE(test::waitForWindowActive(&window));
        start->setFocus();
    }
    QWidget window;
    QTabWidget* tabs = new QTabWidget;
    QLineEdit* start = new QLineEdit;
    QComboBox* loft = new QComboBox;
    QLineEdit* box = new QLineEdit;
    QTableWidget* grid = new QTableWidget;
};

// The page that opens gives its first box the focus: typing replaces what it shows.
TEST(FocusSelection, ABoxGivenTheFocusByItsWindowTakesTypingInPlaceOfItsText)
{
    TwoPages w;
    w.tabs->setCurrentIndex(1);
    ASSERT_EQ(QApplication::focusWidget(), w.loft);
    QTest::keyClicks(w.loft, "001");
    EXPECT_EQ(w.loft->currentText(), QString("001 - Søren Østergaard")); // completed from its list

    w.box->setFocus();
    QTest::keyClicks(w.box, "0002");
    EXPECT_EQ(w.box->text(), QString("0002"));
}

// A click places the cursor where it lands, and a box read-only or in a grid is left alone.
TEST(FocusSelection, AClickAndTheGridsOwnEditorsKeepTheirCursor)
{
    TwoPages w;
    w.tabs->setCurrentIndex(1);
    QTest::mouseClick(w.box, Qt::LeftButton, {}, QPoint(w.box->width() - 4, w.box->height() / 2));
    QTest::keyClicks(w.box, "9");
    EXPECT_EQ(w.box->text(), QString("00019"));

    w.box->setReadOnly(true);
    w.start->setFocus();
    w.box->setFocus();
    EXPECT_FALSE(w.box->hasSelectedText());

    auto* editor = new QLineEdit(w.grid->viewport());
    editor->setText("10:25");
    editor->setCursorPosition(5);
    editor->setFocus();
    EXPECT_FALSE(editor->hasSelectedText());
}

// A click on a part of a child window that takes no focus (its caption, as its title) hands the
// keyboard to the window's frame, which gives it straight back: the box is as the person left it,
// its cursor where it was or its text selected, so typing goes where it would have gone.
TEST(FocusSelection, AClickOnTheWindowsFrameLeavesTheBoxAsItWas)
{
    installFocusSelection();
    MdiFrame main;
    auto* child = new QWidget;
    auto* box = new QLineEdit("0001");
    auto* caption = new QLabel("Antal");
    auto* layout = new QVBoxLayout(child);
    layout->addWidget(caption);
    layout->addWidget(box);
    main.addChild(child)->show();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&main));
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);

    box->setCursorPosition(2);
    QTest::mouseClick(caption, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_EQ(box->cursorPosition(), 2);

    box->setSelection(4, -3);
    QTest::mouseClick(caption, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QString("001"));
    EXPECT_EQ(box->cursorPosition(), 1);
}

// A window opening hands its first box the focus: the week typed replaces "Total". When the
// window gets the activation back later, the cursor the person left stays as it was.
TEST(FocusSelection, AWindowOpeningSelectsItsFirstBoxAndComingBackKeepsTheCursor)
{
    installFocusSelection();
    QWidget dialog;
    auto* week = new QComboBox;
    week->setEditable(true);
    week->addItems({"Total", "20"});
    auto* folder = new QLineEdit("A:\\");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(week);
    layout->addWidget(folder);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), week);
    QTest::keyClicks(week, "20");
    EXPECT_EQ(week->currentText(), QString("20"));

    week->lineEdit()->setCursorPosition(1);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&other));
    dialog.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), week);
    EXPECT_FALSE(week->lineEdit()->hasSelectedText());
    EXPECT_EQ(week->lineEdit()->cursorPosition(), 1);
}

// A box the window gives the focus while another window has the activation (a refused box taking it
// back while its message box is up): on a desktop it hears of it only as the activation comes
// back, and then has its text selected, so what the person types replaces the wrong text.
TEST(FocusSelection, ABoxFocusedWhileItsWindowIsInactiveIsSelectedAsTheActivationReturns)
{
    installFocusSelection();
    QWidget window;
    auto* refused = new QLineEdit("x1");
    auto* luk = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(refused);
    layout->addWidget(luk);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&window));
    QTest::mouseClick(luk, Qt::LeftButton); // the person goes on; the message box comes up
    QWidget message;
    message.show();
    message.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&message));
    refused->setFocus(Qt::OtherFocusReason);
    message.hide();
    window.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), refused);
    EXPECT_EQ(refused->selectedText(), QString("x1"));
}

} // namespace
} // namespace pv::forms
