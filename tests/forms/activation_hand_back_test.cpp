#include "platform/forms/activation_hand_back.h"
#include "tests/support/waits.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace pv::forms {
namespace {

// The window the program leaves active once the window system has had its say: `expected` as soon
// as it has the activation, else whatever has it when the wait is over.
QWidget* settledActiveWindow(QWidget* expected)
{
    QTest::qWaitFor([expected] { return QApplication::activeWindow() == expected; }, test::kEventWaitMs);
    return QApplication::activeWindow();
}

// What a window manager does with a window that comes up: gives it the activation.
bool activated(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, test::kEventWaitMs);
}

// A dialog over the main window, closed by "OK" (after a message box closed by `boxKey`) or by
// "Annuller" (no box): the window under each closing modal window is the one left active, so
// the keyboard works on without a click. A dialog made without a parent gives it to the main
// window.
TEST(ActivationHandBack, AClosingDialogGivesTheActivationBackToTheWindowUnderIt)
{
    installActivationHandBack();
    struct Case {
        const char* name;
        std::optional<Qt::Key> boxKey; // none: the dialog is cancelled, no box
        bool parented = true;
    };
    for (const Case& c : {Case{"box closed by Enter", Qt::Key_Return}, Case{"box closed by Esc", Qt::Key_Escape},
                          Case{"cancelled, no box", std::nullopt},
                          Case{"no parent, box closed by Enter", Qt::Key_Return, false}}) {
        SCOPED_TRACE(c.name);
        QMainWindow main;
        main.setCentralWidget(new QMdiArea);
        main.show();
        ASSERT_TRUE(activated(&main));

        QDialog dialog(c.parented ? &main : nullptr);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        QWidget* activeAfterBox = nullptr;
        QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
            QMessageBox box(&dialog);
            box.setText(QStringLiteral("Importen er færdig"));
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setEscapeButton(box.buttons().first());
            QTimer::singleShot(0, &box, [&] {
                EXPECT_TRUE(activated(&box));
                QTest::keyClick(&box, *c.boxKey);
            });
            box.exec();
            activeAfterBox = settledActiveWindow(&dialog);
            dialog.accept();
        });
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(activated(&dialog));
            if (c.boxKey) {
                ok->click();
            } else {
                dialog.reject();
            }
        });
        dialog.exec();

        if (c.boxKey) {
            EXPECT_EQ(activeAfterBox, &dialog);
        }
        EXPECT_EQ(settledActiveWindow(&main), &main);
    }
}

} // namespace
} // namespace pv::forms
