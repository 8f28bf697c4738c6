#include "platform/forms/activation_watch.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "tests/program/person.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// A child window that counts the runs of its close handler.
class CountedCloses : public QWidget {
public:
    explicit CountedCloses(int& closes) : closes_(closes) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes_;
        QWidget::closeEvent(event);
    }

private:
    int& closes_;
};

// A child window that closed by its own way ("Luk") and is unloaded in the same turn of events (the
// program's end right after it): its frame is on its way out, so the unload closes nothing a second
// time. A second close would run the window's close handler inside the frame's own close, where a
// handler that lets events run (a question) lets the frame's deletion run under it.
TEST(MdiFrame, AChildThatClosedItselfIsNotClosedAgainByAnUnloadInTheSameTurn)
{
    MdiFrame frame;
    frame.resize(800, 600);
    frame.show();
    int closes = 0;
    auto* child = new CountedCloses(closes);
    child->setObjectName("KapflyvningerDialog");
    const QPointer<QMdiSubWindow> sub = frame.addChild(child);
    const QPointer<QWidget> window = child;
    child->show();
    ASSERT_TRUE(child->close());
    ASSERT_EQ(closes, 1);

    EXPECT_TRUE(unloadForm(child));
    EXPECT_EQ(closes, 1) << "the unload ran the close handler of a window that had closed already";
    EXPECT_FALSE(IsFormLoaded("KapflyvningerDialog"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull() && window.isNull()) << "the frame went with its window";
    EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty());
}

// A click on the close box of a child window whose close gives the activation to a window that asks
// a question as it comes back (a save it refuses): the question's loop runs inside the frame's own
// handling of the click, which goes on after the answer. The frame stays until that handling is
// done, and goes then.
TEST(MdiFrame, AFrameClosedByItsCloseBoxStaysUntilItsClickIsDoneThoughAQuestionComesMeanwhile)
{
    bool armed = false;
    int asked = 0;
    bool freedUnderQuestion = false;
    QPointer<QMdiSubWindow> topFrame;
    MdiFrame frame;
    frame.resize(800, 600);
    ASSERT_TRUE(test::showActive(&frame));
    // Each takes the keyboard in a box, as a window of the program does.
    auto* below = new QWidget;
    below->setObjectName("below");
    new QLineEdit(below);
    frame.addChild(below);
    new ActivationWatch(below, [&] {
        if (!armed)
            return;
        ++asked;
        test::ScriptedInteraction::Call question;
        question.text = QStringLiteral("Fejl ved konvertering af datatype.");
        test::onScreenQuestion()(question);
        freedUnderQuestion = freedUnderQuestion || topFrame.isNull();
    });
    below->show();
    ASSERT_TRUE(test::waitForActiveChild(frame, below));

    auto* top = new QWidget;
    top->setObjectName("top");
    new QLineEdit(top);
    topFrame = frame.addChild(top);
    top->show();
    ASSERT_TRUE(test::waitForActiveChild(frame, top));
    armed = true;

    test::person::clickCloseBox(top);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(freedUnderQuestion) << "the frame was freed while it handled the click on its close box";
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(topFrame.isNull()) << "the frame went once its click was done";
    EXPECT_EQ(frame.mdiArea()->subWindowList().size(), 1);
    armed = false;
}

} // namespace
} // namespace pv::forms
