// A club's first season driven through the whole program as its secretary does it: the real main
// window with every install, on the empty database the program ships, only keys and clicks.
#include "app/program/install_all.h"
#include "backup/ui/Backup.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "platform/dao/database.h"
#include "platform/shell/registry.h"
#include "platform/report/report_document.h"
#include "platform/report/ui/ReportForm.h"
#include "printing/ui/Udskrivbox.h"
#include "races/ui/NyKapfl.h"
#include "tests/federation_export/golden.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/system_fakes.h"
#include "tests/support/waits.h"
#include "tests/support/window_testing.h"

#include <QCheckBox>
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

#include <algorithm>
#include <vector>

namespace pv::test {
namespace {

// The race result as printed, row by row: the speeds, corrected arrivals, points and prizes of the
// hand arithmetic below, rounded as printed; the arrival on the day after the release carries its
// date.
const std::string kPrintedResult = R"(--- Side 1 ---
Kapflyvningsresultat | Udskrevet 16-05-2026
Uge 20  KFK 82 - Privat | Rendsburg
Sluppet 16-05-2026 kl. 08:00 | Duer: 7  Slag: 2
Pl. | Slag | Ringnummer | K | Hjem | Korr. | Afstand | M/min | Point | Nr | Præmie
1 | 02 - Hanne og Per Lund | 217-26-0011 | X | 10:26:05 | 10:26:00 | 158,733 | 1087,26 | 1000,00 | 1 | 50,00
2 | 02 - Hanne og Per Lund | 217-26-0012 | X | 10:27:20 | 10:27:15 | 158,733 | 1078,03 | 991,51 | 2 | 50,00
3 | 01 - Søren Østergaard | 217-26-0001 | X | 10:25:10 | 10:25:14 | 156,413 | 1077,03 | 990,58 | 1 | 20,00
4 | 01 - Søren Østergaard | 217-26-0002 | X | 10:26:55 | 10:26:59 | 156,413 | 1064,20 | 978,79 | 2
5 | 02 - Hanne og Per Lund | 217-26-0013 | X | 10:44:50 | 10:44:44 | 158,733 | 963,53 | 886,20 | 3
6 | 01 - Søren Østergaard | 217-26-0003 | X | 21:52:40 | 21:52:46 | 156,413 | 190,75 | 175,44 | 3
7 | 02 - Hanne og Per Lund | 217-26-0014 | X | 17-05 06:12:30 | 17-05 06:12:17 | 158,733 | 175,92 | 161,80 | 4
Placerede duer: 7 | Præmier i alt: 120,00
Side 1 af 1
)";

// One pigeon's race result worked out by hand, in placing order (placings 1, 2, 3, ...): the
// arrival as typed with its day, the corrected arrival and the flying time as shown, the speed and
// points unrounded, the prize won and the number of prizes; for the private race also the loft's
// placing, the pigeon's place in its loft and the loft's distance in metres (7 digits).
struct HandResult {
    const char* ring;
    const char* arrival;
    const char* corrected;
    const char* time;
    double speed;
    double points;
    const char* prize;
    int prizes;
    int loftPlacing = 0;
    int inLoft = 0;
    const char* metres = nullptr;
};

// The race's entries as computed, in the columns of `kComputed`, ordered by placing, against the
// hand results.
const char* const kComputed = "SELECT [Ring nummer], Format(HjemKomst, 'hh:nn:ss') & ' ' & Døgn, "
                              "Format([Korrigeret hjemkomst], 'hh:nn:ss'), Tid, [Meter / min], Placering, Point, Præmie, "
                              "AntPræmier, SlagPlac, Slagnr FROM Deltagere ";
void expectHandResults(const Rows& computed, const std::vector<HandResult>& hand)
{
    ASSERT_EQ(computed.size(), qsizetype(hand.size()));
    for (std::size_t i = 0; i < hand.size(); ++i) {
        const HandResult& e = hand[i];
        const QStringList& r = computed[qsizetype(i)];
        SCOPED_TRACE(e.ring);
        EXPECT_EQ(r.mid(0, 4), (QStringList{e.ring, e.arrival, e.corrected, e.time}));
        EXPECT_NEAR(r[4].toDouble(), e.speed, 0.0005);
        EXPECT_EQ(r[5].toInt(), int(i) + 1);
        EXPECT_NEAR(r[6].toDouble(), e.points, 0.0005);
        EXPECT_EQ(r.mid(7, 2), (QStringList{e.prize, QString::number(e.prizes)}));
        if (e.loftPlacing > 0) {
            EXPECT_EQ(r.mid(9, 2), (QStringList{QString::number(e.loftPlacing), QString::number(e.inLoft)}));
        }
    }
}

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


