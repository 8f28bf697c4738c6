// The record left current is kept by key through a re-read; where another program deleted it, no
// other record takes its place, and the first key or command that would act on it tells "Posten er
// slettet." once and acts on nothing.
#include "platform/dao/dao_error.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/window_helpers.h"
#include "tests/forms/demo_dialog.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QTest>

namespace pv::forms {
namespace {

using testing::DemoDialog;
using testing::FormsTest;

const QString kGone = QStringLiteral("Posten er slettet.");

class CurrentRecord : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addSlag(2, "Høgen");
        for (const char* ring : {"111-24-0010", "111-24-0011", "111-24-0012", "111-24-0013"})
            addDue(QString::fromLatin1(ring), "A", 2);
        dialog = std::make_unique<DemoDialog>(db);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        dialog->grid->setFocus();
        ASSERT_TRUE(test::waitForWindowActive(dialog.get()));
        other = dao::Workspace::defaultWorkspace().openDatabase(db.name());
    }
    void TearDown() override
    {
        dialog.reset();
        other.close();
        FormsTest::TearDown();
    }

    DataGrid& grid() { return *dialog->grid; }
    QString currentRing() { return dialog->duer->hasCurrentRow() ? dialog->duer->recordset().value("Ring").rawText() : QString(); }
    // Another program writing the file.
    void otherWrites(const QString& sql) { other.execute(sql, dao::dbFailOnError); }
    QStringList rings()
    {
        QStringList all;
        dao::Recordset rs = db.openRecordset("SELECT Ring, Koen FROM Duer ORDER BY Ring", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            all << rs.value(0).rawText() + QLatin1Char(' ') + rs.value(1).rawText();
        return all;
    }
    // "U" typed into the "Køn" cell of `row`, left open; meanwhile another program deletes `ring`.
    void typedAsRecordGoes(int row, const char* ring)
    {
        ASSERT_TRUE(grid().moveTo(row, 1));
        QTest::keyClicks(&grid(), "U");
        ASSERT_TRUE(grid().editActive());
        otherWrites(QStringLiteral("DELETE FROM Duer WHERE Ring = '%1'").arg(QLatin1String(ring)));
    }
    // The messages told once the events of the key or press have run.
    QStringList told()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        return ui.texts();
    }

    test::ScriptedInteraction ui;
    std::unique_ptr<DemoDialog> dialog;
    dao::Database other;
};

// A re-read keeps the record by key where rows came or went around it; where it went itself, none
// is current in its place.
TEST_F(CurrentRecord, AReReadKeepsTheRecordByKeyOrStandsOnNone)
{
    const struct {
        const char* change;
        const char* current; // after the re-read; empty: none
        bool ownConnection;  // the change is the dialog's own connection's (another window's write)
    } cases[] = {
        {"INSERT INTO Duer (Ring, Koen, Lnr, SlagNr) VALUES ('111-24-0001', 'A', '0001', 2)", "111-24-0012", false},
        {"DELETE FROM Duer WHERE Ring = '111-24-0010'", "111-24-0012", false},
        {"DELETE FROM Duer WHERE Ring = '111-24-0012'", "", false},
        // A write of its own makes any value asked of the row read it again, and a row gone by
        // then has none: still none is current in its place.
        {"DELETE FROM Duer WHERE Ring = '111-24-0012'", "", true},
        {"DELETE FROM Duer WHERE Ring = '111-24-0010'", "111-24-0012", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(grid().moveTo(2, 1));
        ASSERT_EQ(currentRing(), "111-24-0012");
        if (c.ownConnection)
            db.execute(QString::fromLatin1(c.change), dao::dbFailOnError);
        else
            otherWrites(QString::fromLatin1(c.change));
        dialog->duer->refresh();
        EXPECT_EQ(currentRing(), QString::fromLatin1(c.current));
        EXPECT_EQ(dialog->duer->currentGone(), QString::fromLatin1(c.current).isEmpty());
        if (dialog->duer->currentGone()) {
            EXPECT_EQ(grid().row(), -1) << "the grid shows the row now in the gone record's place as current";
            // Another re-read brings no record in its place either.
            dialog->duer->refresh();
            EXPECT_TRUE(dialog->duer->currentGone());
            EXPECT_EQ(grid().row(), -1);
        }
        // Back as it was for the next case.
        otherWrites("DELETE FROM Duer");
        for (const char* ring : {"111-24-0010", "111-24-0011", "111-24-0012", "111-24-0013"})
            otherWrites(QStringLiteral("INSERT INTO Duer (Ring, Koen, Lnr, SlagNr) VALUES ('%1', 'A', '0000', 2)").arg(QLatin1String(ring)));
        dialog->duer->refresh();
        ASSERT_TRUE(grid().moveTo(2, 1));
    }
    EXPECT_TRUE(told().isEmpty());
}

// The keys after a re-read that found the record gone: each that would act on it (Delete, a typed
// value, Enter, F2) acts on nothing, and the first tells it, once; Down chooses the row now in its
// place, and from there the keys act again.
TEST_F(CurrentRecord, KeysOnAGoneRecordActOnNothingToldOnceUntilARowIsChosen)
{
    ASSERT_TRUE(grid().moveTo(2, 1));
    otherWrites("DELETE FROM Duer WHERE Ring = '111-24-0012'");
    dialog->duer->refresh();
    const QStringList before = rings();
    ui.setNextAnswer(Answer::Ok);
    for (int key : {Qt::Key_Delete, Qt::Key_U, Qt::Key_Return, Qt::Key_F2, Qt::Key_Backspace})
        QTest::keyClick(&grid(), static_cast<Qt::Key>(key));
    EXPECT_FALSE(grid().editActive());
    EXPECT_EQ(told(), QStringList{kGone});
    EXPECT_EQ(rings(), before);

    QTest::keyClick(&grid(), Qt::Key_Down);
    EXPECT_EQ(currentRing(), "111-24-0013");
    EXPECT_EQ(grid().col(), 1) << "the column the person was in";
    EXPECT_FALSE(dialog->duer->currentGone());
    QTest::keyClicks(&grid(), "U");
    QTest::keyClick(&grid(), Qt::Key_Up);
    EXPECT_EQ(rings(), (QStringList{"111-24-0010 A", "111-24-0011 A", "111-24-0013 U"}));
    EXPECT_EQ(currentRing(), "111-24-0011");
    EXPECT_EQ(told(), QStringList{kGone});
}

// The gate of a command ("Slet") with the window in front: the file no longer holds the current
// record, and nothing is deleted in its place.
TEST_F(CurrentRecord, ACommandsGateFindsTheRecordGoneInTheFile)
{
    ASSERT_TRUE(grid().moveTo(1, 0));
    otherWrites("DELETE FROM Duer WHERE Ring = '111-24-0011'");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(currentRecordStored(dialog->duer, &grid()));
    EXPECT_FALSE(grid().deleteRow());
    EXPECT_FALSE(currentRecordStored(dialog->duer, &grid()));
    EXPECT_EQ(told(), QStringList{kGone});
    EXPECT_EQ(rings(), (QStringList{"111-24-0010 A", "111-24-0012 A", "111-24-0013 A"}));
    // A record still stored passes.
    ASSERT_TRUE(grid().moveTo(0, 0));
    EXPECT_TRUE(currentRecordStored(dialog->duer, &grid()));
}

// A value typed into the cell of a record another program deleted meanwhile is named lost in the
// one message, and stored nowhere.
TEST_F(CurrentRecord, AValueTypedForAGoneRecordIsNamedLostOnce)
{
    ASSERT_NO_FATAL_FAILURE(typedAsRecordGoes(2, "111-24-0012"));
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(grid().editor(), Qt::Key_Up);
    QTest::keyClick(&grid(), Qt::Key_Up);
    const QStringList messages = told();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].startsWith(kGone));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Køn \"U\""))) << messages[0].toStdString();
    EXPECT_EQ(rings(), (QStringList{"111-24-0010 A", "111-24-0011 A", "111-24-0013 A"}));
}

