// A window stands for one record (a race, a loft, a championship): where another writer deleted
// that record, no write of the window stores anything for it, the first that meets it tells
// "Posten er slettet." once, naming what was typed and lost, and the window closes at the first
// close; no window opens for a record that is gone. Keys and clicks come through the X server.
#include "core/window_kinds.h"
#include "platform/shell/windows.h"
#include "tests/program_place/place_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace pv::test {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

class OwnRecord : public SeasonWindows {
protected:
    // The club of the race window's grids, with three loft prize lines beside the cash prizes.
    void raceClub()
    {
        club();
        for (int n = 1; n <= 3; ++n)
            exec(QString::fromUtf8("INSERT INTO SlagPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                   "SELECT RecordCounter, %1, 1, %2, False FROM Kapflyvninger")
                     .arg(n)
                     .arg(300 - 50 * n));
    }

    // Every table a write of the race window could reach, as text.
    static Rows raceTables()
    {
        Rows all;
        for (const char* table : {"Kapflyvninger", "KontantPræmier", "SlagPræmier", "Uroplysninger", "Deltagere", "Slagspil"})
            all += rows(QString::fromUtf8("SELECT * FROM [%1]").arg(QString::fromUtf8(table)));
        return all;
    }

    // A click on `w` through the X server.
    static void clickOn(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(clickOnDesktopAndWait(w, w->rect().center())) << w->objectName().toStdString() << ": the click never came";
    }

    // "Luk" of `window` (unless it went already), and the window gone; one message told in all,
    // "Posten er slettet.", naming what was lost when `naming` is given.
    void closesAfterOneMessage(QPointer<QWidget> window, const QString& naming)
    {
        if (!window.isNull())
            clickOn(person::find(window, QStringLiteral("Command1")));
        settle();
        EXPECT_TRUE(waitForEvent([&window] { return window.isNull(); })) << "the window of the gone record stays";
        const QStringList told = ui->texts();
        ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told[0].startsWith(kGone)) << told[0].toStdString();
        if (!naming.isEmpty()) {
            EXPECT_TRUE(told[0].contains(QStringLiteral("Det indtastede er ikke gemt: ")) && told[0].contains(naming))
                << told[0].toStdString();
        }
    }
};

// A grid of the race window whose race went: the cell clicked, the keys typed, and how the
// message names them.
struct GoneRaceGrid {
    const char* name;
    const char* tab;
    const char* grid;
    int column;
    const char* keys;
    const char* naming;
};

const GoneRaceGrid kGoneRaceGrids[] = {
    {"CashPrizes", "Præmier", "KPramieGrid", 0, "7", "Antal \"7\""},
    {"LoftPrizes", "Præmier", "SpramieGrid", 0, "7", "Antal \"7\""},
    {"Clocks", "Uroplysninger", "DBGrid2", 4, "193000", "19"},
};

class GoneRaceGrids : public OwnRecord, public ::testing::WithParamInterface<int> {};

// Another writer deletes the race of the window in front; a value typed into its grid and "Luk":
// told once, naming the value, the window goes, and no row of the race's tables changed.
TEST_P(GoneRaceGrids, StoreNothingAndTellOnce)
{
    const GoneRaceGrid& c = kGoneRaceGrids[GetParam()];
    raceClub();
    ASSERT_NE(raceOn(c.tab), nullptr);
    QPointer<QWidget> window = race;
    auto* grid = person::find<forms::DataGrid>(race, QString::fromUtf8(c.grid));
    ASSERT_NE(grid, nullptr);
    anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger"));
    const Rows before = raceTables();
    ui->clear();
    const QRect cell = grid->visualRect(grid->model()->index(0, c.column));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    if (grid->editActive()) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    }
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(c.keys)));
    settle();
    ui->setNextAnswer(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(closesAfterOneMessage(window, QString::fromUtf8(c.naming)));
    EXPECT_EQ(raceTables(), before) << "a row of the gone race's tables changed";
}

INSTANTIATE_TEST_SUITE_P(EachGrid, GoneRaceGrids, ::testing::Range(0, int(std::size(kGoneRaceGrids))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kGoneRaceGrids[info.param].name); });

