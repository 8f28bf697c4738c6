#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/write_refusal.h"
#include "platform/interaction/interaction.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/event_wait.h"
#include "tests/support/raised.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"
#include "platform/dao/transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pv::forms {
namespace {

using testing::FormsTest;

// Types into a box as the user would, replacing its text.
void typeInto(QLineEdit& box, const QString& text)
{
    box.selectAll();
    QTest::keyClicks(&box, text);
}

class DataControlTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addSlag(5, "Falken");
        addSlag(7, "Høgen");
        addSlag(9, "Ørnen");
        ds.setDatabase(db);
        ds.setRecordSource("SELECT * FROM Slag ORDER BY Kodenr");
        QObject::connect(&ds, &DataControl::validate, [this](ValidateEvent& e) {
            log << QStringLiteral("validate %1 save=%2").arg(int(e.action)).arg(e.save);
            if (onValidate)
                onValidate(e);
        });
        QObject::connect(&ds, &DataControl::reposition, [this] {
            log << QStringLiteral("reposition %1").arg(ds.hasCurrentRow() ? CStrOf(ds.recordset().value("Kodenr")) : "-");
        });
    }
    static QString CStrOf(const Variant& v) { return QString::number(v.numberValue()); }

    DataControl ds;
    QStringList log;
    std::function<void(ValidateEvent&)> onValidate;
};

TEST_F(DataControlTest, RefreshOpensTheSourceOnItsFirstRowAndMovesValidateTheRowLeft)
{
    ds.refresh();
    EXPECT_EQ(log, QStringList{"reposition 5"}) << "nothing to validate before the first opening";
    log.clear();
    EXPECT_TRUE(ds.moveNext());
    EXPECT_TRUE(ds.moveLast());
    EXPECT_TRUE(ds.moveNext()) << "past the end the control stays on the last row";
    EXPECT_TRUE(ds.findFirst("Kodenr = ?", {Variant(7)}));
    EXPECT_EQ(log, (QStringList{"validate 3 save=0", "reposition 7", "validate 4 save=0", "reposition 9",
                                "validate 3 save=0", "reposition 9", "validate 8 save=0", "reposition 7"}));
}

TEST_F(DataControlTest, ValidateCanCancelTheMoveAndDropTheEdits)
{
    QLineEdit navn;
    ds.bind(&navn, "Navn");
    ds.refresh();
    EXPECT_EQ(navn.text(), "Falken");

    navn.setText("Tårnfalken");
    ds.bindingOf(&navn)->setDataChanged(true);
    onValidate = [](ValidateEvent& e) { e.action = DataAction::Cancel; };
    EXPECT_FALSE(ds.moveNext());
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 5);
    EXPECT_EQ(navn.text(), "Tårnfalken") << "a cancelled move keeps the edit";

    onValidate = [](ValidateEvent& e) { e.save = false; };
    EXPECT_TRUE(ds.moveNext());
    EXPECT_EQ(lookup("SELECT Navn FROM Slag WHERE Kodenr = 5").rawText(), "Falken");
    EXPECT_EQ(navn.text(), "Høgen");
}

TEST_F(DataControlTest, BoundBoxesAreWrittenWhenTheRowIsLeftAndByUpdateRecordWithoutValidate)
{
    QLineEdit navn;
    QCheckBox flag;
    ds.bind(&navn, "Navn");
    ds.refresh();
    typeInto(navn, "Vandfalken");
    EXPECT_EQ(ds.editMode(), 1);
    ds.moveNext();
    EXPECT_EQ(lookup("SELECT Navn FROM Slag WHERE Kodenr = 5").rawText(), "Vandfalken");
    EXPECT_EQ(log.filter("validate").last(), "validate 3 save=1");

    log.clear();
    typeInto(navn, "Høgen II");
    ds.updateRecord();
    EXPECT_TRUE(log.filter("validate").isEmpty()) << "UpdateRecord runs no validate";
    EXPECT_EQ(lookup("SELECT Navn FROM Slag WHERE Kodenr = 7").rawText(), "Høgen II");
    EXPECT_EQ(ds.editMode(), 0);
}