// A Down the program sends (a typing aid's move on) is no person's choice of a record: it passes a
// record another program deleted, storing the value typed in the record current, and tells nothing.
// A person's Down onto a gone record is told once and moves nothing, the typed cell staying open.
TEST_F(CurrentRecord, ASentDownPassesAGoneRecordAPersonsIsTold)
{
    ASSERT_NO_FATAL_FAILURE(typedAsRecordGoes(0, "111-24-0011"));
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(grid().editor(), Qt::Key_Down);
    EXPECT_EQ(told(), QStringList{kGone});
    EXPECT_TRUE(grid().editActive()) << "the typed cell closed as the gone record's row left";
    EXPECT_EQ(currentRing(), "111-24-0010");
    EXPECT_EQ(rings(), (QStringList{"111-24-0010 A", "111-24-0012 A", "111-24-0013 A"}));

    otherWrites("DELETE FROM Duer WHERE Ring = '111-24-0012'");
    ASSERT_EQ(QApplication::focusWidget(), grid().editor());
    SendKeys("{Down}", true);
    EXPECT_EQ(told(), QStringList{kGone}) << "told again";
    EXPECT_EQ(currentRing(), "111-24-0013");
    EXPECT_EQ(rings(), (QStringList{"111-24-0010 U", "111-24-0013 A"}));
}

// A list filled by hand keeps its current record by key; where it went, the gate tells once.
TEST(CurrentKeeper, KeepsByKeyAndTellsAGoneRecordOnce)
{
    test::ScriptedInteraction ui;
    QWidget where;
    CurrentKeeper keeper(&where);
    keeper.noteCurrent("25", 1);
    EXPECT_EQ(keeper.placeAgain({"23", "24", "25", "26"}), 2) << "a record added above";
    keeper.noteCurrent("25", 2);
    EXPECT_EQ(keeper.placeAgain({"23", "24", "26"}), -1);
    EXPECT_TRUE(keeper.gone());
    EXPECT_EQ(keeper.goneRow(), 2);
    keeper.noteCurrent("26", 2); // a re-read while gone puts no other in its place
    EXPECT_EQ(keeper.placeAgain({"23", "24", "26"}), -1);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(keeper.pass(&where));
    EXPECT_FALSE(keeper.pass(&where));
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{kGone});
    keeper.chosen("26");
    EXPECT_TRUE(keeper.pass(&where));
}

} // namespace
} // namespace pv::forms
