#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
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

} // namespace
} // namespace pv::forms
