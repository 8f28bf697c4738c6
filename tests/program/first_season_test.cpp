// A club's first season driven through the whole program as its secretary does it: the real main
// window with every install, on the empty database the program ships, only keys and clicks.
#include "app/program/install_all.h"
#include "backup/ui/Backup.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "platform/shell/registry.h"
#include "printing/ui/Udskrivbox.h"
#include "races/ui/NyKapfl.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/system_fakes.h"
#include "tests/support/window_testing.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

using Rows = QList<QStringList>;

// The program folder as the build lays it out, with the empty club database, and a diskette
// folder holding the federation's season start.
class FirstSeason : public WholeProgram {
protected:
    FirstSeason()
    {
        QDir().mkpath(diskette());
        QFile::copy(sampleSeasonStartFile(), QDir(diskette()).filePath(QStringLiteral("KAR217.DAT")));
        folder.write(QStringLiteral("CONFIG.INI"),
                     "[Generelt]\r\nLand=DK\r\n[Diskette]\r\nFolder=" + diskette().toLocal8Bit() + "\r\n");
        installProgram();
    }

    QString diskette() const { return folder.filePath(QStringLiteral("Diskette A")); }

    // One row of texts per row of the query on the program's own database connection.
    Rows rows(const QString& sql)
    {
        Rows out;
        dao::Recordset rs = session().Db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Variant v = rs.value(i);
                row << (v.isNull() || v.isEmpty() ? QStringLiteral("NULL")
                        : v.isText()              ? v.rawText()
                                                  : QString::number(v.numberValue(), 'g', 12));
            }
            out << row;
        }
        return out;
    }

    // The active child window of the main window.
    QWidget* activeChild() const
    {
        QMdiSubWindow* sub = appl->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // Shows the tab of that caption by a click on it.
    static void showTab(QWidget* window, const QString& caption)
    {
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == caption) {
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                    ASSERT_EQ(tabs->currentIndex(), i) << caption.toStdString();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no tab " << caption.toStdString();
    }

    // Loft dialog of the current loft of the loft list (Enter): rings from `first` to `last`
    // made on the pigeon tab, then all of them stamped vaccinated and active by a Ctrl-click on
    // the header of the active column.
    void registerPigeons(const QString& first, const QString& last)
    {
        person::key(Qt::Key_Return);
        QWidget* loft = activeChild();
        ASSERT_NE(loft, nullptr);
        ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
        showTab(loft, QStringLiteral("Duebestand"));
        person::type(person::find(loft, QStringLiteral("Lnummer(0)")), first);
        person::type(person::find(loft, QStringLiteral("Lnummer(1)")), last);
        person::click(person::find(loft, QStringLiteral("Command2")));
        showTab(loft, QStringLiteral("Vaccination"));
        person::type(person::find(loft, QStringLiteral("vacKontrollant")), QString::fromUtf8("Dyrlæge Holm"));
        auto* grid = person::find<QTableView>(loft, QStringLiteral("dbgVac"));
        QHeaderView* header = grid->horizontalHeader();
        const int aktiv = 6;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(header->sectionViewportPosition(aktiv) + header->sectionSize(aktiv) / 2, header->height() / 2));
        person::click(person::find(loft, QStringLiteral("Command1")));
    }
};

TEST_F(FirstSeason, EveryMenuEntryIsEnabledOnTheShippedDatabase)
{
    start();
    int entries = 0;
    for (QMenu* menu : appl->menuBar()->findChildren<QMenu*>()) {
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator())
                continue;
            ++entries;
            EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
        }
    }
    EXPECT_GT(entries, 20); // the menus were there to look at
}

