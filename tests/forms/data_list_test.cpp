/*
 * Checks a list and a combo that show the rows of one DataControl and hand out a key field. The
 * fixture stores 600 rows and points the control at them, but leaves the refresh to each test, so
 * the lists are attached before the rows are read. The tests choose rows by key, by number or by
 * keyboard and compare the shown text with the key; the combo's test follows the key into another
 * control's record.
 */
#include "platform/forms/data_list.h"
#include "tests/forms/forms_fixture.h"
#include "platform/dao/transaction.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace pv::forms {
namespace {

class DataListTest : public testing::FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        pv::dao::Transaction tx(db);
        // The name holds the key padded to three digits, so key 2 is "Slag 002" and the text alone
        // tells which row was found.
        for (int i = 1; i <= 600; ++i)
            addSlag(i, QStringLiteral("Slag %1").arg(i, 3, 10, QLatin1Char('0')));
        tx.commit();
        lofts.setDatabase(db);
        lofts.setRecordSource("SELECT Kodenr, Navn FROM Slag ORDER BY Kodenr");
    }
    DataControl lofts{nullptr, "R2_Slag"};
};

TEST_F(DataListTest, ALongListOpensWithItsFirstRowsAndFindsAKeyFurtherOn)
{
    DataList list;
    list.setRowSource(&lofts);
    list.setListField("Navn");
    list.setBoundColumn("Kodenr");
    // Attached before the refresh, so the model's signals are checked while the rows arrive; Fatal
    // stops the run at the first inconsistency.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    lofts.refresh();
    list.show();
    QCoreApplication::processEvents();
    EXPECT_LT(list.count(), 600) << "rows are read as they are needed";
    EXPECT_TRUE(list.boundText().isNull()) << "nothing chosen yet";

    EXPECT_TRUE(list.setBoundText(Variant(555)));
    EXPECT_EQ(list.text(), "Slag 555");
    EXPECT_EQ(list.boundText().numberValue(), 555);
    // 999 lies past the last key, 600. The failed search also drops the earlier choice of 555
    // instead of keeping it.
    EXPECT_FALSE(list.setBoundText(Variant(999)));
    EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(DataListTest, KeyPressCanSwallowTheKeyForTheDialogsOwnTypeAhead)
{
    DataList list;
    list.setRowSource(&lofts);
    list.setListField("Navn");
    lofts.refresh();
    list.show();
    QString typed;
    QObject::connect(&list, &DataList::keyPress, [&](KeyPressEvent& e) {
        typed += e.character;
        // The event comes by reference, so emptying its character here is what keeps the key from
        // the list.
        e.character = QChar();
    });
    list.setSelectedRow(0);
    QTest::keyClicks(&list, "12");
    EXPECT_EQ(typed, "12");
    EXPECT_EQ(list.selectedRow(), 0) << "the list's own key search did not run";
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.text(), "Slag 002");
    EXPECT_EQ(list.boundText().rawText(), "Slag 002") << "without a bound column the shown field is the key";
}

TEST_F(DataListTest, AComboWithoutAChoiceWritesNull)
{
    DataControl pigeons(nullptr, "R_Duer");
    pigeons.setDatabase(db);
    addDue("111-24-0001", "A", 3);
    pigeons.setRecordSource("Duer");
    DataCombo combo;
    combo.setRowSource(&lofts);
    combo.setListField("Navn");
    combo.setBoundColumn("Kodenr");
    combo.setDataSource(&pigeons, "SlagNr");
    lofts.refresh();
    pigeons.refresh();
    EXPECT_EQ(combo.currentText(), "Slag 003");
    combo.setCurrentIndex(-1);
    // The changed mark is set by hand, and updateRecord then replaces the stored 3 with Null.
    combo.setDataChanged(true);
    pigeons.updateRecord();
    EXPECT_EQ(stored("SELECT SlagNr FROM Duer"), "Null");
}

} // namespace
} // namespace pv::forms
