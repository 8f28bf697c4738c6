/*
 * Tests the window that lists ring series per loft (Fodringsserier) and the modal dialog for
 * choosing one ring. The list is opened through the main window's menu, as a user would, and the
 * results are read back from the database, the grid and the session. Answers to message boxes are
 * queued before the action that raises them. The clock stands at 10 November 2025, when new series
 * already belong to 2026.
 */
#include "lofts/ring_chooser.h"
#include "lofts/ui/RingList.h"
#include "lofts/ui/VaelgRingnummer.h"
#include "tests/lofts_ui/lofts_ui_fixture.h"
#include "tests/support/window_testing.h"

#include "platform/forms/data_control.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "tests/support/system_fakes.h"

#include <QListWidget>
#include <QTimer>

namespace pv::lofts::testing {
namespace {

// Supplies two lofts and a November date. The date decides which year the list opens for, so tests
// that depend on the year either rely on this one or set another.
class RingWindows : public LoftsUiTest {
protected:
    void SetUp() override
    {
        LoftsUiTest::SetUp();
        pv::test::TestClock::setFixed(QDateTime(QDate(2025, 11, 10), QTime(12, 0)));
        addLoft(3, "Nordlys");
        addLoft(7, "Syd");
    }
    void TearDown() override
    {
        pv::test::TestClock::reset();
        LoftsUiTest::TearDown();
    }
    void addSeries(const char* slag, const char* aar, const Variant& fra, const Variant& til)
    {
        club.exec("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, ?, ?, ?)",
                  {Variant(slag), Variant(aar), fra, til});
    }
    RingList* openRings()
    {
        // A year question, if there is one, is answered while the menu entry is still being
        // handled. The result is null when the answer kept the window from opening.
        menu("mnuRinge");
        return window<RingList>("RingList");
    }
    // Keys go where the user's keys go: to the grid or its cell editor.
    long series(const char* where = "True")
    {
        return club.count(QStringLiteral("SELECT * FROM Fodringsserier WHERE %1").arg(QString::fromUtf8(where)));
    }
};

TEST_F(RingWindows, YearQuestionAnsweredEachWay)
{
    EXPECT_TRUE(mainWindow().menuEntry("mnuRinge")->isEnabled());
    const QString question =
        QStringLiteral("Fodringserier er registreret for år 2025. Vil du slette disse og påbegynde registrering for år 2026?");
    // Each round stores one series for each of 24, 25 and 26. Cancel opens nothing, No continues
    // with 2025 and keeps all three, and Yes goes on to 2026 with one series left.
    const struct {
        Answer answer;
        bool opens;
        const char* caption;
        long left; // series stored afterwards
    } cases[] = {{Answer::Cancel, false, "", 3}, {Answer::No, true, "Fodringserier 2025", 3},
                 {Answer::Yes, true, "Fodringserier 2026", 1}};
    for (const auto& c : cases) {
        club.exec("DELETE FROM Fodringsserier");
        addSeries("Nordlys", "24", Variant("0001"), Variant("0010"));
        addSeries("Nordlys", "25", Variant("0011"), Variant("0020"));
        addSeries("Syd", "26", Variant("0021"), Variant("0030"));
        ui.clear();
        ui.setNextAnswer(c.answer);
        RingList* list = openRings();
        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text, question);
        EXPECT_EQ(ui.last().title, QStringLiteral("Årskift"));
        EXPECT_EQ(ui.last().buttons, Buttons::YesNoCancel);
        EXPECT_EQ(ui.last().defaultButton, 2);
        EXPECT_EQ(list != nullptr, c.opens);
        EXPECT_EQ(series(), c.left);
        if (list) {
            EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(list->grid()->rowCount(), c.left + 1); // every year's rows, then the new-row line
            // The window must be gone before the next round; while one is open, the menu entry
            // brings it forward instead of opening another.
            forms::unloadForm(list);
        }
    }
}

TEST_F(RingWindows, ChoosingTheEntryAgainBringsTheWindowForward)
{
    RingList* first = openRings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Fodringserier 2026"));
    // With the window still open, the clock goes back to a date that belongs to 2025. The same
    // window comes forward, and the new year is used only once it has been unloaded and opened
    // again.
    pv::test::TestClock::setFixed(QDateTime(QDate(2025, 9, 30), QTime(12, 0)));
    menu("mnuRinge");
    EXPECT_EQ(window<RingList>("RingList"), first);
    EXPECT_EQ(session().AktivListe, QStringLiteral("RingList"));
    forms::unloadForm(first);
    EXPECT_EQ(openRings()->windowTitle(), QStringLiteral("Fodringserier 2025"));
}

TEST_F(RingWindows, NewSeriesTypedAndSaved)
{
    RingList* list = openRings();
    forms::DataGrid* grid = list->grid();
    click(list, "cmdNew");
    EXPECT_TRUE(grid->onAddRow());
    grid->setFocus();
    // The loft is typed by its number, and 7 is stored as the name "Syd". The digits are padded to
    // four places: "1a5" loses its letter and becomes 0015, and 120 becomes 0120. The year 26 is
    // not typed; it comes from the window.
    test::typeKeys("7\t1a5\t120\t "); // the letter never reaches the cell; Space marks the series supplementary
    ASSERT_EQ(grid->saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(series("SlagRef = 'Syd' AND År = '26' AND Fra = '0015' AND Til = '0120' AND Supplerende = 'X'"), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(RingWindows, EmptyDropDownChoiceIsRefusedOnSave)
{
    RingList* list = openRings();
    forms::DataGrid* grid = list->grid();
    click(list, "cmdNew");
    grid->setFocus();
    // Alt+Down opens the loft list without a preselected entry, so Return closes it with the loft
    // cell still empty. The save then has to refuse the row.
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    QListWidget* popup = list->lstPopup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->count(), 2);
    EXPECT_EQ(popup->item(1)->text(), QStringLiteral("007 - Syd"));
    EXPECT_TRUE(popup->selectedItems().isEmpty());
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(grid->hasFocus());

    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Refused);
    ASSERT_EQ(ui.calls().size(), 1); // the grid's own message is silenced
    EXPECT_EQ(ui.last().text, QStringLiteral("Slag skal angives."));
    EXPECT_EQ(grid->col(), 0);
    EXPECT_EQ(series(), 0);

    // A choice from the list fills the cell with the loft's name.
    QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier);
    popup->setCurrentRow(1);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(grid->columnValue(0).rawText(), QStringLiteral("Syd"));
    ASSERT_EQ(grid->saveRow(), forms::RowSave::Stored);
    // The loft is the one required value: a series without start, end or mark is stored with Null
    // in those columns.
    EXPECT_EQ(series("SlagRef = 'Syd' AND Fra Is Null AND Til Is Null AND Supplerende Is Null"), 1);
}

TEST_F(RingWindows, DeletingSeries)
{
    addSeries("Nordlys", "26", Variant("0001"), Variant("0010"));
    addSeries("Syd", "26", Variant("0011"), Variant("0020"));
    RingList* list = openRings();
    forms::DataGrid* grid = list->grid();

    // Nothing typed on the new-row line: nothing to delete.
    grid->setRow(2);
    ui.setNextAnswer(Answer::Ok);
    click(list, "cmdDelete");
    EXPECT_EQ(ui.last().text, QStringLiteral("Vælg den fodringserie, der ønskes slettet."));

    // A pending new row is dropped after the question.
    grid->setFocus();
    // Typed text makes the line a pending row. It now gets the ordinary delete question, and Yes
    // discards the text without touching the two stored series.
    test::typeKeys("Nord");
    ui.setNextAnswer(Answer::Yes);
    click(list, "cmdDelete");
    EXPECT_EQ(ui.last().text, QStringLiteral("Ønsker du at slette den aktuelt valgte fodringserie?"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Slet"));
    EXPECT_FALSE(grid->dataChanged());
    EXPECT_EQ(series(), 2);

    // No keeps the row; Yes on the last row leaves the new last row current.
    grid->setRow(1);
    ui.setNextAnswer(Answer::No);
    click(list, "cmdDelete");
    EXPECT_EQ(series(), 2);
    ui.setNextAnswer(Answer::Yes);
    click(list, "cmdDelete");
    EXPECT_EQ(series(), 1);
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(grid->columnValue(0).rawText(), QStringLiteral("Nordlys"));
}

TEST_F(RingWindows, CreateCommandsAddNothingTheSecondTime)
{
    club.exec("UPDATE Generelt SET Forening = '5'");
    addSeries("Nordlys", "26", Variant("0001"), Variant("0003"));
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('005-26-0002', 'Syd', 'A')");
    RingList* list = openRings();
    // Syd has no series and gets an empty one, which yields no rings. Nordlys' 1 to 3 stands for
    // 005-26-0001 to 0003; 0002 exists at Syd and stays there, so two are added to make three
    // pigeons. The second round finds everything in place and must leave the same counts.
    for (int i = 0; i < 2; ++i) {
        click(list, "cmdCreate");
        EXPECT_EQ(series(), 2) << i; // Syd's empty series
        click(list, "cmdCreatePigeons");
        EXPECT_EQ(club.count("SELECT * FROM Duebestand"), 3) << i;
    }
    EXPECT_EQ(list->grid()->rowCount(), 3);
    EXPECT_EQ(club.count("SELECT * FROM Duebestand WHERE [Ring nummer] = '005-26-0002' AND SlagRef = 'Syd'"), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// Runs `act` on the chooser once it is shown modally.
void whenShown(std::function<void(VaelgRingnummer*)> act)
{
    // Has to be called before the chooser is opened: the opening call blocks until the dialog
    // closes, and the zero timer fires inside the dialog's own event loop. `act` is copied into
    // the timer because this function returns before it runs.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<VaelgRingnummer*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST_F(RingWindows, ChooserHandsBackTheChosenRingOrNull)
{
    const QStringList rings = {"123-24-0015", "045-25-0015"};
    // "&Ok" without a choice asks for one and stays; then a choice is handed back.
    whenShown([this](VaelgRingnummer* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Vælg ringnummer"));
        EXPECT_EQ(d->RingNumre()->count(), 2);
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(d->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ui.last().text, QStringLiteral("Vælg et ringnummer."));
        d->RingNumre()->setCurrentRow(1);
        QTest::keyClick(d, Qt::Key_Return);
    });
    // Other subsystems reach the chooser through the installed host.
    const RingNumberChooser& chooser = windows.host<RingNumberChooser>();
    EXPECT_EQ(CStr(chooser.choose(rings)), QStringLiteral("045-25-0015"));
    EXPECT_EQ(CStr(session().ValgtRingnummer), QStringLiteral("045-25-0015"));

    // The three ways out without a choice: Escape, the cancel button, and closing the window. The
    // last one selects a ring first, to show that a selection counts only when it is confirmed.
    const std::function<void(VaelgRingnummer*)> cancels[] = {
        [](VaelgRingnummer* d) { QTest::keyClick(d, Qt::Key_Escape); },
        [](VaelgRingnummer* d) { QTest::mouseClick(d->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); },
        [](VaelgRingnummer* d) {
            d->RingNumre()->setCurrentRow(0);
            d->close();
        },
    };
    for (const auto& cancel : cancels) {
        whenShown([&](VaelgRingnummer* d) {
            // Every use starts from Null and its own list.
            EXPECT_TRUE(session().ValgtRingnummer.isNull());
            EXPECT_EQ(d->RingNumre()->count(), 1);
            EXPECT_TRUE(d->RingNumre()->selectedItems().isEmpty());
            cancel(d);
        });
        EXPECT_TRUE(VaelgRingnummer::choose({"123-24-0015"}).isNull());
        EXPECT_TRUE(session().ValgtRingnummer.isNull());
    }
}

} // namespace
} // namespace pv::lofts::testing
