/*
 * Checks that a window being destroyed no longer reacts to signals from its own controls or from
 * the application's focus changes. A combo window is given typed but uncommitted text, then
 * deleted through the event loop, once as a window of its own and once in an MDI area. Its slots
 * add to a counter owned by the test, which must still be zero when the window is gone.
 */
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// A window whose slots note when they run after its destructor began.
class ComboWindow : public QWidget {
public:
    ComboWindow(bool& destroying, int& lateCalls) : destroying_(destroying)
    {
        setObjectName("ComboWindow");
        combo = new QComboBox(this);
        combo->setEditable(true);
        combo->addItems({"Nord", "Syd"});
        // Adding the bool counts a call only once the flag is true; calls while the window lives,
        // such as those during typing, add 0.
        auto late = [&destroying, &lateCalls] { lateCalls += destroying; };
        connect(combo, qOverload<int>(&QComboBox::activated), this, late);
        connect(combo, &QComboBox::currentIndexChanged, this, late);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, late);
        connect(qApp, &QApplication::focusChanged, this, late);
        resize(200, 60);
    }
    // Set in the destructor body, so before the QWidget base destructor deletes the combo: signals
    // from that deletion would count as late.
    ~ComboWindow() override { destroying_ = true; }

    QComboBox* combo;

private:
    bool& destroying_;
};

void waitUntilGone(const QPointer<QWidget>& window)
{
    for (int i = 0; i < 50 && window; ++i) {
        // Deferred deletes are asked for by type because processEvents alone does not run one
        // posted outside a running event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

TEST(Teardown, NoSlotOfAWindowRunsWhileItIsDestroyedWithAChoiceTypedButNotCommitted)
{
    QMdiArea area;
    area.resize(400, 300);
    area.show();
    for (const bool mdi : {false, true}) {
        bool destroying = false;
        int lateCalls = 0;
        auto* window = new ComboWindow(destroying, lateCalls);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (mdi)
            addMdiChild(&area, window);
        else
            loadForm(window);
        window->show();
        QApplication::setActiveWindow(window->window());
        ASSERT_TRUE(test::waitForWindowActive(window->window()));
        window->combo->setFocus();
        QTest::keyClicks(window->combo->lineEdit(), "Syd");
        // The line edit of an editable combo has the combo as its focus proxy, so the combo is
        // reported as the focus widget.
        ASSERT_EQ(QApplication::focusWidget(), window->combo);
        QPointer<QWidget> gone(window);
        window->deleteLater();
        waitUntilGone(gone);
        ASSERT_TRUE(gone.isNull());
        EXPECT_EQ(lateCalls, 0) << (mdi ? "in an MDI frame" : "a window of its own");
    }
}

} // namespace
} // namespace pv::forms