// An emptied box means "no value": Null where the field takes no zero-length text (else the row
// could never be written and every way out of its window refused), "" where the field allows it.
TEST_F(DataControlTest, AnEmptiedBoxStoresNullWhereItsFieldTakesNoZeroLengthText)
{
    dao::TableDef slag = db.tableDef("Slag");
    slag.appendField(slag.createField("Fax", dao::FieldType::Text, 20));
    dao::Field adresse = slag.createField("Adresse", dao::FieldType::Text, 40);
    adresse.setAllowZeroLength(true);
    slag.appendField(adresse);
    db.execute("UPDATE Slag SET Fax = '12345678', Adresse = 'Vejen 1' WHERE Kodenr = 5");

    QLineEdit fax, adr;
    ds.bind(&fax, "Fax");
    ds.bind(&adr, "Adresse");
    ds.refresh();
    for (QLineEdit* box : {&fax, &adr}) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    ASSERT_NO_THROW(ds.moveNext());
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 7) << "the row is written and left";
    EXPECT_EQ(stored("SELECT Fax FROM Slag WHERE Kodenr = 5"), "Null");
    EXPECT_EQ(stored("SELECT Adresse FROM Slag WHERE Kodenr = 5"), "");
}

// Spaces typed into a box bound to a number field pass its leave check as a blank box does, and
// so are stored as none, in a field of every number type: a write that took them for a number
// would fail at the row's write, where no box is named and every way out of the window refuses.
TEST_F(DataControlTest, SpacesInABoxOfEveryNumberTypeAreStoredAsNone)
{
    const struct {
        const char* field;
        dao::FieldType type;
    } cases[] = {{"AntalByte", dao::FieldType::Byte},     {"AntalInteger", dao::FieldType::Integer},
                 {"AntalLong", dao::FieldType::Long},     {"AntalCurrency", dao::FieldType::Currency},
                 {"AntalSingle", dao::FieldType::Single}, {"AntalDouble", dao::FieldType::Double}};
    dao::TableDef slag = db.tableDef("Slag");
    for (const auto& c : cases) {
        slag.appendField(slag.createField(c.field, c.type, 0));
        db.execute(QStringLiteral("UPDATE Slag SET %1 = 1").arg(c.field));
    }
    std::vector<std::unique_ptr<QLineEdit>> boxes;
    for (const auto& c : cases) {
        boxes.push_back(std::make_unique<QLineEdit>());
        ds.bind(boxes.back().get(), c.field);
    }
    ds.refresh();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].field);
        typeInto(*boxes[i], "  ");
        EXPECT_EQ(test::errorTextOf([&] { ds.updateRecord(); }), QString());
        EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM Slag WHERE Kodenr = 5").arg(cases[i].field)), "Null");
        ds.updateControls(); // a refused write leaves its spaces pending
    }
}

// An empty (Null) field shows unticked, never the grey third state; the field stays Null when the
// row is written for another box, and becomes a plain yes or no once the box is clicked.
TEST_F(DataControlTest, ACheckBoxOnAnEmptyFieldShowsUntickedAndKeepsItEmptyUntilClicked)
{
    makeTable("Flag", {{"Nr", dao::FieldType::Long, 0}, {"Navn", dao::FieldType::Text, 30}, {"Aktiv", dao::FieldType::Boolean, 0}},
              "Nr", QString());
    db.execute("INSERT INTO Flag (Nr, Navn) VALUES (1, 'a')");
    db.execute("INSERT INTO Flag (Nr, Navn, Aktiv) VALUES (2, 'b', True)");
    DataControl flags;
    flags.setDatabase(db);
    flags.setRecordSource("SELECT * FROM Flag ORDER BY Nr");
    QLineEdit navn;
    QCheckBox aktiv;
    flags.bind(&navn, "Navn");
    flags.bind(&aktiv, "Aktiv");
    flags.refresh();
    EXPECT_EQ(aktiv.checkState(), Qt::Unchecked);
    EXPECT_FALSE(aktiv.isTristate());

    typeInto(navn, "c");
    ASSERT_TRUE(flags.moveNext());
    EXPECT_EQ(stored("SELECT Aktiv FROM Flag WHERE Nr = 1"), "Null") << "an untouched box writes nothing";
    EXPECT_EQ(stored("SELECT Navn FROM Flag WHERE Nr = 1"), "c");
    EXPECT_EQ(aktiv.checkState(), Qt::Checked);

    ASSERT_TRUE(flags.movePrevious());
    aktiv.click();
    aktiv.click();
    EXPECT_EQ(aktiv.checkState(), Qt::Unchecked) << "two clicks pass through no third state";
    ASSERT_TRUE(flags.moveNext());
    EXPECT_EQ(lookup("SELECT Aktiv FROM Flag WHERE Nr = 1").isNull(), false) << "a clicked box writes no or yes";
    EXPECT_EQ(lookup("SELECT Aktiv FROM Flag WHERE Nr = 1").numberValue(), 0);
}

