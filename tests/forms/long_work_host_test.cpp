#include "platform/forms/long_work_host.h"
#include "tests/forms/platform_demo_dialog.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pv::forms::testing {
namespace {

class LongWorkHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.txtFirst->setFocus();
        ASSERT_TRUE(test::waitForWindowActive(&dialog));
    }

    // Work of up to `steps` steps that stops when asked; returns the step at which it stopped.
    static int stepsUntilCancel(LongWork& work, int steps, const std::function<void(int)>& during)
    {
        for (int step = 1; step <= steps; ++step) {
            work.setStatus(QString("Trin %1").arg(step));
            during(step);
            work.yield();
            if (work.cancelRequested())
                return step;
        }
        return 0;
    }

    PlatformDemoDialog dialog;
    LongWorkHost host{&dialog, dialog.lblProcessing, dialog.cmdCancel};
};

TEST_F(LongWorkHostTest, CancelButtonEscOrCloseBoxIsSeenWithinOneStep)
{
    const struct {
        const char* name;
        std::function<void(PlatformDemoDialog&)> press;
    } ways[] = {
        {"cancel button", [](PlatformDemoDialog& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); }},
        {"Esc", [](PlatformDemoDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](PlatformDemoDialog& d) { EXPECT_FALSE(d.close()); }},
    };
    for (const auto& way : ways) {
        int stoppedAt = -1;
        ASSERT_TRUE(host.run([&](LongWork& work) {
            stoppedAt = stepsUntilCancel(work, 10, [&](int step) {
                if (step == 3)
                    QTimer::singleShot(0, &dialog, [&] { way.press(dialog); });
            });
        }));
        EXPECT_EQ(stoppedAt, 3) << way.name;
        EXPECT_TRUE(dialog.isVisible()) << way.name << ": the press stops the work, not the dialog";
        EXPECT_EQ(dialog.lblProcessing->text(), "Trin 3") << way.name;
    }
    // Once the work is over, Cancel is the dialog's own again.
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(LongWorkHostTest, ASecondStartIsRefusedAndTheWindowStaysOpenWhileWorkRuns)
{
    bool secondStarted = false;
    bool secondAccepted = true;
    bool closed = true;
    ASSERT_TRUE(host.run([&](LongWork& work) {
        // A click on OK during a yield would start the work again: it is swallowed, and a start
        // from elsewhere is refused.
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
            secondAccepted = host.run([&](LongWork&) { secondStarted = true; });
            closed = dialog.close();
        });
        work.yield();
        EXPECT_TRUE(host.isRunning());
    }));
    EXPECT_FALSE(secondAccepted);
    EXPECT_FALSE(secondStarted);
    EXPECT_FALSE(closed);
    EXPECT_EQ(dialog.okClicks, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(host.isRunning());

    // After the run the window behaves as before, also when the work failed.
    EXPECT_THROW(host.run([](LongWork&) { throw std::runtime_error("stopped"); }), std::runtime_error);
    EXPECT_FALSE(host.isRunning());
    QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
    EXPECT_EQ(dialog.okClicks, 1);
    EXPECT_TRUE(dialog.close());
}

} // namespace
} // namespace pv::forms::testing
