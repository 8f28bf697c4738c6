// A refusal's message is told once, whatever comes while it is up: another program takes the
// keyboard, and the person comes back by a click on the message's OK or on the window under it.
// The activation that brings the program back reads and writes nothing beneath the message, and
// the refused place takes the keyboard only once the message is answered.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/other_program.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace pv::test {
namespace {

enum class ComeBack { OnTheMessage, OnTheWindowsTitle };

class MessageOnce : public WholeProgram, public ::testing::WithParamInterface<ComeBack> {
protected:
    MessageOnce()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    ~MessageOnce() override { ui->setShowOnScreen({}); }

    // This week's private race with two cash prize lines, open on its window.
    void openRace()
    {
        start();
        smallClub(1);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
        for (int n = 1; n <= 2; ++n)
            exec(QString::fromUtf8("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                   "SELECT RecordCounter, %1, %1, 10, False FROM Kapflyvninger")
                     .arg(n));
        // "Rediger" on the race list (Ctrl+K).
        person::bringToFront(appl.get());
        QTest::keyClick(appl.get(), Qt::Key_K, Qt::ControlModifier);
        QWidget* list = activeChild();
        ASSERT_NE(list, nullptr);
        person::clickCell(person::find<QTableView>(list, QStringLiteral("DBGrid")), 0, 1);
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        race = activeChild();
        ASSERT_TRUE(race && race != list);
    }

    // Shows the next message as a box with its OK on the screen. While it is up, another program
    // takes the keyboard; the person comes back by a click on the box's OK, or on the race
    // window's title bar first. A message that comes while one is up is noted and closed at once.
    void answerAfterAnotherProgram()
    {
        other.emplace(cornerClearOf(race));
        ui->setNextAnswer(Answer::Ok);
        ui->setShowOnScreen([this](const ScriptedInteraction::Call& call) {
            told << call.text;
            if (boxUp) {
                ADD_FAILURE() << "a second message came while one was up: \"" << call.text.toStdString() << "\"";
                return;
            }
            QDialog box(QApplication::activeWindow());
            box.setWindowTitle(call.title.isEmpty() ? QStringLiteral("Pelvarik") : call.title);
            auto* layout = new QVBoxLayout(&box);
            layout->addWidget(new QLabel(call.text, &box));
            auto* ok = new QPushButton(QStringLiteral("OK"), &box);
            layout->addWidget(ok);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            boxUp = true;
            QTimer::singleShot(0, &box, [this, &box, ok] { comeBack(box, ok); });
            box.exec();
            boxUp = false;
        });
    }

    void comeBack(QDialog& box, QPushButton* ok)
    {
        const auto secondMessage = [this] { return told.size() > 1; };
        if (!waitForEvent([&box] { return box.isActiveWindow(); }) || !other->takeKeyboard()) {
            ADD_FAILURE() << "the box never had the keyboard, or the other program never took it";
            return box.reject();
        }
        if (GetParam() == ComeBack::OnTheWindowsTitle) {
            auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
            const int titleBar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
            if (!clickOnDesktop(frame->mapToGlobal(QPoint(frame->width() / 3, titleBar / 2)))
                || !waitForEvent([&] { return QApplication::activeWindow() != nullptr || secondMessage(); })) {
                ADD_FAILURE() << "the click on the title bar gave the program no keyboard";
                return box.reject();
            }
            QApplication::processEvents();
        }
        if (box.isVisible() && !secondMessage()
            && !clickOnDesktopAndWait(ok, ok->rect().center(), [&] { return !box.isVisible() || secondMessage(); }))
            ADD_FAILURE() << "the click on OK never came";
        if (box.isVisible() && !secondMessage())
            ADD_FAILURE() << "OK did not answer the message";
        if (box.isVisible())
            box.reject();
    }

    // Waits until the message was answered and the program has the keyboard again.
    [[nodiscard]] bool answered()
    {
        return waitForEvent([this] { return !boxUp && QApplication::activeWindow() == appl.get(); });
    }

    // Where another program's window stands clear of `w`.
    static QPoint cornerClearOf(const QWidget* w)
    {
        const QPoint middle = w->mapToGlobal(w->rect().center());
        const QRect screen = w->screen()->geometry();
        return {middle.x() < screen.center().x() ? screen.right() - 400 : screen.left() + 50,
                middle.y() < screen.center().y() ? screen.bottom() - 200 : screen.top() + 50};
    }

    QWidget* race = nullptr;
    std::optional<OtherProgram> other;
    bool boxUp = false;
    QStringList told;
};

// The prize grid's "Antal" refuses letters as its cell is left: Enter there brings the refusal.
TEST_P(MessageOnce, ARefusedCellIsToldOnceAndKeepsTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(openRace());
    person::showTab(race, QString::fromUtf8("Præmier"));
    auto* grid = person::find<QTableView>(race, QStringLiteral("KPramieGrid"));
    const QString stored = QString::fromUtf8("SELECT Række, Antal, Værdi FROM KontantPræmier ORDER BY Række");
    const Rows before = rows(stored);
    person::clickCell(grid, 0, 0);
    person::typeKeys(QStringLiteral("ab"));

    answerAfterAnotherProgram();
    person::key(Qt::Key_Return);
    ASSERT_TRUE(answered()) << "told " << told.join(QStringLiteral(" | ")).toStdString();
    QApplication::processEvents();
    EXPECT_EQ(told, QStringList{QString::fromUtf8("Fejl ved konvertering af datatype.\r\n\r\nFelt: Antal\r\n\r\n"
                                                  "Indtast et tal, eller fortryd ændringen med Esc.")});
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && grid->isAncestorOf(editor)) << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0)) << "the keyboard is in the refused cell";
    EXPECT_EQ(editor->text(), QStringLiteral("ab"));
    EXPECT_EQ(rows(stored), before);

    // The typed value is mended where it stands: a number and Enter store the row.
    ui->setShowOnScreen({});
    ui->clear();
    person::typeKeys(QStringLiteral("3"));
    person::key(Qt::Key_Return);
    person::key(Qt::Key_Return);
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(stored), (Rows{{"1", "3", "10"}, {"2", "2", "10"}}));
}