// No events run while a data control shows a row: the code that shows it goes on with the
// controls as they stood. A handler of a bound box's change (or of the move) that lets them run
// is a programming error, which the pump throws; once the row is shown they run.
TEST_F(DataControlTest, EventsLetRunWhileARowIsShownThrow)
{
    QLineEdit navn;
    ds.bind(&navn, "Navn");
    QStringList pumps;
    auto pump = [&pumps] {
        try {
            letPendingEventsRun();
            pumps << "ran";
        } catch (const std::logic_error&) {
            pumps << "thrown";
        }
    };
    QObject::connect(&navn, &QLineEdit::textChanged, pump);
    QObject::connect(&ds, &DataControl::reposition, pump);
    ds.refresh();
    ASSERT_TRUE(ds.moveNext());
    navn.setText("Tårnfalken");
    ds.bindingOf(&navn)->setDataChanged(true);
    onValidate = [](ValidateEvent& e) { e.save = false; }; // the edit dropped shows the row again
    ASSERT_TRUE(ds.moveNext());
    EXPECT_EQ(pumps, (QStringList{"thrown", "thrown", "thrown", "thrown", "ran", "thrown", "thrown", "thrown"}));
    EXPECT_NO_THROW(letPendingEventsRun());
}

TEST_F(DataControlTest, AFailedWriteKeepsTheRowAndTheEdit)
{
    QLineEdit navn;
    ds.bind(&navn, "Navn");
    ds.refresh();
    typeInto(navn, "Ørnen"); // the name of loft 9: unique
    try {
        ds.moveNext();
        FAIL() << "the duplicate must raise";
    } catch (const dao::DaoError& e) {
        EXPECT_EQ(e.number(), dao::jet::DuplicateKey);
    }
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 5);
    EXPECT_EQ(navn.text(), "Ørnen");
    EXPECT_TRUE(ds.bindingOf(&navn)->dataChanged());
    EXPECT_FALSE(ds.recordset().editing());
}

// A window of two tabs: "Navn" with a box, and "Kode" with the box "Kode nr.".
struct KodeOnItsTab {
    QWidget window;
    QTabWidget* tabs = new QTabWidget(&window);
    QLineEdit* first = new QLineEdit;
    QWidget* page = new QWidget;
    QLineEdit* kode = new QLineEdit(page);
    KodeOnItsTab()
    {
        tabs->addTab(first, "Navn");
        (new QFormLayout(page))->addRow("&Kode nr. :", kode);
        tabs->addTab(page, "Kode");
    }
    // `ds` in the window with `bound` bound to Kodenr; the window shown and active, the keyboard
    // in "Navn".
    [[nodiscard]] bool show(DataControl& ds, QLineEdit* bound)
    {
        ds.setParent(&window);
        ds.bind(bound, "Kodenr");
        ds.refresh();
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!test::waitForWindowActive(&window))
            return false;
        first->setFocus();
        return true;
    }
};

