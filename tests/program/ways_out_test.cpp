// A refusal, then each way out: after a box refused to be left (its message box up while the
// person lets go of the mouse), the window still closes by its frame's close box, by "Luk" and at
// the program's end.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class WaysOut : public WholeProgram {
protected:
    WaysOut()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    void exec(const QString& sql) { session().Db.execute(sql); }

    // This week's private race, released at 14:00, opened from the race list by "Rediger".
    QWidget* openRace()
    {
        exec("UPDATE Generelt SET Forening = '217'");
        exec(QString::fromUtf8("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (1, 'Jens Hansen', False, '12345678')"));
        exec(QString::fromUtf8("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('001', 'Bad Oldesloe', False)"));
        exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '001', 210.12)");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #14:00:00#)");
        appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
        QWidget* list = activeChild();
        if (!list)
            return nullptr;
        person::clickCell(person::find<QTableView>(list, QStringLiteral("DBGrid")), 0, 1);
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        QApplication::processEvents();
        QWidget* race = activeChild();
        EXPECT_NE(race, list);
        return race;
    }

    QWidget* activeChild() const
    {
        QMdiSubWindow* sub = appl->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // The middle of the close box in the frame of the child window `w`.
    static QPoint closeBox(QWidget* w)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        EXPECT_NE(sub, nullptr);
        if (!sub)
            return {};
        QStyleOptionTitleBar option;
        option.initFrom(sub);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = sub->windowFlags();
        option.titleBarState = sub->windowState();
        option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
        return sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub).center();
    }

    // A press on `target` at `at` that a box refuses: its message box is answered, and the
    // release goes elsewhere (to the message box, while it was up).
    void refusedPress(QWidget* target, QPoint at)
    {
        ui->setNextAnswer(Answer::Ok);
        person::bringToFront(target);
        QTest::mouseMove(target, at); // a frame knows its button under the pointer from the move
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(appl.get(), Qt::LeftButton, {}, QPoint(2, appl->height() - 2));
    }


    enum class Way { CloseBox, Luk, ProgramEnd };

    // The race window's release time refuses "14" as the way out is clicked; the refusal's box is
    // answered, and the same way out then closes the window.
    void refuseThenLeave(Way way)
    {
        start();
        QPointer<QWidget> race = openRace();
        ASSERT_NE(race, nullptr);
        auto* sliptid = person::find<QLineEdit>(race, QStringLiteral("SlipTid"));
        auto* luk = person::find(race, QStringLiteral("Command1"));
        ASSERT_TRUE(sliptid && luk);
        person::type(sliptid, QStringLiteral("14"));
        if (way == Way::Luk)
            refusedPress(luk, luk->rect().center());
        else
            refusedPress(race->parentWidget(), closeBox(race));
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Indtast sliptid på formen TTMM")});
        EXPECT_EQ(sliptid->text(), QStringLiteral("14:00"));
        ASSERT_FALSE(race.isNull()) << "the refused click closed nothing";
        ui->clear();

        switch (way) {
        case Way::CloseBox:
            QTest::mouseMove(race->parentWidget(), closeBox(race));
            QTest::mouseClick(race->parentWidget(), Qt::LeftButton, {}, closeBox(race));
            break;
        case Way::Luk:
            person::click(luk);
            break;
        case Way::ProgramEnd:
            EXPECT_TRUE(appl->close());
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(race.isNull()) << "the race window closed";
        EXPECT_EQ(ui->texts(), QStringList());
    }
};

TEST_F(WaysOut, TheRaceWindowsCloseBoxAfterARefusedReleaseTime) { refuseThenLeave(Way::CloseBox); }
TEST_F(WaysOut, TheRaceWindowsLukAfterARefusedReleaseTime) { refuseThenLeave(Way::Luk); }
TEST_F(WaysOut, TheProgramsEndAfterARefusedReleaseTime) { refuseThenLeave(Way::ProgramEnd); }

// The race window opened on a race whose game and prize fields are empty, as a new race's are:
// each of their boxes shows unticked, none the grey third state; a click ticks it, and "Luk"
// stores the ticked box and leaves the untouched ones empty.
TEST_F(WaysOut, EmptyGameAndPrizeFieldsShowUntickedBoxes)
{
    start();
    QWidget* race = openRace();
    ASSERT_NE(race, nullptr);
    for (const char* name : {"KLP", "KLE", "KLZ", "Slagspil", "Check4", "Check5"}) {
        auto* box = person::find<QCheckBox>(race, QString::fromUtf8(name));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->checkState(), Qt::Unchecked) << name;
    }
    auto* kontant = person::find<QCheckBox>(race, QStringLiteral("Check4"));
    person::bringToFront(kontant);
    QTest::mouseClick(kontant, Qt::LeftButton, {}, QPoint(kontant->height() / 2, kontant->height() / 2)); // on its square
    EXPECT_EQ(kontant->checkState(), Qt::Checked);
    person::click(person::find(race, QStringLiteral("Command1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dao::Recordset rs = session().Db.openRecordset(
        QString::fromUtf8("SELECT Kontantpræmier, Slagpræmier, Kl_Z FROM Kapflyvninger"), dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_NE(rs.value(0).numberValue(), 0) << "the ticked box is stored";
    EXPECT_TRUE(rs.value(1).isNull()) << "an untouched box leaves its field empty";
    EXPECT_TRUE(rs.value(2).isNull());
}

} // namespace
} // namespace pv::test