// The race's release date, filled in by the window from what it holds (here "41x", written into
// it by code as no person's typing could), is refused by the database when a tick stores the
// race's prize rules: the message names "Dato", where the date is typed.
TEST_P(MessageOnce, ARefusedBoxIsToldOnceAndKeepsTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(openRace());
    auto* date = person::find<QLineEdit>(race, QStringLiteral("Slipdato"));
    person::click(person::find(race, QStringLiteral("Text3")));
    date->setText(QStringLiteral("41x"));

    answerAfterAnotherProgram();
    person::click(person::find(race, QString::fromUtf8("EnKontPræmiePrSlag")));
    ASSERT_TRUE(answered()) << "told " << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("Fejl ved konvertering af datatype.\r\n\r\nFelt: Dato")});
    EXPECT_TRUE(waitForEvent([date] { return date->hasFocus(); })) << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(date->selectedText(), QStringLiteral("41x"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Format(SlipDato, 'dd-mm-yyyy') FROM Kapflyvninger")), (Rows{{"16-05-2026"}}));

    // The date typed next replaces it, and the window closes with it stored.
    ui->setShowOnScreen({});
    ui->clear();
    person::typeKeys(QStringLiteral("170526"));
    const QPointer<QWidget> window = race;
    person::key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(waitForEvent([window] { return window.isNull() || !window->isVisible(); })) << "the race window stays open";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT Format(SlipDato, 'dd-mm-yyyy') FROM Kapflyvninger")), (Rows{{"17-05-2026"}}));
}

INSTANTIATE_TEST_SUITE_P(EachWayBack, MessageOnce, ::testing::Values(ComeBack::OnTheMessage, ComeBack::OnTheWindowsTitle),
                         [](const ::testing::TestParamInfo<ComeBack>& info) {
                             return std::string(info.param == ComeBack::OnTheMessage ? "OnTheMessage" : "OnTheWindowsTitle");
                         });

} // namespace
} // namespace pv::test