// "Opret ure" for the week of a race another writer deleted makes no clock: a loft without a
// clock this week gets none, told once, and the window goes at "Luk".
TEST_F(OwnRecord, CreateClocksOfAGoneRaceMakesNone)
{
    raceClub();
    exec("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (13, 'Slag 13', False, '123413')");
    ASSERT_NE(raceOn("Uroplysninger"), nullptr);
    QPointer<QWidget> window = race;
    const QList<QPair<const char*, const char*>> defaults = {
        {"Startdato", "150526"}, {"Starttid", "200000"}, {"Kontroldato", "170526"}, {"Kontroltid", "200000"}};
    for (const auto& [box, text] : defaults)
        person::type(person::find(race, QString::fromLatin1(box)), QString::fromLatin1(text));
    settle();
    anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger"));
    const Rows before = raceTables();
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(race, QStringLiteral("cmdOpretUre")));
    settle();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Uroplysninger WHERE Slag = 'Slag 13'")), Rows());
    ASSERT_NO_FATAL_FAILURE(closesAfterOneMessage(window, QString()));
    EXPECT_EQ(raceTables(), before);
}

// The race's own boxes: a new release date left by Tab, or a tick ("Slagspil", the prize rule
// stored at once); then Ctrl+F4. One message, "Posten er slettet.", naming by its caption what
// was typed or ticked (and nothing else: the release date shown is no change), and the window goes.
struct GoneRaceBox {
    const char* name;
    std::function<void(QWidget* race)> edit;
    const char* lost;
};

const GoneRaceBox kGoneRaceBoxes[] = {
    {"ReleaseDate",
     [](QWidget* race) {
         auto* box = person::find<QLineEdit>(race, QStringLiteral("Slipdato"));
         ASSERT_TRUE(clickOnDesktopAndWait(box, box->rect().center()));
         ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
         for (const QChar k : QStringLiteral("170526"))
             ASSERT_TRUE(pressOnDesktopAndWait(QString(k), Qt::Key(k.unicode())));
         ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
     },
     "Dato \"17-05-26\""},
    {"LoftGameTick",
     [](QWidget* race) {
         auto* tick = person::find<QCheckBox>(race, QStringLiteral("Slagspil"));
         ASSERT_TRUE(clickOnDesktopAndWait(tick, QPoint(tick->height() / 2, tick->height() / 2)));
         ASSERT_TRUE(tick->isChecked());
     },
     "Slagspil \"Ja\""},
    {"OneCashPrizePerLoftTick",
     [](QWidget* race) {
         // Stored at once: the refusal drops the tick again.
         auto* tick = person::find<QCheckBox>(race, QString::fromUtf8("EnKontPræmiePrSlag"));
         ASSERT_TRUE(clickOnDesktopAndWait(tick, QPoint(tick->height() / 2, tick->height() / 2)));
     },
     "En kontantpræmie pr. slag \"Ja\""},
};

class GoneRaceBoxes : public OwnRecord, public ::testing::WithParamInterface<int> {};

