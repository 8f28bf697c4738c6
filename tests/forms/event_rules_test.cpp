#include "platform/forms/event_rules.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/window_registry.h"
#include "tests/forms/demo_dialog.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/waits.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// The rules' order is the map's: a change to one is a change to the other, so that a reader of
// docs/architecture.md knows which rule sees an event first.
TEST(EventRules, RunInTheOrderTheArchitectureMapWrites)
{
    QFile map(QStringLiteral(PEL_SOURCE_DIR "/docs/architecture.md"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(map.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("\n## The program's event rules\n"));
    ASSERT_GE(section, 0) << "the map has no section on the event rules";
    const qsizetype next = text.indexOf(QStringLiteral("\n## "), section + 1);
    const QString rules = text.mid(section, next < 0 ? -1 : next - section);
    QStringList written;
    static const QRegularExpression row(QStringLiteral("^\\| *\\d+ *\\| *`(\\w+)`"), QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(rules); it.hasNext();)
        written.append(it.next().captured(1));
    EXPECT_EQ(written, eventRuleOrder());
}

// A window's close with a refused box and a refused grid row: the box the person is in speaks first,
// and alone; the row waits for its turn. Before one owner ran the rules, the order was that of
// their installing, which differed for the first window loaded (its boxes' checks came before the
// pending-rows rule).
class EventRulesTest : public testing::FormsTest {};

TEST_F(EventRulesTest, AClosePassesTheFocusedBoxsCheckBeforeThePendingRows)
{
    addDue("111-24-0002", "U", 1);
    auto dialog = std::make_unique<testing::DemoDialog>(db);
    auto* box = new QLineEdit(dialog.get());
    box->setObjectName("Tal");
    dialog->layout()->addWidget(box);
    SetLeaveCheck(box, [box]() -> std::optional<Message> {
        if (box->text().toInt())
            return std::nullopt;
        return Message{QStringLiteral("Indtast et tal."), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
    });
    loadForm(dialog.get());
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(dialog.get()));
    test::ScriptedInteraction ui;

    // A new row whose ring another pigeon has: its write is refused when it is stored.
    DataGrid& grid = *dialog->grid;
    grid.setFocus();
    const QRect cell = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    test::typeKeys("111-24-0002");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(grid.dataChanged());
    QTest::mouseClick(box, Qt::LeftButton);
    test::typeKeys("x");
    ASSERT_EQ(QApplication::focusWidget(), box);

    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indtast et tal.")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);

    // The box mended, the row speaks.
    box->setText("7");
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_NE(ui.texts().value(0), QStringLiteral("Indtast et tal."));
    EXPECT_TRUE(grid.dataChanged()) << "the row stays for correction";
    grid.cancelRowEdit();
    unloadForm(dialog.get());
}

} // namespace
} // namespace pv::forms