TEST_F(FirstSeason, ARaceWeekFromTheSeasonStartToTheWeeklyReport)
{
    start();
    Appl* main = appl.get();

    // Filer > Importer fra Qvn...: the season start from the diskette, the club number typed.
    person::whenModal<fedimport::INDLAES_DATA>([&](fedimport::INDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(QString::fromUtf8("Diskette m. sæsonstart"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        // In Denmark the federation's items switch to the internet; the file is on the diskette.
        person::click(person::find<QRadioButton>(d, QStringLiteral("optDiskette")));
        ui->setNextAnswer(Answer::Yes);
        ui->setNextInput(QStringLiteral("217"));
        ui->setNextAnswer(Answer::Ok);
        person::click(person::find(d, QStringLiteral("Indlaes")));
    });
    person::menu(main, 'f', 'i');
    ASSERT_EQ(ui->texts().last(), QString::fromUtf8("Importen er færdig"));
    EXPECT_EQ(rows("SELECT Forening FROM Generelt"), Rows{{"217"}});
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(CHR) FROM Slag"), (Rows{{"12", "12"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Stationer"), Rows{{"6"}});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Afstandsliste"), Rows{{"72"}});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kapflyvninger"), Rows{{"7"}});
    ui->clear();

    // Vis > Slag: this year's rings of two lofts, vaccinated and active.
    person::menu(main, 'v', 's');
    ASSERT_EQ(activeChild()->objectName(), QStringLiteral("SlagList"));
    registerPigeons(QStringLiteral("0001"), QStringLiteral("0006"));
    ASSERT_EQ(activeChild()->objectName(), QStringLiteral("SlagList"));
    person::key(Qt::Key_Down);
    registerPigeons(QStringLiteral("0011"), QStringLiteral("0016"));
    EXPECT_EQ(rows("SELECT SlagRef, COUNT(*), MIN([Ring nummer]), SUM(IIf(Aktiv = 'X' And VaccKontrollant1 = 'Dyrlæge Holm', 1, 0)) "
                   "FROM Duebestand GROUP BY SlagRef ORDER BY MIN([Ring nummer])"),
              (Rows{{"Søren Østergaard", "6", "217-26-0001", "6"}, {"Hanne og Per Lund", "6", "217-26-0011", "6"}}));
    EXPECT_EQ(ui->texts(), QStringList());

    // Vis > Kapflyvninger, "&Ny": a private race of week 20 from Padborg, released at 8.
    person::menu(main, 'v', 'k');
    QWidget* raceList = activeChild();
    ASSERT_EQ(raceList->objectName(), QStringLiteral("KapflyvningerList"));
    person::whenModal<races::NyKapfl>([&](races::NyKapfl* d) {
        person::type(person::find(d, QStringLiteral("Uge")), QStringLiteral("20"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("82"));
        person::click(person::find(d, QStringLiteral("cmdOpret")));
    });
    person::click(person::find(raceList, QStringLiteral("cmdNew")));
    QWidget* race = activeChild();
    ASSERT_EQ(race->objectName(), QStringLiteral("KapflyvningerDialog"));
    person::type(person::find(race, QStringLiteral("DBCombo2")), QString());
    person::key(Qt::Key_Down);
    person::type(person::find(race, QStringLiteral("Slipdato")), QStringLiteral("160526"));
    person::type(person::find(race, QStringLiteral("SlipTid")), QStringLiteral("0800"));
    person::key(Qt::Key_Tab);
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Regi, Station, Format(SlipDato, 'dd-mm-yyyy'), Format(Sliptid, 'hh:nn') FROM Kapflyvninger "
                   "WHERE Uge = 20 AND Farvekode = '82 - Privat'"),
              (Rows{{"Privat", "102", "16-05-2026", "08:00"}}));

    // Entries: loft 1 by serial in the serial box, loft 2 by choosing in its list and "Anmeld".
    showTab(race, QStringLiteral("Anmeldelse af duer"));
    person::type(person::find(race, QStringLiteral("DBCombo1")), QStringLiteral("001"));
    for (const QString& serial : {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}) {
        person::type(person::find(race, QStringLiteral("TastLnr")), serial);
        person::key(Qt::Key_Return);
    }
    person::type(person::find(race, QStringLiteral("DBCombo1")), QStringLiteral("002"));
    person::key(Qt::Key_Tab);
    auto* pigeons = person::find<QListWidget>(race, QStringLiteral("DBList1"));
    ASSERT_EQ(pigeons->count(), 6);
    QTest::mouseClick(pigeons->viewport(), Qt::LeftButton, {}, pigeons->visualItemRect(pigeons->item(0)).center());
    QTest::mouseClick(pigeons->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      pigeons->visualItemRect(pigeons->item(3)).center());
    person::click(person::find(race, QStringLiteral("btnTilmeld")));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT SlagRef, COUNT(*), MIN([Ring nummer]), MAX([Ring nummer]) FROM Deltagere GROUP BY SlagRef "
                   "ORDER BY MIN([Ring nummer])"),
              (Rows{{"Søren Østergaard", "3", "217-26-0001", "217-26-0003"},
                    {"Hanne og Per Lund", "4", "217-26-0011", "217-26-0014"}}));

    // Clocks: every loft's clock 01 set on Friday evening and checked on Saturday evening.
    showTab(race, QStringLiteral("Uroplysninger"));
    person::type(person::find(race, QStringLiteral("Startdato")), QStringLiteral("150526"));
    person::type(person::find(race, QStringLiteral("Starttid")), QStringLiteral("200000"));
    person::type(person::find(race, QStringLiteral("Kontroldato")), QStringLiteral("160526"));
    person::type(person::find(race, QStringLiteral("Kontroltid")), QStringLiteral("200000"));
    person::click(person::find(race, QStringLiteral("cmdOpretUre")));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*), MIN([Ur nr]), Format(MIN([Start dato]), 'dd-mm-yyyy') FROM Uroplysninger WHERE UgeRef = 20"),
              (Rows{{"12", "01", "15-05-2026"}}));

    // Arrivals: the time the clock showed, row by row (day 1 and clock 01 stand already).
    showTab(race, QStringLiteral("Hjemk. og plac."));
    const QStringList arrivals[] = {{"102510", "102655", "103140"}, {"102605", "102720", "104005", "110230"}};
    for (int loft = 0; loft < 2; ++loft) {
        person::type(person::find(race, QStringLiteral("DB_Slag")), QStringLiteral("00%1").arg(loft + 1));
        auto* grid = person::find<QTableView>(race, QStringLiteral("DBGrid3"));
        ASSERT_EQ(grid->model()->rowCount(), arrivals[loft].size());
        // Six digits complete a time and the cursor goes down by itself.
        person::clickCell(grid, 0, 9);
        for (const QString& arrival : arrivals[loft])
            person::typeKeys(arrival);
    }
    EXPECT_EQ(ui->texts(), QStringList());

    // "Udskriv" on the tab: the print form on the race result, shown on the screen and saved as PDF.
    person::click(person::find(race, QStringLiteral("cmdPrintRes")));
    QWidget* printForm = activeChild();
    ASSERT_EQ(printForm->objectName(), QStringLiteral("Udskrift"));
    person::whenModal<printing::Udskrivbox>([&](printing::Udskrivbox* box) {
        person::click(person::find(box, QString::fromUtf8("OptionSkærm")));
        person::click(person::find(box, QStringLiteral("Udskriv")));
    });
    person::click(person::find(printForm, QStringLiteral("Command7")));
    QWidget* viewer = activeChild();
    ASSERT_EQ(viewer->objectName(), QStringLiteral("ReportForm"));
    const QString pdf = folder.filePath(QStringLiteral("kapflyvning.pdf"));
    ui->setNextPath(pdf);
    person::click(person::find(viewer, QStringLiteral("cmdGemPdf")));
    EXPECT_EQ(ui->texts(), QStringList());
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
    EXPECT_EQ(rows("SELECT [Ring nummer], Format(HjemKomst, 'hh:nn:ss'), Døgn, [Ur nr], [Meter / min] > 800 "
                   "FROM Deltagere ORDER BY [Ring nummer]"),
              (Rows{{"217-26-0001", "10:25:10", "1", "01", "-1"}, {"217-26-0002", "10:26:55", "1", "01", "-1"},
                    {"217-26-0003", "10:31:40", "1", "01", "-1"}, {"217-26-0011", "10:26:05", "1", "01", "-1"},
                    {"217-26-0012", "10:27:20", "1", "01", "-1"}, {"217-26-0013", "10:40:05", "1", "01", "-1"},
                    {"217-26-0014", "11:02:30", "1", "01", "-1"}}));
    // The result was computed for the print: the placings follow the speeds.
    EXPECT_EQ(rows("SELECT [Ring nummer], Placering FROM Deltagere ORDER BY [Meter / min] DESC"),
              (Rows{{"217-26-0011", "1"}, {"217-26-0001", "2"}, {"217-26-0012", "3"}, {"217-26-0002", "4"},
                    {"217-26-0003", "5"}, {"217-26-0013", "6"}, {"217-26-0014", "7"}}));

    // Filer > Gem backup: the week saved into a folder of its own.
    const QString backupFolder = folder.filePath(QStringLiteral("Backup"));
    QDir().mkpath(backupFolder);
    const auto weekIn = [&](backup::Backup* d, const char* button) {
        person::type(person::find(d, QStringLiteral("Uge")), QStringLiteral("20"));
        person::type(person::find(d, QStringLiteral("txtDestination")), backupFolder);
        person::click(person::find(d, QString::fromUtf8(button)));
    };
    person::whenModal<backup::Backup>([&](backup::Backup* d) {
        ui->setNextAnswer(Answer::Ok);
        weekIn(d, "cmdGem");
        person::click(person::find(d, QStringLiteral("cmdLuk")));
    });
    person::menu(main, 'f', 'g');
    EXPECT_EQ(ui->texts(), QStringList{"Backup-kopiering færdig."});
    EXPECT_EQ(QDir(backupFolder).entryList(QDir::Files), QStringList{"BACKUP20.MDB"});

    // A mistake after the backup, then Filer > Læs backup puts the week back.
    // The race window stands open behind the others, third in the Vinduer menu's list.
    person::menu(main, 'n', '3');
    ASSERT_EQ(activeChild(), race);
    showTab(race, QStringLiteral("Anmeldelse af duer"));
    person::type(person::find(race, QStringLiteral("DBCombo1")), QStringLiteral("001"));
    person::clickCell(person::find<QTableView>(race, QStringLiteral("DBGrid1")), 0, 0);
    person::click(person::find(race, QStringLiteral("cmdSletAnmeldelse")));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Deltagere WHERE [Ring nummer] = '217-26-0001'"), Rows{{"0"}});
    ui->clear();
    person::whenModal<backup::Backup>([&](backup::Backup* d) {
        weekIn(d, "cmdIndlæs");
        person::click(person::find(d, QStringLiteral("cmdLuk")));
    });
    person::menu(main, 'f', 'l');
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*), MIN([Ring nummer]), SUM(IIf(HjemKomst Is Null, 0, 1)) FROM Deltagere"),
              (Rows{{"7", "217-26-0001", "7"}}));

    // Filer > Eksporter til Qvn og sektion: the week's result report for the section, onto the
    // diskette (the federation's own reports go to its secretariat service only).
    const qsizetype seasonStartFiles = QDir(diskette()).entryList(QDir::Files).size();
    person::whenModal<fedexport::UDLAES_DATA>([&](fedexport::UDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(QStringLiteral("Resultat til sektionsklub"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        person::type(person::find(d, QStringLiteral("Uge")), QStringLiteral("20"));
        person::click(person::find<QRadioButton>(d, QStringLiteral("optDiskette")));
        ui->setNextAnswer(Answer::Yes); // the season start on it may go
        ui->setNextAnswer(Answer::Ok);
        person::click(person::find(d, QStringLiteral("Udlaes")));
        person::click(person::find(d, QStringLiteral("Command2")));
    });
    person::menu(main, 'f', 'e');
    EXPECT_EQ(ui->texts(), (QStringList{QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?\r\n\r\n"
                                                          "Som diskette bruges mappen %1.\r\nJa sletter %2 i den.")
                                            .arg(QDir::toNativeSeparators(QFileInfo(diskette()).absoluteFilePath()),
                                                 seasonStartFiles == 1 ? QStringLiteral("1 fil")
                                                                       : QStringLiteral("%1 filer").arg(seasonStartFiles)),
                                        "Kapflyvningsresultater er udlæst"}));
    ASSERT_EQ(QDir(diskette()).entryList(QDir::Files), QStringList{"SEK21701.U20"});
    QFile report(QDir(diskette()).filePath(QStringLiteral("SEK21701.U20")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = report.readAll().split('\n');
    EXPECT_TRUE(lines.value(1).startsWith("18216052608:00:00102")) << lines.value(1).toStdString();
    QStringList entries;
    for (const QByteArray& line : lines)
        if (line.startsWith("28"))
            entries << QString::fromLatin1(line.mid(6, 9) + " " + line.mid(23, 6));
    EXPECT_EQ(entries, (QStringList{"217260001 102510", "217260002 102655", "217260003 103140", "217260011 102605",
                                    "217260012 102720", "217260013 104005", "217260014 110230"}));

    // Vis > Mesterskaber, "Ny": a club championship over the week's race for every loft.
    person::menu(main, 'v', 'm');
    person::click(person::find(activeChild(), QStringLiteral("cmdNew")));
    QWidget* champ = activeChild();
    ASSERT_EQ(champ->objectName(), QStringLiteral("MesterskaberDialog"));
    person::type(person::find(champ, QStringLiteral("Text1")), QStringLiteral("KM"));
    person::type(person::find(champ, QStringLiteral("Text2")), QStringLiteral("Klubmesterskab"));
    person::type(person::find(champ, QStringLiteral("Mesterskabstype")), QString());
    person::key(Qt::Key_Down);
    showTab(champ, QStringLiteral("Tildeling af kapflyvninger"));
    auto* races = person::find<QListWidget>(champ, QStringLiteral("DBList1"));
    const QList<QListWidgetItem*> ours = races->findItems(QStringLiteral("20 - 82 - Privat"), Qt::MatchStartsWith);
    ASSERT_EQ(ours.size(), 1);
    const QPoint at = races->visualItemRect(ours.first()).center();
    QTest::mouseClick(races->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(races->viewport(), Qt::LeftButton, {}, at);

    showTab(champ, QStringLiteral("Deltagende slag"));
    person::click(person::find(champ, QString::fromUtf8("cmdVælgAlle")));
    person::click(person::find(champ, QStringLiteral("Command1")));
    EXPECT_EQ(rows("SELECT Kode, Tittel, (SELECT COUNT(*) FROM MesterskaberSlag), (SELECT COUNT(*) FROM Mesterskabsdeltagere) "
                   "FROM Mesterskaber"),
              (Rows{{"KM", "Klubmesterskab", "12", "1"}}));

    // Filer > Udskriv, "Mestersk.res.": the club standings on the screen.
    ui->clear();
    person::menu(main, 'f', 'u');
    QWidget* standingsForm = activeChild();
    ASSERT_EQ(standingsForm->objectName(), QStringLiteral("Udskrift"));
    showTab(standingsForm, QStringLiteral("Mesterskaber/Statistik"));
    showTab(standingsForm, QStringLiteral("Mestersk.res."));
    person::clickCell(person::find<QTableView>(standingsForm, QStringLiteral("dbgMesterskaber")), 0, 0);
    person::whenModal<printing::Udskrivbox>([&](printing::Udskrivbox* box) {
        person::click(person::find(box, QString::fromUtf8("OptionSkærm")));
        person::click(person::find(box, QStringLiteral("Udskriv")));
    });
    person::click(person::find(standingsForm, QStringLiteral("btnPrintMesterskab")));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(activeChild()->objectName(), QStringLiteral("ReportForm"));
    // The standings were computed for the print: loft 2's pigeons flew faster.
    QStringList standings;
    for (const QStringList& r : rows("SELECT * FROM Mesterskabsresultat"))
        standings << r.value(2) + " " + r.value(7) + " " + r.value(5);
    EXPECT_EQ(standings, (QStringList{"1 02 - Hanne og Per Lund 3.705", "2 01 - Søren Østergaard 2.921"}));
}

} // namespace
} // namespace pv::test