// A value no check of its box saw (a box the window fills itself) that its field cannot take: the
// database's refusal names the box a person reads, and once it is told the box's tab is shown and
// the keyboard is in it, its text selected. A hidden box filled from another points at that one.
TEST_F(DataControlTest, ARefusalOfTheDatabaseNamesTheBoxAndHandsItTheKeyboardOnItsTab)
{
    for (const bool hiddenCopy : {false, true}) {
        SCOPED_TRACE(hiddenCopy ? "a hidden copy" : "the box itself");
        KodeOnItsTab w;
        QTabWidget* tabs = w.tabs;
        QLineEdit* kode = w.kode;
        QLineEdit* bound = kode;
        if (hiddenCopy) {
            bound = new QLineEdit(w.page);
            bound->hide();
            refusalShownIn(bound, kode);
        }
        ASSERT_TRUE(w.show(ds, bound));
        kode->setText("abc");
        bound->setText("abc");
        ds.bindingOf(bound)->setDataChanged(true);
        try {
            ds.updateRecord();
            ADD_FAILURE() << "the write must raise";
        } catch (const dao::DaoError& e) {
            EXPECT_EQ(e.number(), dao::jet::ConversionError);
            EXPECT_EQ(e.text(), QStringLiteral("Fejl ved konvertering af datatype.\r\n\r\nFelt: Kode nr."));
        }
        EXPECT_EQ(tabs->currentIndex(), 0) << "nothing moves before the refusal is told";
        // A step of the next events: it comes at once, or not at all.
        EXPECT_TRUE(QTest::qWaitFor([kode] { return kode->hasFocus(); }, 5000))
            << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(kode->selectedText(), "abc");
        EXPECT_EQ(stored("SELECT Kodenr FROM Slag ORDER BY Kodenr"), "5");
        ds.setParent(nullptr);
        ds.discard();
    }
}

// The refusal told in a message box on the screen, as the program tells it: while the box is up
// the window stays on its tab with its keyboard where it was; once the box is answered the box
// refused is shown and has the keyboard.
TEST_F(DataControlTest, ARefusalToldInAMessageBoxMovesNothingBeneathIt)
{
    KodeOnItsTab w;
    QWidget& window = w.window;
    QTabWidget* tabs = w.tabs;
    QLineEdit* kode = w.kode;
    ASSERT_TRUE(w.show(ds, kode));
    kode->setText("abc");
    ds.bindingOf(kode)->setDataChanged(true);

    // The box on the screen; once it has the keyboard, the window under it is looked at and the
    // box answered by Escape, as a person answers it.
    int tabUnderTheBox = -1;
    QWidget* keyboardUnderTheBox = nullptr;
    test::ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    ui.setShowOnScreen([&](const test::ScriptedInteraction::Call& call) {
        QDialog box(&window);
        box.setWindowTitle(call.title);
        box.setWindowModality(Qt::ApplicationModal);
        QElapsedTimer clock;
        clock.start();
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &box, [&] {
            if (box.isActiveWindow() && tabUnderTheBox < 0) {
                tabUnderTheBox = tabs->currentIndex();
                keyboardUnderTheBox = window.focusWidget();
                if (!test::pressOnDesktop("Escape"))
                    box.reject();
            } else if (clock.elapsed() > test::eventWaitMs()) {
                ADD_FAILURE() << "the message box never took the keyboard, or Escape never came";
                box.reject();
            }
        });
        look.start(1);
        box.exec();
    });
    try {
        ds.updateRecord();
        ADD_FAILURE() << "the write must raise";
    } catch (const dao::DaoError& e) {
        showError(e.text());
    }
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl ved konvertering af datatype.\r\n\r\nFelt: Kode nr.")});
    EXPECT_EQ(tabUnderTheBox, 0) << "the tab moved beneath the message";
    EXPECT_EQ(keyboardUnderTheBox, w.first) << "the keyboard moved beneath the message";
    EXPECT_TRUE(QTest::qWaitFor([kode] { return kode->hasFocus(); }, test::eventWaitMs()))
        << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(kode->selectedText(), "abc");
    ds.setParent(nullptr);
    ds.discard();
}

