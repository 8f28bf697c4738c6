// The loft window's pigeon buttons as a person meets them when events wait before their press.
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class LoftWindow : public WholeProgram {
protected:
    LoftWindow()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }
};

// "Slet" and "Fortryd" on "Duebestand" let the events waiting before them run first. When one of
// those closes the loft window (a Ctrl+F4 sent as the program sends keys), the button does nothing
// more: no pigeon goes from a closed window, and its closed grid is not touched.
TEST_F(LoftWindow, APigeonButtonDoesNothingOnceTheEventsBeforeItClosedTheWindow)
{
    start();
    smallClub(1);
    for (int n = 1; n <= 3; ++n)
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1)").arg(n));
    const Rows pigeons = rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr");
    ASSERT_EQ(pigeons.size(), 3u);

    for (const char* button : {"SletDue", "btnUndo"}) {
        SCOPED_TRACE(button);
        QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
        ASSERT_FALSE(loft.isNull());
        ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
        person::showTab(loft, QStringLiteral("Duebestand"));
        auto* grid = person::find<QTableView>(loft, QStringLiteral("DBGrid2"));
        ASSERT_NE(grid, nullptr);
        person::clickRowSelector(grid, 1);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && loft->isAncestorOf(focus));
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier));
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier));
        person::click(person::find(loft, QString::fromLatin1(button)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(loft.isNull()) << "the window closed";
        EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr"), pigeons);
        EXPECT_EQ(ui->texts(), QStringList());
    }
}

} // namespace
} // namespace pv::test
