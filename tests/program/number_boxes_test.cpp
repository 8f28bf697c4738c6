// A text typed into a box whose field holds a number is refused as the box is left, with the
// message its write would give, and the keyboard stays in that box: the person learns which box
// is wrong, and nothing wrong is stored.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace pv::test {
namespace {

class NumberBoxes : public WholeProgram {
public:
    using WholeProgram::openRecordDialog;

    NumberBoxes()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // Vis > Indskud, præmier og markeringer, at its tab `caption`.
    QWidget* stakes(const char* caption)
    {
        person::menu(appl.get(), 'v', 'i');
        QApplication::processEvents();
        QWidget* window = activeChild();
        if (window)
            person::showTab(window, QString::fromUtf8(caption));
        return window;
    }
};

struct NumberBox {
    const char* name;
    std::function<QWidget*(NumberBoxes&)> open; // the window, shown at the box's tab
    const char* box;
    const char* stored; // the box's field, read after the window closed
};

const NumberBox kBoxes[] = {
    {"RaceFee",
     [](NumberBoxes& t) {
         session().Db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (20, '81 - Privat', 'Privat')"));
         return t.openRecordDialog("Show_KapflyvningList");
     },
     "Text3", "SELECT Gebyr FROM Kapflyvninger"},
    {"SectionStake",
     [](NumberBoxes& t) {
         QWidget* stakes = t.stakes("Indskud");
         auto* sektion = person::find<QRadioButton>(stakes, QStringLiteral("Option2"));
         QTest::mouseClick(sektion, Qt::LeftButton, {}, QPoint(8, sektion->height() / 2)); // on its caption
         return stakes;
     },
     "A_Klasse1", "SELECT A_Klasse1 FROM Indskud WHERE Regi = 'Sektion'"},
    {"SectionSportPigeons", [](NumberBoxes& t) { return t.stakes("Markeringer"); }, "Text17", "SELECT Sport_Sektion FROM Markering"},
    {"MaxPoints", [](NumberBoxes& t) { return t.stakes("Max.point"); }, "MestPoint(81)", "SELECT MestPoint81 FROM Markering"},
};

class EachNumberBox : public NumberBoxes, public ::testing::WithParamInterface<int> {};

TEST_P(EachNumberBox, RefusesATextAsItIsLeft)
{
    const NumberBox& c = kBoxes[GetParam()];
    start();
    QPointer<QWidget> window = c.open(*this);
    ASSERT_FALSE(window.isNull());
    auto* box = person::find<QLineEdit>(window, QString::fromUtf8(c.box));
    ASSERT_TRUE(box && box->isEnabled());
    const Rows before = rows(QString::fromUtf8(c.stored));

    for (const QString& wrong : {QStringLiteral("abc"), QStringLiteral("99999999999")}) {
        SCOPED_TRACE(wrong.toStdString());
        person::type(box, wrong);
        ui->setNextAnswer(Answer::Ok);
        person::key(Qt::Key_Tab);
        ASSERT_EQ(ui->texts().size(), 1);
        EXPECT_TRUE(ui->last().text == QStringLiteral("Fejl ved konvertering af datatype.")
                    || ui->last().text == QStringLiteral("Numerisk feltoverløb."))
            << ui->last().text.toStdString();
        EXPECT_EQ(ui->last().title, QStringLiteral("Fejl"));
        EXPECT_EQ(focusedName(), QString::fromUtf8(c.box)) << "the keyboard stays in the box";
        EXPECT_EQ(box->selectedText(), wrong) << "typing replaces the wrong text";
        ui->clear();
    }
    person::typeKeys(QStringLiteral("7"));
    person::key(Qt::Key_Tab);
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_NE(focusedName(), QString::fromUtf8(c.box));
    EXPECT_EQ(rows(QString::fromUtf8(c.stored)), before) << "nothing stored before the row is";
    person::leave(appl.get(), window, person::WayOut::CloseBox);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(c.stored)), Rows{{"7"}});
}

// Spaces pass a record window's number box as a blank does, and are stored as none: refused
// only by the row's write, they would keep the window with a message that names no box.
TEST_F(NumberBoxes, SpacesInARecordWindowsNumberBoxAreStoredAsNone)
{
    start();
    QPointer<QWidget> window = kBoxes[0].open(*this);
    ASSERT_FALSE(window.isNull());
    exec(QStringLiteral("UPDATE Kapflyvninger SET Gebyr = 5"));
    person::type(person::find<QLineEdit>(window, QStringLiteral("Text3")), QStringLiteral("  "));
    person::key(Qt::Key_Tab);
    person::leave(appl.get(), window, person::WayOut::CloseBox);
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(rows(QString::fromUtf8(kBoxes[0].stored)), Rows{{"NULL"}});
}

INSTANTIATE_TEST_SUITE_P(Windows, EachNumberBox, ::testing::Range(0, int(std::size(kBoxes))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kBoxes[i.param].name); });

} // namespace
} // namespace pv::test
