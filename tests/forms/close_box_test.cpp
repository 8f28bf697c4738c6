#include "tests/support/close_box.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// A frame made smaller while shown places its close box only when its timer fires: the wait ends
// then, and a click on the close box it tells of closes the window. Clicked before, the press
// lands on the title bar as the old size laid it out and closes nothing.
TEST(CloseBox, AFrameMadeSmallerClosesByItsNewCloseBoxOnceSettled)
{
    QWidget top;
    top.resize(800, 600);
    auto* area = new QMdiArea(&top);
    area->setGeometry(top.rect());
    QPointer<QMdiSubWindow> frame = area->addSubWindow(new QWidget);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setGeometry(10, 10, 500, 300);
    ASSERT_TRUE(showActive(&top));
    frame->show();
    waitForFramesToSettle();

    frame->resize(300, 200);
    waitForFramesToSettle();
    const std::optional<QPoint> box = closeBoxOf(frame);
    ASSERT_TRUE(box.has_value());
    // The frame knows the control under the pointer from a move.
    QMouseEvent move(QEvent::MouseMove, QPointF(*box), frame->mapToGlobal(QPointF(*box)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    QTest::mouseClick(frame, Qt::LeftButton, {}, *box);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull()) << "the click on the new close box closed the window";
}

} // namespace
} // namespace pv::test
