#include "platform/forms/activation_hand_back.h"
#include "platform/forms/mdi_frame.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/event_wait.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// The window the program leaves active once the window system has had its say: `expected` as soon
// as it has the activation, else whatever has it when the wait is over.
QWidget* settledActiveWindow(QWidget* expected)
{
    (void)test::waitForEvent([expected] { return QApplication::activeWindow() == expected; });
    return QApplication::activeWindow();
}

// What a window manager does with a window that comes up: gives it the activation.
bool activated(QWidget* window)
{
    window->activateWindow();
    return test::waitForEvent([window] { return QApplication::activeWindow() == window; });
}

// A dialog over the main window, closed by "OK" (after a message box closed by `boxKey`) or by
// Esc (no box), each key from the X server as a person's comes (one made inside the program leaves
// the window manager a stale time of the person's last action, and it may then activate nothing): the window under each closing modal window is the one left active, so
// the keyboard works on without a click. A dialog made without a parent gives it to the main
// window.
TEST(ActivationHandBack, AClosingDialogGivesTheActivationBackToTheWindowUnderIt)
{
    installActivationHandBack();
    struct Case {
        const char* name;
        const char* boxKey; // an X key name; none: the dialog is cancelled by Esc, no box
        bool parented = true;
    };
    for (const Case& c : {Case{"box closed by Enter", "Return"}, Case{"box closed by Esc", "Escape"},
                          Case{"cancelled, no box", nullptr},
                          Case{"no parent, box closed by Enter", "Return", false}}) {
        SCOPED_TRACE(c.name);
        MdiFrame main;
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
                if (!test::pressOnDesktop(QString::fromLatin1(c.boxKey))) {
                    ADD_FAILURE() << "no key through the X server";
                    box.reject();
                }
            });
            box.exec();
            activeAfterBox = settledActiveWindow(&dialog);
            dialog.accept();
        });
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(activated(&dialog));
            if (c.boxKey) {
                ok->click();
            } else if (!test::pressOnDesktop(QStringLiteral("Escape"))) {
                ADD_FAILURE() << "no key through the X server";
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