TEST_P(GoneRaceBoxes, AreToldOnceAndTheWindowGoes)
{
    const GoneRaceBox& c = kGoneRaceBoxes[GetParam()];
    raceClub();
    ASSERT_NE(raceOn("Generelle Informationer"), nullptr);
    QPointer<QWidget> window = race;
    anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger"));
    const Rows before = raceTables();
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(c.edit(race));
    settle();
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F4"), Qt::Key_F4));
    settle();
    EXPECT_TRUE(waitForEvent([&window] { return window.isNull(); })) << "Ctrl+F4 left the window open";
    const QStringList told = ui->texts();
    EXPECT_EQ(told, QStringList{kGone + QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: ") + QString::fromUtf8(c.lost)});
    EXPECT_EQ(raceTables(), before);
}

INSTANTIATE_TEST_SUITE_P(EachBox, GoneRaceBoxes, ::testing::Range(0, int(std::size(kGoneRaceBoxes))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kGoneRaceBoxes[info.param].name); });

// The championship another writer deleted: "Slet" on its enrolled race deletes no enrolment, told
// once; "Luk" then tells nothing more and the window goes.
TEST_F(OwnRecord, AGoneChampionshipsEnrolmentsStay)
{
    forms::DataGrid* grid = enrolledRacesAtTheEnd();
    ASSERT_NE(grid, nullptr);
    QPointer<QWidget> window = championship;
    anotherWriter(QStringLiteral("DELETE FROM Mesterskaber"));
    const Rows before = rows(QStringLiteral("SELECT * FROM Mesterskabsdeltagere"));
    ASSERT_EQ(before.size(), 20);
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(championship, QStringLiteral("cmdSlet")));
    settle();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Mesterskabsdeltagere")), before) << "an enrolment was deleted";
    ASSERT_NO_FATAL_FAILURE(closesAfterOneMessage(window, QString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Mesterskabsdeltagere")), before);
}

// "Vis slag" on a loft another writer deleted opens no window: told once, the race window stays in
// front.
TEST_F(OwnRecord, ShowLoftOfAGoneLoftOpensNothing)
{
    raceClub();
    ASSERT_NE(raceOn("Anmeldelse af duer"), nullptr);
    auto* loftBox = person::find<QComboBox>(race, QStringLiteral("DBCombo1"));
    ASSERT_NE(loftBox, nullptr);
    ASSERT_TRUE(clickOnDesktopAndWait(loftBox, loftBox->rect().center()));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("004")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    settle();
    ASSERT_TRUE(loftBox->currentText().startsWith(QStringLiteral("004"))) << loftBox->currentText().toStdString();
    anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 4"));
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(race, QStringLiteral("btnSlag")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(shell::findRecordWindow(kinds::SlagDialog, 4), nullptr) << "a window opened for the gone loft";
    EXPECT_EQ(activeChild(), race);
}

// The loft window of a loft another writer deleted, "4000" typed into "Post nummer": the first
// close, whichever way, tells once what was lost and closes the window; the program can end.
// The program's end after a pigeon was entered in a race another writer then deleted: no sport
// pigeons' question is asked for the gone race (nothing could be marked for it), and its window goes.
TEST_F(OwnRecord, TheProgramEndAsksNothingOfTheEntriesOfAGoneRace)
{
    raceClub();
    exec("UPDATE Kapflyvninger SET MaxAntSport = '5'");
    exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) "
                           "VALUES ('217-26-0040', 'Jens Hansen', 'A', 40, 'X')"));
    QPointer<QWidget> window = raceOn("Anmeldelse af duer");
    ASSERT_FALSE(window.isNull());
    auto* pigeons = person::find<QAbstractItemView>(window, QStringLiteral("DBList1"));
    ASSERT_NE(pigeons, nullptr);
    const QModelIndexList found = pigeons->model()->match(pigeons->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("217-26-0040"), 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << "the active pigeon is not listed";
    pigeons->scrollTo(found[0]);
    ASSERT_TRUE(clickOnDesktopAndWait(pigeons->viewport(), pigeons->visualRect(found[0]).center()));
    clickOn(person::find(window, QStringLiteral("btnTilmeld")));
    settle();
    ASSERT_EQ(rows("SELECT Count(*) FROM Deltagere"), Rows{{"33"}}) << "the pigeon was not entered";
    anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger"));
    const Rows before = raceTables();
    ui->clear();

    EXPECT_TRUE(appl->close()) << "the program's end was refused";
    settle();
    EXPECT_TRUE(waitForEvent([&window] { return window.isNull(); })) << "the window of the gone race stays";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(raceTables(), before);
}

enum class LoftWayOut { Luk, CtrlF4, ProgramEnd };

class GoneLoftWindow : public OwnRecord, public ::testing::WithParamInterface<LoftWayOut> {};

TEST_P(GoneLoftWindow, ClosesAtTheFirstClose)
{
    start();
    smallClub(2);
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
    anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 1"));
    auto* postnr = person::find<QLineEdit>(loft, QStringLiteral("Postnr"));
    ASSERT_TRUE(clickOnDesktopAndWait(postnr, postnr->rect().center()));
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("4000")));
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    switch (GetParam()) {
    case LoftWayOut::Luk:
        clickOn(person::find(loft, QStringLiteral("Command1")));
        break;
    case LoftWayOut::CtrlF4:
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F4"), Qt::Key_F4));
        break;
    case LoftWayOut::ProgramEnd:
        EXPECT_TRUE(appl->close()) << "the program's end was refused";
        break;
    }
    settle();
    EXPECT_TRUE(waitForEvent([&loft] { return loft.isNull(); })) << "the loft window stays";
    EXPECT_EQ(ui->texts(), QStringList{kGone + QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: Post nummer \"4000\"")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Kodenr FROM Slag")), Rows{{"2"}});
}