// The same in a grid: the refusal names the column, and the cell goes to it.
TEST_F(DataControlTest, ARefusalOfTheDatabaseInAGridNamesTheColumnAndGoesToIt)
{
    QWidget window;
    auto* grid = new DataGrid(&window);
    GridColumn kode;
    kode.caption = "Kode nr.";
    kode.field = "Kodenr";
    GridColumn navn;
    navn.caption = "Navn";
    navn.field = "Navn";
    grid->setColumns({kode, navn});
    ds.setParent(&window);
    grid->setDataSource(&ds);
    ds.refresh();
    window.resize(400, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(test::waitForWindowActive(&window));
    grid->setFocus();
    ASSERT_TRUE(grid->moveTo(0, 1));
    grid->setColumnValue(0, Variant(QStringLiteral("abc")));
    test::ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Refused);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl ved konvertering af datatype.\r\n\r\nFelt: Kode nr.")});
    EXPECT_TRUE(QTest::qWaitFor([grid] { return grid->col() == 0; }, 5000)) << "the cell stays in column " << grid->col();
    EXPECT_EQ(grid->row(), 0);
    EXPECT_TRUE(grid->dataChanged()) << "the row stays for mending";
    grid->cancelRowEdit();
    ds.setParent(nullptr);
    ds.discard();
}

// A file opened read-only refuses every write, so no retry could store the edit: it goes, the box
// shows the row as stored, and the row can be left.
TEST_F(DataControlTest, AWriteAReadOnlyFileRefusesDropsTheEdit)
{
    dao::Database readOnly = dao::Workspace::defaultWorkspace().openDatabase(db.name(), false, true, QString());
    ds.setDatabase(readOnly);
    QLineEdit navn;
    ds.bind(&navn, "Navn");
    ds.refresh();
    test::ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    typeInto(navn, "Vandfalken");
    ASSERT_EQ(ui.texts().size(), 1) << "told once, at the first key";
    EXPECT_EQ(ui.texts().first(), dao::DaoError::of(dao::jet::ReadOnly).text());
    try {
        ds.moveNext();
        FAIL() << "the write must be refused";
    } catch (const dao::DaoError& e) {
        EXPECT_TRUE(dao::isReadOnlyRefusal(e)) << e.number();
    }
    EXPECT_EQ(navn.text(), "Falken");
    EXPECT_FALSE(ds.bindingOf(&navn)->dataChanged());
    EXPECT_TRUE(ds.moveNext());
    EXPECT_EQ(navn.text(), "Høgen");
    ds.close();
    readOnly.close();
    EXPECT_EQ(stored("SELECT Navn FROM Slag WHERE Kodenr = 5"), "Falken");
}

TEST_F(DataControlTest, ClosingTheWindowsControlsWritesTheirPendingEdits)
{
    QWidget window;
    ds.setParent(&window);
    QLineEdit navn(&window);
    ds.bind(&navn, "Navn");
    ds.refresh();
    typeInto(navn, "Vandfalken");
    EXPECT_TRUE(CloseDataControls(&window));
    EXPECT_EQ(log.filter("validate"), QStringList{"validate 11 save=1"});
    EXPECT_EQ(stored("SELECT Navn FROM Slag WHERE Kodenr = 5"), "Vandfalken");
    EXPECT_FALSE(ds.hasRecordset());
    ds.setParent(nullptr);
}

TEST_F(DataControlTest, DeleteMovesToTheNextRowOrTheLast)
{
    ds.refresh();
    ds.fetchAll();
    ds.findFirst("Kodenr = 7");
    EXPECT_TRUE(ds.deleteCurrent());
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 9);
    EXPECT_TRUE(ds.deleteCurrent());
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 5);
    EXPECT_EQ(ds.fetchedRows(), 1);
    EXPECT_TRUE(ds.deleteCurrent());
    EXPECT_FALSE(ds.hasCurrentRow());
    EXPECT_EQ(ds.fetchedRows(), 0);
}

