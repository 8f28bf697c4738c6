/*
 * Takes an entry file from the diskette through the data import dialog and checks that it is
 * booked to the right loft and race. The dialog is never shown: the test sets the list and presses
 * the button directly.
 */
#include "core/session.h"
#include "federation_import/import_items.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "member_exchange/ui/install.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"

#include <QListWidget>
#include <QPushButton>

namespace pv::members {
namespace {

class EntryFile : public test::ImportFixture {
protected:
    EntryFile()
    {
        session().Db = club.db;
        setClub(QStringLiteral("123"));
        club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (7, 'Hansen')");
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn) VALUES ('012-24-0815', 'Hansen', 'X', 'U')");
        // This name ends the summary line, "Uge 7, 91 Hamburg".
        club.exec("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('101', 'Hamburg')");
        // The entry file carries just 91, and it must find this race under the longer colour code
        // 9101.
        club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Station, Regi) VALUES (7, '9101', '101', 'Qvn')");
    }
    ~EntryFile() override { session().Db = dao::Database(); }
};

// The entry file on the diskette, picked as the sixth item of the data import and booked.
TEST_F(EntryFile, PickedFromTheDataImportDialogAndBooked)
{
    shell::ScopedRegistry installed;
    install(installed);
    // First line: loft 7 in three places, then club 123. Second line: a 1, week 07, race 91, the
    // ring and ten blanks, 26 characters in all.
    writeFile(QStringLiteral("ANM007.TXT"), QStringLiteral("0  7123\r\n10791012-24-0815          \r\n"));
    ui.setNextAnswer(Answer::Ok);
    fedimport::INDLAES_DATA d;
    auto* list = d.findChild<QListWidget*>(QStringLiteral("List1"));
    // Stops the test here if the list is shorter, as item(5) would then be null.
    ASSERT_EQ(list->count(), 6);
    QListWidgetItem* item = list->item(5);
    EXPECT_EQ(item->text(), fedimport::kAnmeldelser);
    list->setCurrentItem(item);
    // Setting the current item does not send itemClicked, which comes from a mouse click, so it is
    // sent by hand.
    emit list->itemClicked(item);
    d.findChild<QPushButton*>(QStringLiteral("Indlaes"))->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Importen er færdig. Data importeret for følgende flyvninger:\r\nUge 7, 91 Hamburg")});
    EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM Deltagere WHERE SlagRef = 'Hansen' AND RgnKilde = 'M'")), 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace
} // namespace pv::members