    // Shows the tab of that caption by a click on it.
    static void showTab(QWidget* window, const QString& caption) { person::showTab(window, caption); }

    // The columns "Hjemkomst", "Døgn" and "M/min" of the race's arrivals grid.
    static constexpr int kHjemkomst = 9;
    static constexpr int kDoegn = 10;
    static constexpr int kSpeed = 12;

    // On the race's tab "Hjemk. og plac.": the loft typed in its box, then its pigeons' arrivals as
    // the clock showed them, six digits each, from the first row down (the cursor goes down by
    // itself); a pigeon home on the next morning, in the row after them, gets 2 in "Døgn" first.
    // On the loft's last pigeon the cursor cannot go down: Enter stores the time.
    static void typeArrivals(QWidget* race, const QString& loft, const QStringList& sameDay, const QString& nextMorning = {})
    {
        person::type(person::find(race, QStringLiteral("DB_Slag")), loft);
        auto* grid = person::find<QTableView>(race, QStringLiteral("DBGrid3"));
        person::clickCell(grid, 0, kHjemkomst);
        for (const QString& arrival : sameDay)
            person::typeKeys(arrival);
        if (!nextMorning.isEmpty()) {
            person::clickCell(grid, int(sameDay.size()), kDoegn);
            person::typeKeys(QStringLiteral("2"));
            person::clickCell(grid, int(sameDay.size()), kHjemkomst);
            person::typeKeys(nextMorning);
        }
        person::key(Qt::Key_Return);
    }

