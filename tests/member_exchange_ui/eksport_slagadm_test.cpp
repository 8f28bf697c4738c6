/*
 * Drives the export dialog of the member program as a user would, from its menu command to the
 * files on disk and the rows in the database. The dialog is modal and holds up the test body, so
 * the clicks are made in a timer callback that runs inside the dialog's own event loop.
 */
#include "core/session.h"
#include "core/settings.h"
#include "member_exchange/ui/EksportSlagadm.h"
#include "member_exchange/ui/install.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace pv::members {
namespace {

class EksportDialog : public test::ImportFixture {
protected:
    EksportDialog()
    {
        // The dialog is given no database by the test, so the session must hold it before the
        // command runs.
        session().Db = club.db;
        club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (7, 'Hansen')");
        club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (12, 'Jensen')");
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn, Lnr) VALUES ('012-24-0815', 'Hansen', 'X', 'U', 815)");
    }
    // Runs before the base fixture is taken down, so the session lets go of the database while it
    // still exists.
    ~EksportDialog() override { session().Db = dao::Database(); }
    template <typename W>
    static W* child(QWidget* d, const char* name) { return d->findChild<W*>(QString::fromLatin1(name)); }
};

// From the menu entry, as a new user goes: loft 7's inventory exported to a folder, then the file
// imported into loft 12 (once the pigeon has left loft 7). The folder is remembered.
TEST_F(EksportDialog, ExportTheInventoryThenImportItIntoAnotherLoft)
{
    shell::ScopedRegistry installed;
    install(installed);
    const QString target = disk.filePath(QStringLiteral("ud"));
    QDir().mkpath(target);
    bool ran = false;
    // Must be queued before runCommand, which does not return until the dialog closes.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<EksportSlagadm*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test; the check of ran afterwards
        // catches that.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Eksporter til medlemsprogram"));
        auto* loft = child<QComboBox>(d, "cmbSlag");
        EXPECT_EQ(loft->count(), 2);
        // Two lofts are listed, but none is chosen when the dialog opens.
        EXPECT_EQ(loft->currentText(), QString());
        EXPECT_EQ(child<QLineEdit>(d, "txtDestination")->text(), QStringLiteral("A:\\"));
        EXPECT_TRUE(child<QRadioButton>(d, "optQvn")->isChecked());
        auto* importer = child<QPushButton>(d, "cmdImporter");
        EXPECT_FALSE(importer->isEnabled());
        child<QLineEdit>(d, "txtDestination")->setText(target);
        child<QRadioButton>(d, "optDueBest")->click();
        // The import button becomes usable with the inventory choice.
        EXPECT_TRUE(importer->isEnabled());
        // Index 0 is loft 7, whose number gives the file name DUER007.TXT; index 1 below is loft
        // 12.
        loft->setCurrentIndex(0);
        child<QPushButton>(d, "cmdOK")->click();
        EXPECT_TRUE(QFile::exists(QDir(target).filePath(QStringLiteral("DUER007.TXT"))));
        // Loft 12 takes the file once the pigeon has left loft 7.
        club.exec("DELETE FROM Duebestand");
        loft->setCurrentIndex(1);
        importer->click();
        child<QPushButton>(d, "cmdAnnuller")->click();
        ran = true;
    });
    installed.runCommand(QStringLiteral("mnuEksporterSlagadm"));
    EXPECT_TRUE(ran);
    // Neither the export nor the import may show a message, so any text here is printed with the
    // failure.
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM Duebestand WHERE SlagRef = 'Jensen' AND [Ring nummer] = '012-24-0815'")), 1);
    EXPECT_EQ(settings::medlFileExpPos(), target);
}

} // namespace
} // namespace pv::members
