// The stakes window as a secretary uses it: a look at the section's stakes stores only what was
// changed there.
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>

#include <utility>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class StakesWindow : public WholeProgram {
protected:
    StakesWindow()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // A click on the option's caption, where a person clicks it.
    static void chooseOption(QWidget* window, const char* name)
    {
        auto* option = person::find<QRadioButton>(window, QString::fromLatin1(name));
        ASSERT_NE(option, nullptr);
        person::bringToFront(option);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked()) << name;
    }

    static constexpr const char* kSection =
        "SELECT A_Klasse1, A_Klasse2, A_Klasse3, A_Klasse4, A_Klasse5, A_Klasse6, B_Klasse1, B_Klasse2, B_Klasse3, "
        "B_Klasse4, B_Klasse5, B_Klasse6, KL_P, KL_E, Slagspil, KL_Z, KL_R FROM Indskud WHERE Regi = 'Sektion'";
};

// "Sektion", a stake typed, a box clicked into and left blank, "Qvn", "Luk": those two are stored (the
// blank one as 0), and so is the zone stake the window shows as 0 at once; every other stake keeps
// what the row held, empty ones empty.
TEST_F(StakesWindow, ALookAtTheSectionStoresOnlyWhatChanged)
{
    start();
    exec(QStringLiteral("UPDATE Indskud SET A_Klasse1 = Null, A_Klasse2 = 3, A_Klasse3 = Null, A_Klasse4 = Null, "
                        "A_Klasse5 = Null, A_Klasse6 = Null, B_Klasse1 = Null, B_Klasse2 = Null, B_Klasse3 = Null, "
                        "B_Klasse4 = Null, B_Klasse5 = Null, B_Klasse6 = Null, KL_P = Null, KL_E = Null, "
                        "Slagspil = Null, KL_Z = Null, KL_R = Null WHERE Regi = 'Sektion'"));
    ASSERT_EQ(rows(QString::fromLatin1(kSection)).size(), 1u) << "the club file has the section's row";

    struct Look {
        const char* name;
        const char* typed; // into A_Klasse4, then left by a click into `blank`
        const char* blank; // a box then left as it was by a click on "Qvn"
        Rows stored;
    };
    const Look looks[] = {
        {"OnlyLooked", nullptr, nullptr,
         {{"NULL", "3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
           "NULL", "0", "NULL"}}},
        {"TypedAndLeft", "7", "B_Klasse1",
         {{"NULL", "3", "NULL", "7", "NULL", "NULL", "0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
           "NULL", "0", "NULL"}}},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        person::menu(appl.get(), 'v', 'i');
        QApplication::processEvents();
        QPointer<QWidget> window = activeChild();
        ASSERT_FALSE(window.isNull());
        chooseOption(window, "Option2");
        if (look.typed) {
            person::type(person::find(window, QStringLiteral("A_Klasse4")), QString::fromLatin1(look.typed));
            person::click(person::find(window, QString::fromLatin1(look.blank)));
        }
        chooseOption(window, "Option1");
        person::click(person::find(window, QStringLiteral("Command1")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull()) << "the window closed";
        EXPECT_EQ(rows(QString::fromLatin1(kSection)), look.stored);
        EXPECT_EQ(ui->texts(), QStringList());
    }
}


// Spaces typed into a number box pass its leave, so they are stored as a blank box is: were they
// refused only by the write at the window's close, the message could not say which of the many
// boxes holds the invisible spaces, and every way out would refuse.
TEST_F(StakesWindow, SpacesInANumberBoxAreStoredAsBlankAndLetThePersonGo)
{
    start();
    exec(QStringLiteral("UPDATE Markering SET MestPoint92 = 800, SE_PointPrSlag93 = 3, SE_PointStep93 = 10, "
                        "[Tillæg_per_due] = 25"));
    exec(QStringLiteral("UPDATE Indskud SET A_Klasse1 = 4 WHERE Regi = 'Sektion'"));
    struct Case {
        const char* tab;
        bool section; // "Sektion" chosen first
        const char* box;
        const char* stored;
        Rows expected;
    };
    const Case cases[] = {
        {"Max.point", false, "MestPoint(92)", "SELECT MestPoint92 FROM Markering", {{"NULL"}}},
        {"Max.point", false, "SE_PointStep(93)", "SELECT SE_PointPrSlag93, SE_PointStep93 FROM Markering", {{"3", "NULL"}}},
        {"Tillæg", false, "Text5", "SELECT [Tillæg_per_due] FROM Markering", {{"NULL"}}},
        {"Indskud", true, "A_Klasse1", "SELECT A_Klasse1 FROM Indskud WHERE Regi = 'Sektion'", {{"0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        person::menu(appl.get(), 'v', 'i');
        QApplication::processEvents();
        QPointer<QWidget> window = activeChild();
        ASSERT_FALSE(window.isNull());
        person::showTab(window, QString::fromUtf8(c.tab));
        if (c.section)
            chooseOption(window, "Option2");
        person::type(person::find(window, QString::fromLatin1(c.box)), QStringLiteral("  "));
        person::key(Qt::Key_Tab);
        EXPECT_EQ(ui->texts(), QStringList()) << "spaces pass the box";
        if (c.section)
            chooseOption(window, "Option1");
        person::leave(appl.get(), window, person::WayOut::Luk, person::find(window, QStringLiteral("Command1")));
        EXPECT_EQ(ui->texts(), QStringList());
        ASSERT_TRUE(window.isNull()) << "the window closed";
        EXPECT_EQ(rows(QString::fromUtf8(c.stored)), c.expected);
    }
}

// Leaving a step-point box fills its partner only where the partner is empty: a partner already
// filled keeps what the person typed in it, to be taken back with Ctrl+Z.
TEST_F(StakesWindow, StepPointsLeftKeepTheirPartnersTypingUndoable)
{
    start();
    exec(QStringLiteral("UPDATE Markering SET SE_PointPrSlag93 = 3, SE_PointStep93 = 10"));
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QPointer<QWidget> window = activeChild();
    ASSERT_FALSE(window.isNull());
    person::showTab(window, QStringLiteral("Max.point"));
    auto* pigeons = person::find<QLineEdit>(window, QStringLiteral("SE_PointPrSlag(93)"));
    person::type(pigeons, QStringLiteral("7"));
    person::key(Qt::Key_Tab);
    person::type(person::find(window, QStringLiteral("SE_PointStep(93)")), QStringLiteral("4"));
    person::key(Qt::Key_Tab);
    person::click(pigeons);
    person::key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pigeons->text(), QStringLiteral("3")) << "Ctrl+Z takes back the 7";
    person::leave(appl.get(), window, person::WayOut::Luk, person::find(window, QStringLiteral("Command1")));
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT SE_PointPrSlag93, SE_PointStep93 FROM Markering")), (Rows{{"3", "4"}}));
}

// "x" in "Antal" of a new loft prize line: the cell refuses it as it is left, by Shift+Tab, by Tab,
// by a click on "Luk", each time once, naming the column and Esc, the keyboard staying in the cell
// with the refused text selected. Esc undoes the cell, Esc again the line, and "Luk" closes with
// nothing stored.
TEST_F(StakesWindow, ANumberAPrizeLineCannotTakeIsRefusedAsItsCellIsLeft)
{
    start();
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QPointer<QWidget> stakes = activeChild();
    ASSERT_FALSE(stakes.isNull());
    person::showTab(stakes, QString::fromUtf8("Præmier"));
    auto* lines = person::find<QTableView>(stakes, QStringLiteral("DBGrid1"));
    ASSERT_EQ(lines->model()->rowCount(), 1) << "the shipped template is empty: its new-record row";
    const QString refusal = QString::fromUtf8("Fejl ved konvertering af datatype.\r\n\r\nFelt: Antal\r\n\r\n"
                                              "Indtast et tal, eller fortryd ændringen med Esc.");
    const auto editorText = [lines]() -> QString {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor && lines->isAncestorOf(editor) ? editor->text() : QStringLiteral("(the keyboard is not in the grid's cell)");
    };
    person::clickCell(lines, 0, 0);
    ui->setNextAnswer(Answer::Ok);
    ui->setNextAnswer(Answer::Ok);
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("x"), Qt::Key_X));
    QStringList told;
    for (const auto& [keys, key] : {std::pair{"shift+Tab", Qt::Key_Backtab}, std::pair{"Tab", Qt::Key_Tab}}) {
        SCOPED_TRACE(keys);
        ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(keys), key));
        waitForKeyboard();
        told << refusal;
        EXPECT_EQ(ui->texts(), told);
        EXPECT_EQ(lines->currentIndex().column(), 0);
        EXPECT_EQ(editorText(), QStringLiteral("x"));
        auto* refused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_TRUE(refused && refused->selectedText() == QStringLiteral("x")) << "the refused text is selected, for the next keys to type over";
    }

    QWidget* luk = person::find(stakes, QStringLiteral("Command1"));
    ASSERT_TRUE(clickOnDesktopAndWaitFor(luk->mapToGlobal(luk->rect().center()), [this] { return ui->texts().size() == 3; }))
        << "Luk brought no refusal";
    waitForKeyboard();
    ASSERT_FALSE(stakes.isNull()) << "the window closed";
    EXPECT_EQ(ui->texts(), (QStringList{refusal, refusal, refusal}));
    EXPECT_EQ(editorText(), QStringLiteral("x"));

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    ASSERT_TRUE(clickOnDesktopAndWait(luk, luk->rect().center()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(stakes.isNull()) << "the window stays";
    EXPECT_EQ(ui->texts().size(), 3);
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Count(*) FROM SlagPræmieInit")), Rows{{"0"}});
}

} // namespace
} // namespace pv::test

