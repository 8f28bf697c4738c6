#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_focus.h"
#include "tests/support/waits.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

namespace pv::forms {
namespace {

// A record window headed by a row of tabs, its boxes in the order the chain walks them: the week,
// the date, the time.
class RecordWindow : public QWidget {
public:
    explicit RecordWindow(const char* choosesItself) : choosesItself_(QString::fromLatin1(choosesItself))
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
    auto* window = new RecordWindow(o.choosesItself);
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
    ASSERT_TRUE(QTest::qWaitFor(
        [window] { return QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()); },
        test::kEventWaitMs));
    QApplication::processEvents();
    EXPECT_EQ(test::focusedName(), QString::fromLatin1(o.takesKeyboard)) << o.what;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FirstFocus,
    testing::Values(Opening{"a child naming its date", true, "Dato", "", "Dato"},
                    Opening{"a child naming nothing: its first box, not the tabs", true, "", "", "Uge"},
                    Opening{"a window on its own naming its date", false, "Dato", "", "Dato"},
                    Opening{"a child choosing its time itself", true, "Dato", "Tid", "Tid"},
                    Opening{"a window on its own choosing its time itself", false, "Dato", "Tid", "Tid"}));

} // namespace
} // namespace pv::forms
