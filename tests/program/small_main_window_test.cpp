// A main window smaller than a child window: every part of the child can still be reached.
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class SmallMainWindow : public WholeProgram {
protected:
    SmallMainWindow()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }
};

// Scrolls `bar` to its end as a person does, by clicks on its track beyond the handle.
void scrollToEnd(QScrollBar* bar)
{
    for (int clicks = 0; clicks < 50 && bar->value() < bar->maximum(); ++clicks) {
        const QPoint end = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() * 9 / 10, bar->height() / 2)
                                                                : QPoint(bar->width() / 2, bar->height() * 9 / 10);
        QTest::mouseClick(bar, Qt::LeftButton, {}, end);
        QApplication::processEvents();
    }
}

// The main window un-maximised to a size smaller than the stakes window needs (Ctrl+I): the window
// opens no smaller than its controls need, its caption in view, and the client area shows scroll
// bars; scrolled to the end, "Luk" is in view and a click on it closes the window.
TEST_F(SmallMainWindow, AChildLargerThanTheAreaIsReachedByItsScrollBars)
{
    start();
    appl->showNormal();
    appl->resize(560, 400);
    QMdiArea* area = appl->mdiArea();
    ASSERT_TRUE(QTest::qWaitFor([&] { return appl->size() == QSize(560, 400) && area->viewport()->height() < 400; },
                                eventWaitMs()));
    person::key(Qt::Key_I, Qt::ControlModifier);
    QApplication::processEvents();
    QPointer<QWidget> stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stakes->isVisible(); }, eventWaitMs()));
    QApplication::processEvents();
    auto* frame = qobject_cast<QMdiSubWindow*>(stakes->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QSize needed = stakes->minimumSizeHint();
    ASSERT_TRUE(needed.width() > area->viewport()->width() || needed.height() > area->viewport()->height())
        << "the window needs more than the area has";
    EXPECT_GE(stakes->width(), needed.width()) << "not squeezed";
    EXPECT_GE(stakes->height(), needed.height()) << "not squeezed";
    EXPECT_GE(frame->x(), 0) << "its caption in view";
    EXPECT_GE(frame->y(), 0) << "its caption in view";

    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    if (frame->geometry().right() >= area->viewport()->width()) {
        EXPECT_TRUE(across->isVisible()) << "it reaches past the right edge";
    }
    if (frame->geometry().bottom() >= area->viewport()->height()) {
        EXPECT_TRUE(down->isVisible()) << "it reaches past the bottom";
    }
    ASSERT_TRUE(across->isVisible() || down->isVisible()) << "a scroll bar to reach the rest";
    for (QScrollBar* bar : {across, down})
        if (bar->isVisible())
            scrollToEnd(bar);
    QWidget* luk = person::find(stakes, QStringLiteral("Command1"));
    ASSERT_NE(luk, nullptr);
    const QRect shown(luk->mapTo(area->viewport(), QPoint(0, 0)), luk->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown)) << "\"Luk\" in view";
    person::click(luk);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(stakes.isNull()) << "\"Luk\" closed it";
    EXPECT_EQ(ui->texts(), QStringList());
}

} // namespace
} // namespace pv::test
