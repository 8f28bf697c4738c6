#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_focus.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/waits.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace pv::forms {
namespace {

// A record window headed by a row of tabs, its boxes in the order the chain walks them: the week,
// the date, the time. With more tabs than its width holds, the row has its scroll arrows.
class RecordWindow : public QWidget {
public:
    RecordWindow(const char* choosesItself, int moreTabs)
        : choosesItself_(QString::fromLatin1(choosesItself))
    {
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget;
        auto* boxes = new QVBoxLayout(page);
        for (const char* name : {"Uge", "Dato", "Tid"}) {
            auto* box = new QLineEdit(page);
            box->setObjectName(QString::fromLatin1(name));
            boxes->addWidget(box);
        }
        tabs->addTab(page, QStringLiteral("Generelle Informationer"));
        tabs->addTab(new QWidget, QStringLiteral("Diverse"));
        for (int i = 1; i <= moreTabs; ++i)
            tabs->addTab(new QWidget, QStringLiteral("Hjemkomster og placeringer %1").arg(i));
        (new QVBoxLayout(this))->addWidget(tabs);
    }

    QLineEdit* box(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!choosesItself_.isEmpty())
            box(choosesItself_.toLatin1().constData())->setFocus();
    }

private:
    QString choosesItself_;
};

struct Opening {
    const char* what;
    bool inMainWindow;
    const char* named;         // the control the window names first ("" none)
    const char* choosesItself; // a control it focuses itself as it is shown ("" none)
    const char* takesKeyboard;
    int moreTabs; // tabs beyond the two, more than the main window's width holds
};

void PrintTo(const Opening& o, std::ostream* out)
{
    *out << o.what;
}

class FirstFocus : public testing::TestWithParam<Opening> {};

// Whenever the activation arrives (on a desktop after the show), a person types into the
// window's first control: the one it named, else the first of its chain, never the row of tabs or
// the frame; a control the window chose itself keeps the keyboard.
TEST_P(FirstFocus, AWindowOpensWithTheKeyboardInItsFirstControl)
{
    const Opening& o = GetParam();
    MdiFrame frame;
    frame.resize(800, 600);
    auto* window = new RecordWindow(o.choosesItself, o.moreTabs);
    if (*o.named)
        setFirstControl(window, window->box(o.named));
    if (o.inMainWindow) {
        frame.show();
        showChildWindow(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
    }
    ASSERT_TRUE(test::waitForEvent(
        [window] { return QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); }));
    QApplication::processEvents();
    if (o.moreTabs > 0) {
        const auto arrows = window->findChild<QTabBar*>()->findChildren<QToolButton*>();
        ASSERT_TRUE(std::any_of(arrows.begin(), arrows.end(), [](QToolButton* b) { return b->isVisible(); }))
            << "the row of tabs fits: no arrows to pass over";
    }
    EXPECT_EQ(test::focusedName(), QString::fromLatin1(o.takesKeyboard)) << o.what;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FirstFocus,
    testing::Values(Opening{"a child naming its date", true, "Dato", "", "Dato", 0},
                    Opening{"a child naming nothing: its first box, not the tabs", true, "", "", "Uge", 0},
                    Opening{"a narrow child naming nothing: its first box, not the tabs' arrows", true, "", "", "Uge", 20},
                    Opening{"a window on its own naming its date", false, "Dato", "", "Dato", 0},
                    Opening{"a child choosing its time itself", true, "Dato", "Tid", "Tid", 0},
                    Opening{"a window on its own choosing its time itself", false, "Dato", "Tid", "Tid", 0}));

// A message box that comes up over a box and goes takes the keyboard only for a while: neither
// the box's focus-out nor its focus-in, as the window system delivers them, is a move of the
// keyboard, so no leave check or grid takes them for the person leaving the box.
TEST(KeyboardMoves, AMessageBoxComingAndGoingIsNoMove)
{
    MdiFrame frame;
    frame.resize(800, 600);
    frame.show();
    auto* window = new RecordWindow("", 0);
    showChildWindow(window);
    QLineEdit* box = window->box("Dato");
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus() && box->window()->isActiveWindow(); }, test::kEventWaitMs));

    struct Reasons : QObject {
        QList<Qt::FocusReason> out, in;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut)
                out << static_cast<QFocusEvent*>(e)->reason();
            else if (e->type() == QEvent::FocusIn)
                in << static_cast<QFocusEvent*>(e)->reason();
            return false;
        }
    } reasons;
    box->installEventFilter(&reasons);
    {
        QWidget message(&frame, Qt::Dialog);
        message.setWindowModality(Qt::ApplicationModal);
        auto* ok = new QLineEdit(&message);
        message.show();
        message.activateWindow();
        ok->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&message] { return message.isActiveWindow(); }, test::kEventWaitMs));
        // Closed before the window manager has taken note of it, it may leave the keyboard with no
        // window (a loaded machine): a person sees the message first.
        ASSERT_TRUE(QTest::qWaitFor([&message] { return test::windowManagerNamesActive(&message); }, test::kEventWaitMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus() && box->window()->isActiveWindow(); }, test::kEventWaitMs));
    box->removeEventFilter(&reasons);

    ASSERT_FALSE(reasons.out.isEmpty());
    ASSERT_FALSE(reasons.in.isEmpty());
    for (const Qt::FocusReason r : reasons.out + reasons.in)
        EXPECT_FALSE(keyboardMoves(r)) << "reason " << int(r);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace pv::forms