    // The print box, once it comes up: "Skærm" and "Udskriv".
    static void printToScreenWhenAsked()
    {
        person::whenModal<printing::Udskrivbox>([](printing::Udskrivbox* box) {
            person::click(person::find(box, QString::fromUtf8("OptionSkærm")));
            person::click(person::find(box, QStringLiteral("Udskriv")));
        });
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

// The README's "A first season", step by step and key for key where it names keys, on a race
// whose numbers were worked out by hand below: two clocks that deviate, a pigeon home after the
// night began and one home the next morning.
//
// The figures the hand arithmetic starts from (from examples/KAR217.DAT and the steps):
//   release from Rendsburg (102) on Saturday 16-05-26 at 08:00:00, S = 28800 s into day 1;
//   distances to Rendsburg: loft 001 156413 m, loft 002 158733 m;
//   night of week 20: from minute 1300 (21:40:00 = 78000 s) to minute 290 (04:50:00 = 17400 s),
//   430 minutes long, so each day after the first counts 86400 - 25800 = 60600 s;
//   every clock set on Friday 15-05-26 at 20:00:00 and controlled on Sunday 17-05-26 at 20:00:00,
//   172800 s later; loft 001's clock then showed 19:59:48 (12 s slow: it gains 12/172800 = 1/14400
//   s per s), loft 002's showed 20:00:18 (18 s fast: -18/172800 = -1/9600 s per s); the others
//   showed the right time.
// For an arrival shown at h seconds into day d of a clock started 1 day before the release:
//   seconds since the clock's start  T = d * 86400 + h - 72000,
//   corrected arrival               A = h + rate * T (shown rounded to the second),
//   A after 78000 s counts as 78000 s, A before 17400 s as 17400 s,
//   flying time                     F = (d - 1) * 60600 + A - 28800 s,
//   speed                           metres * 60 / F metres per minute.
//
//  ring  loft shown     d  T       rate * T    A             shown     F            speed
//  0001  001  10:25:10  1   51910  +3.604861   37513.604861  10:25:14   8713.604861  156413*60/8713.604861 = 1077.026116
//  0002  001  10:26:55  1   52015  +3.612153   37618.612153  10:26:59   8818.612153  156413*60/8818.612153 = 1064.201468
//  0003  001  21:52:40  1   93160  +6.469444   78766.469444  21:52:46  49200 (A counts 78000: after the night began)
//                                                                                    156413*60/49200       =  190.747561
//  0011  002  10:26:05  1   51965  -5.413021   37559.586979  10:26:00   8759.586979  158733*60/8759.586979 = 1087.263592
//  0012  002  10:27:20  1   52040  -5.420833   37634.579167  10:27:15   8834.579167  158733*60/8834.579167 = 1078.034372
//  0013  002  10:44:50  1   53090  -5.530208   38684.469792  10:44:44   9884.469792  158733*60/9884.469792 =  963.529678
//  0014  002  06:12:30  2  123150 -12.828125   22337.171875  06:12:17  60600 + 22337.171875 - 28800 = 54137.171875
//                                                                                    158733*60/54137.171875 = 175.923117
// Placings follow the speeds: 0011, 0012, 0001, 0002, 0013, 0003, 0014. Points are the speed as a
// share of the winner's 1087.263592 times the top score for colour 82, 1000.
TEST_F(FirstSeason, ARaceWeekFromTheSeasonStartToTheWeeklyReport)
{
    start();
    Appl* main = appl.get();

    // Set-up 3. Vis > Indskud, præmier og markeringer, tab "Præmier": the club's prize lines,
    // which every race made from now on copies, typed in each grid's empty row (number, Enter,
    // value, Enter): cash prizes of 50 (two of them) and 20 (one), a loft prize of 100 (one).
    person::menu(main, 'v', 'i');
    QApplication::processEvents();
    QWidget* stakes = activeChild();
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    showTab(stakes, QString::fromUtf8("Præmier"));
    person::typeRows(person::find<QTableView>(stakes, QStringLiteral("DBGrid2")), {{"2", "50"}, {"1", "20"}});
    person::typeRows(person::find<QTableView>(stakes, QStringLiteral("DBGrid1")), {{"1", "100"}});
    person::click(person::find(stakes, QStringLiteral("Command1")));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Antal, Værdi FROM KontantPræmieInit ORDER BY Værdi DESC"), (Rows{{"2", "50"}, {"1", "20"}}));
    EXPECT_EQ(rows("SELECT Antal, Værdi FROM SlagPræmieInit"), (Rows{{"1", "100"}}));

    // Set-up 4. Filer > Importer fra Qvn...: "Diskette m. sæsonstart", "Import fra diskette
    // (drev A)" again, "OK"; "Ja" to the warning, the club number and "OK".
    person::whenModal<fedimport::INDLAES_DATA>([&](fedimport::INDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(QString::fromUtf8("Diskette m. sæsonstart"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        auto* disk = person::find<QRadioButton>(d, QStringLiteral("optDiskette"));
        EXPECT_FALSE(disk->isChecked()); // in Denmark the federation's items switch to the internet
        person::click(disk);
        ui->setNextAnswer(Answer::Yes);
        ui->setNextInput(QStringLiteral("217"));
        ui->setNextAnswer(Answer::Ok);
        person::click(person::find(d, QStringLiteral("Indlaes")));
    });
    person::menu(main, 'f', 'i');
    ASSERT_EQ(ui->texts().last(), QString::fromUtf8("Importen er færdig"));
    // The closed dialog hands the keyboard back to the main window: no click is needed.
    EXPECT_TRUE(waitForEvent([main] { return QApplication::activeWindow() == main; }));
    EXPECT_EQ(rows("SELECT Forening FROM Generelt"), Rows{{"217"}});
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(CHR) FROM Slag"), (Rows{{"12", "12"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Stationer"), Rows{{"6"}});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Afstandsliste"), Rows{{"72"}});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kapflyvninger"), Rows{{"7"}});
    // The figures the hand arithmetic above starts from.
    EXPECT_EQ(rows("SELECT Slag.Kodenr, Afstand FROM Afstandsliste INNER JOIN Slag ON Slag.Kodenr = Afstandsliste.SlagRef "
                   "WHERE Stationsnr = '102' AND Slag.Kodenr <= 2 ORDER BY Slag.Kodenr"),
              (Rows{{"1", "156.413"}, {"2", "158.733"}}));
    EXPECT_EQ(rows("SELECT Start, Slut, Total FROM Nattid WHERE Uge = 20"), (Rows{{"1300", "290", "430"}}));
    EXPECT_EQ(rows("SELECT Hastighed_Andre, MestPoint82 FROM Markering"), (Rows{{"400", "1000"}}));
    ui->clear();

    // 1. Pigeons: Vis > Slag, Enter on a loft; this year's rings, vaccinated and active.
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