// Read again from the same source, the control stays on its record (by its key, not its row
// number), or where that record went (deleted through the control's own connection, whose write
// makes the row's values read again) on no row, none taking its place; another source starts on its
// first row.
TEST_F(DataControlTest, RefreshKeepsTheCurrentRecord)
{
    const struct {
        const char* name;
        dao::RecordsetType type;
        int current;
        const char* meanwhile; // a change made through the control's own connection
        const char* source;    // read from then, empty: the same
        int after;
    } cases[] = {
        {"a row before it deleted", dao::RecordsetType::Dynaset, 7, "DELETE FROM Slag WHERE Kodenr = 5", "", 7},
        {"a row before it added", dao::RecordsetType::Dynaset, 7, "INSERT INTO Slag (Kodenr, Navn) VALUES (6, 'Duen')", "", 7},
        {"itself renamed", dao::RecordsetType::Dynaset, 7, "UPDATE Slag SET Navn = 'Glenten' WHERE Kodenr = 7", "", 7},
        // No other record takes a gone one's place (0: none current).
        {"itself deleted", dao::RecordsetType::Dynaset, 7, "DELETE FROM Slag WHERE Kodenr = 7", "", 0},
        {"itself deleted, the last", dao::RecordsetType::Dynaset, 9, "DELETE FROM Slag WHERE Kodenr = 9", "", 0},
        {"a snapshot's, a row before it deleted", dao::RecordsetType::Snapshot, 7, "DELETE FROM Slag WHERE Kodenr = 5", "", 7},
        {"another source", dao::RecordsetType::Dynaset, 9, "", "SELECT * FROM Slag WHERE Kodenr > 5 ORDER BY Kodenr", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM Slag");
        for (auto [kodenr, navn] : {std::pair{5, "Falken"}, std::pair{7, "Høgen"}, std::pair{9, "Ørnen"}})
            addSlag(kodenr, QString::fromUtf8(navn));
        DataControl control;
        control.setDatabase(db);
        control.setRecordsetType(c.type);
        control.setRecordSource("SELECT * FROM Slag ORDER BY Kodenr");
        control.refresh();
        ASSERT_TRUE(control.findFirst("Kodenr = ?", {Variant(c.current)}));
        if (*c.meanwhile)
            db.execute(QString::fromUtf8(c.meanwhile));
        if (*c.source)
            control.setRecordSource(c.source);
        control.refresh();
        if (c.after == 0) {
            EXPECT_FALSE(control.hasCurrentRow());
            EXPECT_TRUE(control.currentGone());
            continue;
        }
        ASSERT_TRUE(control.hasCurrentRow());
        EXPECT_EQ(control.recordset().value("Kodenr").numberValue(), c.after);
    }
}

TEST_F(DataControlTest, RowsAreReadInBatchesWithoutMovingTheCurrentRow)
{
    db.execute("DELETE FROM Slag");
    pv::dao::Transaction tx(db);
    for (int i = 1; i <= 600; ++i)
        addSlag(i, QStringLiteral("Slag %1").arg(i));
    tx.commit();
    ds.refresh();
    ds.findFirst("Kodenr = 3");
    EXPECT_EQ(ds.fetchMore(256), 256);
    EXPECT_EQ(ds.fetchMore(256), 256);
    EXPECT_TRUE(ds.canFetchMore());
    EXPECT_EQ(ds.fetchMore(256), 88);
    EXPECT_FALSE(ds.canFetchMore());
    EXPECT_EQ(ds.recordset().value("Kodenr").numberValue(), 3);
    EXPECT_EQ(ds.currentRow(), 2);
    EXPECT_EQ(ds.rowValues(599).at(1).rawText(), "Slag 600");
    EXPECT_EQ(ds.rowOf(ds.rowBookmark(400)), 400);
}

TEST_F(DataControlTest, BindDataControlsRefreshesEveryControlAndPassesOverErrors)
{
    QWidget window;
    auto* good = new DataControl(&window, "DataSource1");
    good->setRecordSource("Slag");
    auto* bad = new DataControl(&window, "DataSource2");
    bad->setRecordSource("SELECT * FROM Findes_ikke");
    auto* empty = new DataControl(&window, "DataSource3");
    bool busyDuringRefresh = false;
    QObject::connect(good, &DataControl::reposition, [&] { busyDuringRefresh = busyCount() > 0; });

    BindDataControls(&window, db);
    EXPECT_TRUE(good->hasCurrentRow());
    EXPECT_TRUE(busyDuringRefresh);
    EXPECT_EQ(busyCount(), 0);
    EXPECT_FALSE(bad->hasRecordset());
    EXPECT_FALSE(empty->hasRecordset());
    EXPECT_TRUE(bad->database().isOpen()) << "the database is set even when the source fails";
}

} // namespace
} // namespace pv::forms