std::string wayName(const ::testing::TestParamInfo<LoftWayOut>& info)
{
    static const char* const names[] = {"Luk", "CtrlF4", "ProgramEnd"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachWay, GoneLoftWindow,
                         ::testing::Values(LoftWayOut::Luk, LoftWayOut::CtrlF4, LoftWayOut::ProgramEnd),
                         wayName);

// A value its own check refuses typed into a box or cell of a window whose record another writer
// deleted (or deleted and gave its row id to another loft): the first way out closes the window,
// no check of the value holds it, nothing is written, and what a store of the window held is named
// in one "Posten er slettet."; a box the window stores nothing from is dropped without a word.
enum class WayOut { Luk, ProgramEnd };

struct TypedForAGoneRecord {
    const char* name;
    bool loft; // the loft window of loft 1, else the race window
    const char* tab;
    const char* box; // a box, or a grid with `column`
    int column;
    const char* keys;
    WayOut way;
    const char* lost; // what the one message names as lost; nullptr: nothing is told
    bool replaced;    // another loft given the deleted loft's row id
};

const TypedForAGoneRecord kTypedForAGoneRecord[] = {
    {"ReleaseDateLuk", false, "Generelle Informationer", "Slipdato", -1, "1", WayOut::Luk, "Dato \"1\"", false},
    {"DeliveryDateProgramEnd", false, "Diverse", "IndlevDato", -1, "1", WayOut::ProgramEnd, "Indleveringsdato \"1\"", false},
    {"ClockStartDateLuk", false, "Uroplysninger", "Startdato", -1, "1", WayOut::Luk, nullptr, false},
    {"ArrivalTimeLuk", false, "Hjemk. og plac.", "DBGrid3", 9, "1", WayOut::Luk, "Hjemkomst \"1\"", false},
    {"VaccinationDateLuk", true, "Vaccination", "vacDato", -1, "1", WayOut::Luk, "Dato \"1\"", false},
    {"OwnershipDateProgramEndReplaced", true, "Fremmede duer", "ejerDato", -1, "1", WayOut::ProgramEnd, "Dato \"1\"", true},
};

class TypedForAGoneRecordCases : public OwnRecord, public ::testing::WithParamInterface<int> {
protected:
    static Rows loftTables()
    {
        Rows all;
        for (const char* table : {"Slag", "Duebestand"})
            all += rows(QString::fromUtf8("SELECT * FROM [%1]").arg(QString::fromUtf8(table)));
        return all;
    }
};

TEST_P(TypedForAGoneRecordCases, TheFirstWayOutClosesAndNothingIsStored)
{
    const TypedForAGoneRecord& c = kTypedForAGoneRecord[GetParam()];
    QPointer<QWidget> window;
    if (c.loft) {
        start();
        smallClub(2);
        window = openRecordDialog("Show_SlagList");
        ASSERT_FALSE(window.isNull());
        person::showTab(window, QString::fromUtf8(c.tab));
    } else {
        raceClub();
        window = raceOn(c.tab);
        ASSERT_FALSE(window.isNull());
        if (QString::fromUtf8(c.tab) == QStringLiteral("Hjemk. og plac."))
            person::type(person::find(window, QStringLiteral("DB_Slag")), QStringLiteral("001"));
    }
    settle();
    if (!c.loft)
        anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger"));
    else if (!c.replaced)
        anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 1"));
    else
        anotherWriter(QString::fromUtf8("CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM Slag WHERE Kodenr = 1;"
                                        "DELETE FROM Slag WHERE Kodenr = 1;"
                                        "INSERT INTO Slag (rowid, Kodenr, Navn, Temp, CHR) "
                                        "SELECT id, 13, 'Mads Nør', Temp, CHR FROM kept"));
    const Rows before = c.loft ? loftTables() : raceTables();
    if (auto* grid = qobject_cast<forms::DataGrid*>(person::find(window, QString::fromUtf8(c.box)))) {
        const QRect cell = grid->visualRect(grid->model()->index(0, c.column));
        ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center()));
        settle();
        if (grid->editActive()) {
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        }
    } else {
        auto* box = person::find<QLineEdit>(window, QString::fromUtf8(c.box));
        ASSERT_TRUE(clickOnDesktopAndWait(box, box->rect().center()));
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
    }
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(c.keys)));
    settle();
    ui->clear();
    if (c.lost)
        ui->setNextAnswer(Answer::Ok);
    if (c.way == WayOut::Luk)
        clickOn(person::find(window, QStringLiteral("Command1")));
    else
        EXPECT_TRUE(appl->close()) << "the program's end was refused";
    settle();
    EXPECT_TRUE(waitForEvent([&window] { return window.isNull(); })) << "the window of the gone record stays";
    const QStringList told = ui->texts();
    if (c.lost)
        EXPECT_EQ(told, QStringList{kGone + QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: ") + QString::fromUtf8(c.lost)});
    else
        EXPECT_EQ(told, QStringList());
    EXPECT_EQ(c.loft ? loftTables() : raceTables(), before);
}

INSTANTIATE_TEST_SUITE_P(EachBox, TypedForAGoneRecordCases, ::testing::Range(0, int(std::size(kTypedForAGoneRecord))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kTypedForAGoneRecord[info.param].name);
                         });

} // namespace
} // namespace pv::test