    // 2. The race: Vis > Kapflyvninger, "Ny"; the week (two digits go on to the colour code by
    // themselves), the colour code (on to "Opret" by itself) and Enter, by keys alone.
    person::menu(main, 'v', 'k');
    QWidget* raceList = activeChild();
    ASSERT_EQ(raceList->objectName(), QStringLiteral("KapflyvningerList"));
    person::whenModal<races::NyKapfl>([&](races::NyKapfl* d) {
        EXPECT_EQ(focusedName(), QStringLiteral("Uge"));
        person::typeKeys(QStringLiteral("20"));
        EXPECT_EQ(focusedName(), QStringLiteral("Farvekode"));
        person::typeKeys(QStringLiteral("82"));
        EXPECT_EQ(person::find<QComboBox>(d, QStringLiteral("Farvekode"))->currentText(), QStringLiteral("82 - Privat"));
        EXPECT_EQ(focusedName(), QStringLiteral("cmdOpret"));
        person::key(Qt::Key_Return);
    });
    person::click(person::find(raceList, QStringLiteral("cmdNew")));
    QWidget* race = activeChild();
    ASSERT_EQ(race->objectName(), QStringLiteral("KapflyvningerDialog"));
    // On "Generelle Informationer" the station; the release date typed in "Dato" goes on to
    // "Klokkeslæt" by itself, where the time is typed.
    person::type(person::find(race, QStringLiteral("DBCombo2")), QString());
    person::key(Qt::Key_Down);
    person::type(person::find(race, QStringLiteral("Slipdato")), QStringLiteral("160526"));
    EXPECT_EQ(focusedName(), QStringLiteral("SlipTid"));
    person::typeKeys(QStringLiteral("0800"));
    EXPECT_EQ(focusedName(), QStringLiteral("Text3"));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Regi, Station, Format(SlipDato, 'dd-mm-yyyy'), Format(Sliptid, 'hh:nn') FROM Kapflyvninger "
                   "WHERE Uge = 20 AND Farvekode = '82 - Privat'"),
              (Rows{{"Privat", "102", "16-05-2026", "08:00"}}));
    // The new race has the club's prize lines, and pays no loft prizes until told to.
    const QString privateRace = QStringLiteral("(SELECT RecordCounter FROM Kapflyvninger WHERE Uge = 20 AND Farvekode = '82 - Privat')");
    EXPECT_EQ(rows("SELECT Antal, Værdi FROM KontantPræmier WHERE KapRef = " + privateRace + " ORDER BY Værdi DESC"),
              (Rows{{"2", "50"}, {"1", "20"}}));
    EXPECT_EQ(rows("SELECT Antal, Værdi FROM SlagPræmier WHERE KapRef = " + privateRace), (Rows{{"1", "100"}}));
    EXPECT_EQ(rows("SELECT IIf(Slagpræmier, 'ja', 'nej') FROM Kapflyvninger WHERE RecordCounter = " + privateRace), Rows{{"nej"}});

    // 3. Entries: the loft box has the focus as the tab opens, and "001" typed is loft 1; serials
    // typed with Enter. The second loft typed over the box's text, its pigeons chosen in the list.
    showTab(race, QStringLiteral("Anmeldelse af duer"));
    ASSERT_EQ(focusedName(), QStringLiteral("DBCombo1"));
    person::typeKeys(QStringLiteral("001"));
    EXPECT_EQ(person::find<QComboBox>(race, QStringLiteral("DBCombo1"))->currentText(),
              QString::fromUtf8("001 - Søren Østergaard"));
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

    // 4. Clocks: set on Friday evening, controlled on Sunday evening; two clocks' own readings at
    // the control typed in "Udviser" (six digits complete the time and write the row).
    showTab(race, QStringLiteral("Uroplysninger"));
    person::type(person::find(race, QStringLiteral("Startdato")), QStringLiteral("150526"));
    person::type(person::find(race, QStringLiteral("Starttid")), QStringLiteral("200000"));
    person::type(person::find(race, QStringLiteral("Kontroldato")), QStringLiteral("170526"));
    person::type(person::find(race, QStringLiteral("Kontroltid")), QStringLiteral("200000"));
    person::click(person::find(race, QStringLiteral("cmdOpretUre")));
    auto* clocks = person::find<QTableView>(race, QStringLiteral("DBGrid2"));
    const int udviser = 7;
    const QString shown[] = {QStringLiteral("195948"), QStringLiteral("200018")};
    for (int loft = 0; loft < 2; ++loft) {
        person::clickCell(clocks, loft, udviser);
        person::typeKeys(shown[loft]);
    }
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*), MIN([Ur nr]), Format(MIN([Start dato]), 'dd-mm-yyyy'), Format(MAX([Kontrol dato]), 'dd-mm-yyyy') "
                   "FROM Uroplysninger WHERE UgeRef = 20"),
              (Rows{{"12", "01", "15-05-2026", "17-05-2026"}}));
    EXPECT_EQ(rows("SELECT Slag, Format(Udvisen, 'hh:nn:ss'), Fejlgang_OK, [Fejlgang/sek] * 172800 FROM Uroplysninger "
                   "WHERE UgeRef = 20 AND Slag IN ('Søren Østergaard', 'Hanne og Per Lund') ORDER BY Udvisen"),
              (Rows{{"Søren Østergaard", "19:59:48", "True", "12"}, {"Hanne og Per Lund", "20:00:18", "True", "-18"}}));

    // 5. Arrivals as the clocks showed them, six digits each and the cursor goes down; the pigeon
    // home on the next morning gets 2 in "Døgn" first.
    showTab(race, QStringLiteral("Hjemk. og plac."));
    auto* arrivalGrid = person::find<QTableView>(race, QStringLiteral("DBGrid3"));
    typeArrivals(race, QStringLiteral("001"), {"102510", "102655", "215240"});
    ASSERT_EQ(arrivalGrid->model()->rowCount(), 3);
    EXPECT_EQ(arrivalGrid->model()->index(2, kSpeed).data().toString(), QStringLiteral("190,75"));
    typeArrivals(race, QStringLiteral("002"), {"102605", "102720", "104450"}, QStringLiteral("061230"));
    ASSERT_EQ(arrivalGrid->model()->rowCount(), 4);
    EXPECT_EQ(arrivalGrid->model()->index(3, kSpeed).data().toString(), QStringLiteral("175,92"));
    EXPECT_EQ(ui->texts(), QStringList());

    // 6. The result: "Udskriv" on the tab, "Udskriv", "Skærm" and "Udskriv"; saved as PDF.
    person::click(person::find(race, QStringLiteral("cmdPrintRes")));
    QWidget* printForm = activeChild();
    ASSERT_EQ(printForm->objectName(), QStringLiteral("Udskrift"));
    printToScreenWhenAsked();
    person::click(person::find(printForm, QStringLiteral("Command7")));
    auto* viewer = qobject_cast<report::ReportForm*>(activeChild());
    ASSERT_NE(viewer, nullptr);
    const QString pdf = folder.filePath(QStringLiteral("kapflyvning.pdf"));
    ui->setNextPath(pdf);
    person::click(person::find(viewer, QStringLiteral("cmdGemPdf")));
    EXPECT_EQ(ui->texts(), QStringList());
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");

    // The race as computed for the print, against the hand arithmetic at the top.
    // Points: speed * 1000 / 1087.263592. Prizes: the cash lines in placing order, 50, 50 and 20,
    // then none left; no loft prize in this race. Distances to Rendsburg.
    const std::vector<HandResult> expected = {
        {"217-26-0011", "10:26:05 1", "10:26:00", "02:26:00", 1087.263592, 1000.0, "50", 1, 1, 1, "0158733"},
        {"217-26-0012", "10:27:20 1", "10:27:15", "02:27:15", 1078.034372, 991.511516, "50", 1, 1, 2, "0158733"},
        {"217-26-0001", "10:25:10 1", "10:25:14", "02:25:14", 1077.026116, 990.584182, "20", 1, 2, 1, "0156413"},
        {"217-26-0002", "10:26:55 1", "10:26:59", "02:26:59", 1064.201468, 978.788839, "0", 0, 2, 2, "0156413"},
        {"217-26-0013", "10:44:50 1", "10:44:44", "02:44:44", 963.529678, 886.196950, "0", 0, 1, 3, "0158733"},
        {"217-26-0003", "21:52:40 1", "21:52:46", "13:40:00", 190.747561, 175.438194, "0", 0, 2, 3, "0156413"},
        {"217-26-0014", "06:12:30 2", "06:12:17", "15:02:17", 175.923117, 161.803557, "0", 0, 1, 4, "0158733"},
    };
    expectHandResults(rows(QString::fromUtf8(kComputed) + "ORDER BY Placering"), expected);
    EXPECT_EQ(rows("SELECT DISTINCT ForeningIalt FROM Deltagere"), Rows{{"7"}});

    // The printed result as a person reads it.
    QStringList printed = report::dumpText(viewer->document()).split(QLatin1Char('\n'));
    for (QString& line : printed)
        line = line.trimmed(); // blanks a reader cannot see
    EXPECT_EQ(printed.join(QLatin1Char('\n')).toStdString(), kPrintedResult);

    // 7. Standings: Vis > Mesterskaber, "Ny": code, title, the first type ("Point"); the week's
    // race double-clicked; every loft; "Luk". Filer > Udskriv, "Mesterskaber/Statistik",
    // "Mestersk.res.", the championship and "Udskriv".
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
    EXPECT_EQ(rows("SELECT Kode, Tittel, Type, (SELECT COUNT(*) FROM MesterskaberSlag), (SELECT COUNT(*) FROM Mesterskabsdeltagere) "
                   "FROM Mesterskaber"),
              (Rows{{"KM", "Klubmesterskab", "Point", "12", "1"}}));

    ui->clear();
    person::menu(main, 'f', 'u');
    QWidget* standingsForm = activeChild();
    ASSERT_EQ(standingsForm->objectName(), QStringLiteral("Udskrift"));
    showTab(standingsForm, QStringLiteral("Mesterskaber/Statistik"));
    showTab(standingsForm, QStringLiteral("Mestersk.res."));
    person::clickCell(person::find<QTableView>(standingsForm, QStringLiteral("dbgMesterskaber")), 0, 0);
    printToScreenWhenAsked();
    person::click(person::find(standingsForm, QStringLiteral("btnPrintMesterskab")));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(activeChild()->objectName(), QStringLiteral("ReportForm"));
    // The standings of type "Point": each loft's race points, without the pigeons below the
    // club's minimum speed for races outside colours 88-94 (400 m/min from the season start, so
    // 0003 and 0014 are left out):
    //   002: 1000 + 991.511516 + 886.196950 = 2877.708466, shown "2.878"
    //   001: 990.584182 + 978.788839       = 1969.373021, shown "1.969"
    QStringList standings;
    for (const QStringList& r : rows("SELECT Placering, Slag, Points FROM Mesterskabsresultat ORDER BY Placering"))
        standings << r.join(QLatin1Char(' '));
    EXPECT_EQ(standings, (QStringList{"1 02 - Hanne og Per Lund 2.878", QString::fromUtf8("2 01 - Søren Østergaard 1.969")}));

    // 8. Backup: Filer > Gem backup, the week typed over "Total", the folder's path typed in
    // "Filplacering", "Gem backup".
    const QString backupFolder = folder.filePath(QStringLiteral("Backup"));
    QDir().mkpath(backupFolder);
    // The week box has the cursor as the dialog opens, "Total" selected: the week is typed over it.
    const auto weekIn = [&](backup::Backup* d, const char* button) {
        EXPECT_TRUE(waitForEvent([] { return focusedName() == QStringLiteral("Uge"); })) << focusedName().toStdString();
        person::typeKeys(QStringLiteral("20"));
        EXPECT_EQ(person::find<QComboBox>(d, QStringLiteral("Uge"))->currentText(), QStringLiteral("20"));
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

    // A mistake after the backup, then Filer > Læs backup puts the week back. While windows are
    // open it is refused, as the total restore is: the race window would go on showing the old
    // rows and store them over the week put back. With every window closed, no message.
    // The race window stands open behind the others, third in the Vinduer menu's list.
    person::menu(main, 'n', '3');
    ASSERT_EQ(activeChild(), race);
    showTab(race, QStringLiteral("Anmeldelse af duer"));
    person::type(person::find(race, QStringLiteral("DBCombo1")), QStringLiteral("001"));
    person::clickCell(person::find<QTableView>(race, QStringLiteral("DBGrid1")), 0, 0);
    person::click(person::find(race, QStringLiteral("cmdSletAnmeldelse")));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Deltagere WHERE [Ring nummer] = '217-26-0001'"), Rows{{"0"}});
    ui->clear();
    const auto restoreWeek = [&] {
        person::whenModal<backup::Backup>([&](backup::Backup* d) {
            weekIn(d, "cmdIndlæs");
            person::click(person::find(d, QStringLiteral("cmdLuk")));
        });
        person::menu(main, 'f', 'l');
    };
    ui->setNextAnswer(Answer::Ok);
    restoreWeek();
    EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Luk alle vinduer før backup-kopiering.")});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Deltagere WHERE [Ring nummer] = '217-26-0001'"), Rows{{"0"}});
    for (int open = 0; activeChild() && open < 10; ++open)
        person::key(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_EQ(activeChild(), nullptr) << "every window closed";
    ui->clear();
    restoreWeek();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*), MIN([Ring nummer]), SUM(IIf(HjemKomst Is Null, 0, 1)) FROM Deltagere"),
              (Rows{{"7", "217-26-0001", "7"}}));

    // 9. The weekly report: Filer > Eksporter til Qvn og sektion, "Resultat til sektionsklub", the
    // week, "Diskette", "Udlæs": the season start still on the diskette goes after "Ja".
    const qsizetype seasonStartFiles = QDir(diskette()).entryList(QDir::Files).size();
    person::whenModal<fedexport::UDLAES_DATA>([&](fedexport::UDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(QStringLiteral("Resultat til sektionsklub"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        person::type(person::find(d, QStringLiteral("Uge")), QStringLiteral("20"));
        person::click(person::find<QRadioButton>(d, QStringLiteral("optDiskette")));
        ui->setNextAnswer(Answer::Yes);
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
    const QByteArray reported = report.readAll();
    // The file's entry records carry the hand-worked figures of the table above: the arrival as
    // typed and the corrected one (hhmmss), the day, the speed with two decimals and eight zeros
    // ("01077,03" for 1077.026116; blank below the club's minimum of 400 m/min, so for 0003 and
    // 0014) and the loft's distance in metres.
    QStringList entries;
    for (const QByteArray& line : reported.split('\n'))
        if (line.startsWith("282"))
            entries << QString::fromLatin1(line).trimmed();
    ASSERT_EQ(entries.size(), 7) << reported.toStdString();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.ring);
        const QString serial = QString::fromLatin1(e.ring).right(4);
        const auto line = std::find_if(entries.cbegin(), entries.cend(), [&](const QString& l) { return l.mid(11, 4) == serial; });
        ASSERT_NE(line, entries.cend());
        const QString arrival = QString::fromLatin1(e.arrival);
        const QString speed = e.speed < 400 ? QString(16, QLatin1Char(' '))
                                            : QString::asprintf("%08.2f", e.speed).replace(QLatin1Char('.'), QLatin1Char(',')) + "00000000";
        EXPECT_EQ(line->mid(23, 6), arrival.left(8).remove(QLatin1Char(':'))) << "arrival";
        EXPECT_EQ(line->mid(29, 6), QString::fromLatin1(e.corrected).remove(QLatin1Char(':'))) << "corrected arrival";
        EXPECT_EQ(line->mid(35, 1), arrival.right(1)) << "day";
        EXPECT_EQ(line->mid(36, 16), speed) << "speed";
        EXPECT_EQ(line->mid(70, 7), QString::fromLatin1(e.metres)) << "distance";
    }
    // And the rest of the file as written before.
    expectGolden(reported, QStringLiteral("first_season_SEK21701.U20"));

    // 10. The federation's race of the week, from the season start: colour 92 from Hamburg (103),
    // opened in the race list with "Rediger". The import gave it the club's prize lines; its loft
    // prize is switched on with "Slagpræmier". Released on Saturday at 07:00, under the clocks of
    // step 4; pigeon 0006 is home on Sunday at 04:31:10, before the night ends at 04:50.
    //
    // The hand arithmetic, as at the top with S = 25200 s and the distances to Hamburg of the
    // season start (loft 001 239335 m, loft 002 241505 m):
    //  ring  loft shown     d  T       rate * T    A             shown     F             speed
    //  0015  002  10:48:30  1   53310  -5.553125   38904.446875  10:48:24  13704.446875  241505*60/13704.446875 = 1057.342929
    //  0004  001  10:50:20  1   53420  +3.709722   39023.709722  10:50:24  13823.709722  239335*60/13823.709722 = 1038.802195
    //  0016  002  11:02:10  1   54130  -5.638542   39724.361458  11:02:04  14524.361458  241505*60/14524.361458 =  997.654874
    //  0005  001  12:15:45  1   58545  +4.065625   44149.065625  12:15:49  18949.065625  239335*60/18949.065625 =  757.826285
    //  0006  001  04:31:10  2  117070  +8.129861   16278.129861  04:31:18  60600 + 17400 - 25200 = 52800 (A counts 17400:
    //                                                                      before the night's end)  239335*60/52800 = 271.971591
    // Placings follow the speeds. Points: speed * 1000 / 1057.342929. Prizes, in placing order:
    // the cash lines 50, 50 and 20, then none; the loft prize (one of 100) to the first placed
    // pigeon, whose loft is the first to have its loft-prize chance: 50 + 100 = 150, two prizes.
    person::menu(main, 'v', 'k');
    raceList = activeChild();
    ASSERT_EQ(raceList->objectName(), QStringLiteral("KapflyvningerList"));
    auto* raceGrid = person::find<QTableView>(raceList, QStringLiteral("DBGrid"));
    int federationRow = -1;
    for (int r = 0; r < raceGrid->model()->rowCount(); ++r)
        if (raceGrid->model()->index(r, 1).data().toString() == QStringLiteral("20")
            && raceGrid->model()->index(r, 2).data().toString().startsWith(QStringLiteral("92")))
            federationRow = r;
    ASSERT_GE(federationRow, 0);
    person::clickCell(raceGrid, federationRow, 2);
    person::click(person::find(raceList, QStringLiteral("cmdEdit")));
    QWidget* federation = activeChild();
    ASSERT_EQ(federation->objectName(), QStringLiteral("KapflyvningerDialog"));
    person::type(person::find(federation, QStringLiteral("Slipdato")), QStringLiteral("160526"));
    person::typeKeys(QStringLiteral("0700"));
    // "Slagpræmier:" ticked by a click on its caption.
    person::clickCaption(federation, QString::fromUtf8("Slagpræmier:"));
    EXPECT_TRUE(person::find<QCheckBox>(federation, QStringLiteral("Check5"))->isChecked());
    const QString federationRace =
        QStringLiteral("(SELECT RecordCounter FROM Kapflyvninger WHERE Uge = 20 AND Left(Farvekode, 2) = '92')");
    EXPECT_EQ(rows("SELECT Regi, Station, Format(SlipDato, 'dd-mm-yyyy'), Format(Sliptid, 'hh:nn') "
                   "FROM Kapflyvninger WHERE RecordCounter = " + federationRace),
              (Rows{{"Qvn", "103", "16-05-2026", "07:00"}}));
    EXPECT_EQ(rows("SELECT Slag.Kodenr, Afstand FROM Afstandsliste INNER JOIN Slag ON Slag.Kodenr = Afstandsliste.SlagRef "
                   "WHERE Stationsnr = '103' AND Slag.Kodenr <= 2 ORDER BY Slag.Kodenr"),
              (Rows{{"1", "239.335"}, {"2", "241.505"}}));
    EXPECT_EQ(rows("SELECT Antal, Værdi FROM KontantPræmier WHERE KapRef = " + federationRace + " ORDER BY Værdi DESC"),
              (Rows{{"2", "50"}, {"1", "20"}}));
    EXPECT_EQ(rows("SELECT MestPoint92, IIf(SE_PointPrSlag92 > 0 And SE_PointStep92 > 0, 'trin', 'fart') FROM Markering"),
              (Rows{{"1000", "fart"}}));

    // Leaving a loft whose entries changed asks about its sport pigeons: "Nej", none marked.
    showTab(federation, QStringLiteral("Anmeldelse af duer"));
    ASSERT_EQ(focusedName(), QStringLiteral("DBCombo1"));
    person::typeKeys(QStringLiteral("001"));
    for (const QString& serial : {QStringLiteral("0004"), QStringLiteral("0005"), QStringLiteral("0006")}) {
        person::type(person::find(federation, QStringLiteral("TastLnr")), serial);
        person::key(Qt::Key_Return);
    }
    ui->clear();
    ui->setNextAnswer(Answer::No);
    person::type(person::find(federation, QStringLiteral("DBCombo1")), QStringLiteral("002"));
    person::key(Qt::Key_Tab);
    for (const QString& serial : {QStringLiteral("0015"), QStringLiteral("0016")}) {
        person::type(person::find(federation, QStringLiteral("TastLnr")), serial);
        person::key(Qt::Key_Return);
    }
    ui->setNextAnswer(Answer::No);
    showTab(federation, QStringLiteral("Hjemk. og plac."));
    const QString sportQuestion = QStringLiteral("Der er kun markeret 0 sportsduer. Det er tilladt at tilmelde 5. "
                                                 "Skal alle duer automatisk markeres som sportsduer.");
    EXPECT_EQ(ui->texts(), (QStringList{sportQuestion, sportQuestion}));
    ui->clear();
    EXPECT_EQ(rows("SELECT SlagRef, COUNT(*), SUM(IIf(Sportsdue Is Null, 0, 1)) FROM Deltagere WHERE KapflyvningRef = "
                   + federationRace + " GROUP BY SlagRef ORDER BY MIN([Ring nummer])"),
              (Rows{{"Søren Østergaard", "3", "0"}, {"Hanne og Per Lund", "2", "0"}}));

    typeArrivals(federation, QStringLiteral("001"), {"105020", "121545"}, QStringLiteral("043110"));
    typeArrivals(federation, QStringLiteral("002"), {"104830", "110210"});

    // The result printed to the screen, as in step 6, computes the placings, points and prizes.
    person::click(person::find(federation, QStringLiteral("cmdPrintRes")));
    QWidget* federationPrint = activeChild();
    ASSERT_EQ(federationPrint->objectName(), QStringLiteral("Udskrift"));
    printToScreenWhenAsked();
    person::click(person::find(federationPrint, QStringLiteral("Command7")));
    EXPECT_EQ(activeChild()->objectName(), QStringLiteral("ReportForm"));
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT IIf(Slagpræmier, 'ja', 'nej') FROM Kapflyvninger WHERE RecordCounter = " + federationRace), Rows{{"ja"}});
    expectHandResults(rows(QString::fromUtf8(kComputed) + "WHERE KapflyvningRef = " + federationRace + " ORDER BY Placering"),
                      {
                          {"217-26-0015", "10:48:30 1", "10:48:24", "03:48:24", 1057.342929, 1000.0, "150", 2},
                          {"217-26-0004", "10:50:20 1", "10:50:24", "03:50:24", 1038.802195, 982.464786, "50", 1},
                          {"217-26-0016", "11:02:10 1", "11:02:04", "04:02:04", 997.654874, 943.549010, "20", 1},
                          {"217-26-0005", "12:15:45 1", "12:15:49", "05:15:49", 757.826285, 716.727056, "0", 0},
                          {"217-26-0006", "04:31:10 2", "04:31:18", "14:40:00", 271.971591, 257.221743, "0", 0},
                      });
}

} // namespace
} // namespace pv::test
