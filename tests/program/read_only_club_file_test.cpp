// A club file the program cannot write (write-protected, or damaged): start names it once; after
// that every window can be left by every way out after at most one message that nothing is
// stored, the program's end is always possible, the file stays as it was, and the repair the
// start's message names is reached.
#include "core/session.h"
#include "platform/dao/damaged_file.h"
#include "platform/dao/transaction.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_focus.h"
#include "platform/report/report_document.h"
#include "platform/report/ui/ReportForm.h"
#include "printing/ui/Udskrivbox.h"
#include "races/release.h"
#include "schema/club_file_check.h"
#include "schema/maintenance_commands.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/disk_faults.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pv::test {
namespace {

enum class FileState { WriteProtected, Damaged };
using person::WayOut;

class ClubFileThatCannotBeWritten : public WholeProgram {
protected:
    ClubFileThatCannotBeWritten()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    ~ClubFileThatCannotBeWritten() override
    {
        stop();
        Program::setAppPath(folder.path());
        view.reset();
    }

    // The club as a run that could write left it: two lofts, a station, a race of the week and a
    // championship; then the program ended. That run leaves the same file byte for byte in every
    // test (its clock is fixed), so a test after the first copies the file the first one's run
    // left in place of starting the program twice. One that does `more` runs it, unless it names
    // its `more` (`runName`), which then does the same in every test that names it.
    void club(const std::function<void()>& more = {}, const QString& runName = {})
    {
        static QHash<QString, QByteArray> leftByTheRun;
        const bool same = !more || !runName.isEmpty();
        const QString key = more ? runName : QString();
        if (same && leftByTheRun.contains(key)) {
            folder.write(QStringLiteral("data.mdb"), leftByTheRun.value(key));
            return;
        }
        start();
        for (const char* sql :
             {"INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (1, 'Jens Hansen', True, '12345678')",
              "INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (2, 'Karl Jensen', True, '87654321')",
              "INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('001', 'Bad Oldesloe', False)",
              "INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '001', 210.12)",
              // The damage falls on race 1's entries: the race opened is another.
              "INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (19, '81 - Privat', 'Privat')",
              "INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, SlipTid) "
              "VALUES (20, '81 - Privat', 'Privat', 'O', '001', #2026-05-16#, #14:00:00#)",
              "DELETE FROM Kapflyvninger WHERE Uge = 19",
              "INSERT INTO Mesterskaber (Type, Kode, Tittel) VALUES ('Point', 'KM', 'Klubmesterskab')"})
            session().Db.execute(QString::fromUtf8(sql));
        if (more)
            more();
        stop();
        if (same && !HasFailure())
            leftByTheRun.insert(key, folder.read(QStringLiteral("data.mdb")));
    }

    void stop()
    {
        unloadAllForms();
        appl.reset();
        closeSessionDatabase(session());
        resetSession();
    }

    // Makes the club file write-protected (a read-only view of its folder, which the program then
    // runs from) or damaged; the club file's path, or nothing where the machine cannot mount.
    std::optional<QString> make(FileState state)
    {
        if (state == FileState::Damaged) {
            // The same sound file is damaged the same way byte for byte: done once, copied after.
            static QHash<QByteArray, QByteArray> damagedFrom;
            const QByteArray sound = folder.read(QStringLiteral("data.mdb"));
            if (damagedFrom.contains(sound)) {
                folder.write(QStringLiteral("data.mdb"), damagedFrom.value(sound));
            } else {
                addParticipants(folder.filePath(QStringLiteral("data.mdb")), 400);
                damageTablePage(folder.filePath(QStringLiteral("data.mdb")), QStringLiteral("Deltagere"));
                damagedFrom.insert(sound, folder.read(QStringLiteral("data.mdb")));
            }
            return folder.filePath(QStringLiteral("data.mdb"));
        }
        view.emplace(MountedFolder::readOnlyView(folder.path()));
        if (!view->mounted())
            return std::nullopt;
        Program::setAppPath(view->path());
        return view->filePath(QStringLiteral("data.mdb"));
    }

    static QString reason(FileState state, const QString& data)
    {
        return state == FileState::Damaged ? schema::damagedClubFileText(data) : schema::readOnlyClubFileText(data);
    }

    // The program started on the club file in `state`: its one message names the file.
    void startOn(FileState state, const std::function<void()>& more = {}, const QString& runName = {})
    {
        club(more, runName);
        const std::optional<QString> made = make(state);
        if (!made)
            GTEST_SKIP() << view->why().toStdString();
        data = *made;
        before = fileHash(data);
        ui->setNextAnswer(Answer::Ok);
        start();
        ASSERT_EQ(ui->texts(), QStringList{reason(state, data)});
        ui->clear();
    }

    QWidget* fromMenu(char menu, char entry)
    {
        person::menu(appl.get(), menu, entry);
        QApplication::processEvents();
        return activeChild();
    }

    // The record window on the current row of the list the menu entry shows, as "Rediger" opens it.
    QWidget* edited(char entry)
    {
        QWidget* list = fromMenu('v', entry);
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        QApplication::processEvents();
        QWidget* window = activeChild();
        EXPECT_NE(window, list);
        return window;
    }

    std::optional<MountedFolder> view;
    QString data;
    QByteArray before;
};

class EveryWayOut : public ClubFileThatCannotBeWritten,
                    public ::testing::WithParamInterface<std::tuple<FileState, int, WayOut>> {
public:
    using ClubFileThatCannotBeWritten::edited;
    using ClubFileThatCannotBeWritten::fromMenu;
};

// The windows a person types into, how they are reached and typed into, and their "Luk".
struct Window {
    const char* name;
    std::function<QWidget*(EveryWayOut&)> open;
    std::function<void(QWidget*)> type;
    const char* luk; // nullptr: the window has none
    int told = 1;    // the messages that nothing is stored: one where something was typed
};

void typeInto(QWidget* window, const char* box, const char* text)
{
    person::type(person::find(window, QString::fromUtf8(box)), QString::fromUtf8(text));
}

// The stakes window's first box of pigeons per race, on its tab "Max.point".
void typeIntoPigeonsPerRace(QWidget* window, const char* text)
{
    person::showTab(window, QStringLiteral("Max.point"));
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (box->isVisible() && box->objectName().startsWith(QStringLiteral("SE_PointPrSlag(")))
            return person::type(box, QString::fromUtf8(text));
    ADD_FAILURE() << "no box of pigeons per race";
}

const Window kWindows[] = {
    {"Loft", [](EveryWayOut& t) { return t.edited('s'); }, [](QWidget* w) { typeInto(w, "Adresse", "Nyvej 3"); },
     "Command1"},
    {"Race", [](EveryWayOut& t) { return t.edited('k'); }, [](QWidget* w) { typeInto(w, "Text3", "150"); },
     "Command1"},
    // No number: its box's check would refuse it on a file that could store it.
    {"RaceNoNumber", [](EveryWayOut& t) { return t.edited('k'); }, [](QWidget* w) { typeInto(w, "Text3", "abc"); },
     "Command1"},
    {"Championship", [](EveryWayOut& t) { return t.edited('m'); },
     [](QWidget* w) { typeInto(w, "Text2", "Klubmesterskab 2026"); }, "Command1"},
    {"Stakes", [](EveryWayOut& t) { return t.fromMenu('v', 'i'); }, [](QWidget* w) { typeInto(w, "P_Klasse", "25"); },
     "Command1"},
    {"StakesNoNumber", [](EveryWayOut& t) { return t.fromMenu('v', 'i'); },
     [](QWidget* w) { typeIntoPigeonsPerRace(w, "abc"); },
     "Command1"},
    {"Stations",
     [](EveryWayOut& t) { return t.fromMenu('v', 't'); },
     [](QWidget* w) {
         auto* grid = person::find<QTableView>(w, QStringLiteral("DBGrid"));
         person::clickCell(grid, 0, 2);
         person::key(Qt::Key_X); // hides the station: written at once
     },
     nullptr},
    {"PrintForm", [](EveryWayOut& t) { return t.fromMenu('f', 'u'); }, [](QWidget*) {}, "Command2", 0},
    // A box whose check would refuse what it holds on a file that could store it: a close runs no
    // check, whichever way out.
    {"RaceReleaseTime", [](EveryWayOut& t) { return t.edited('k'); }, [](QWidget* w) { typeInto(w, "SlipTid", "99"); },
     "Command1"},
    {"LoftVaccinationDate", [](EveryWayOut& t) { return t.edited('s'); },
     [](QWidget* w) {
         person::showTab(w, QStringLiteral("Vaccination"));
         typeInto(w, "vacDato", "15");
     },
     "Command1", 0},
};

// Typed into, the window is left by the way out: at most the one message, which says that nothing
// is stored, and the window (with the program, at its end) is gone; the file is as it was.
TEST_P(EveryWayOut, LeavesTheWindowAfterAtMostOneMessage)
{
    const auto& [state, index, way] = GetParam();
    const Window& w = kWindows[index];
    startOn(state);
    if (IsSkipped() || HasFatalFailure())
        return;
    if (!w.luk && way == WayOut::Luk)
        GTEST_SKIP() << w.name << " has no Luk";
    ui->setNextAnswer(Answer::Ok); // the one message, wherever it comes
    QPointer<QWidget> window = w.open(*this);
    ASSERT_FALSE(window.isNull());
    w.type(window);
    QWidget* luk = nullptr; // the close button the person sees
    for (QWidget* candidate : window->findChildren<QWidget*>(QString::fromUtf8(w.luk ? w.luk : "")))
        if (candidate->isVisible())
            luk = candidate;
    ASSERT_TRUE(luk || way != WayOut::Luk);

    person::leave(appl.get(), window, way, luk);
    EXPECT_TRUE(window.isNull()) << "the window closed";
    if (way == WayOut::Afslut || way == WayOut::MainCloseBox) {
        EXPECT_FALSE(appl->isVisible()) << "the program ended";
    }
    const QStringList told = ui->texts();
    EXPECT_EQ(told.size(), w.told) << told.join(" | ").toStdString();
    for (const QString& text : told)
        EXPECT_EQ(text, reason(state, data));
    ui->clear();
    stop();
    EXPECT_EQ(fileHash(data), before) << "the club file is as it was";
}

std::string caseName(const ::testing::TestParamInfo<EveryWayOut::ParamType>& info)
{
    return std::string(std::get<0>(info.param) == FileState::Damaged ? "Damaged_" : "WriteProtected_")
        + kWindows[std::get<1>(info.param)].name + "_" + person::wayOutName(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EachWindow, EveryWayOut,
                         ::testing::Combine(::testing::Values(FileState::WriteProtected, FileState::Damaged),
                                            ::testing::Range(0, int(std::size(kWindows))),
                                            ::testing::Values(WayOut::Luk, WayOut::CloseBox, WayOut::CtrlF4, WayOut::Afslut,
                                                              WayOut::MainCloseBox)),
                         caseName);

using RepairOf = ClubFileThatCannotBeWritten;

// The damaged file's message advises Filer > Reparer: with a window holding typed changes open the
// repair asks for the windows to be closed; the window closes after its one message, and the
// repair then saves what can be read, and the program writes again.
TEST_F(RepairOf, ADamagedFileIsReachedAsTheStartAdvises)
{
    startOn(FileState::Damaged);
    ASSERT_FALSE(HasFatalFailure());
    QPointer<QWidget> loft = edited('s');
    ASSERT_FALSE(loft.isNull());
    ui->setNextAnswer(Answer::Ok);
    typeInto(loft, "Adresse", "Nyvej 3");
    EXPECT_EQ(ui->texts(), QStringList{reason(FileState::Damaged, data)}) << "told at the first key";
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    person::menu(appl.get(), 'f', 'r');
    EXPECT_EQ(ui->texts(), QStringList{schema::kRepairRefused});
    ui->clear();

    person::click(person::find(loft, QStringLiteral("Command1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loft.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    QPointer<QWidget> list = activeChild(); // the loft list it was opened from
    ASSERT_FALSE(list.isNull());
    person::clickCloseBox(list);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());

    ui->setNextAnswer(Answer::Ok);
    person::menu(appl.get(), 'f', 'r');
    ASSERT_EQ(ui->calls().size(), 1) << ui->texts().join(" | ").toStdString();
    EXPECT_EQ(ui->last().title, "Info"); // what was lost, table by table
    EXPECT_TRUE(ui->last().text.contains(QStringLiteral("Deltagere"))) << ui->last().text.toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("data_beskadiget.mdb"))));
    EXPECT_NO_THROW(session().Db.execute(QStringLiteral("UPDATE Slag SET Adreese = 'Nyvej 3' WHERE Kodenr = 1"),
                                         dao::dbFailOnError));
    ui->clear();
    stop();
    EXPECT_TRUE(dao::isSoundFile(data, dao::SoundnessCheck::Quick));
}

// Filer > Reparer on a write-protected file says what start said, and changes nothing.
TEST_F(RepairOf, AWriteProtectedFileSaysItCannotBeWritten)
{
    startOn(FileState::WriteProtected);
    if (IsSkipped())
        return;
    ASSERT_FALSE(HasFatalFailure());
    ui->setNextAnswer(Answer::Ok);
    person::menu(appl.get(), 'f', 'r');
    EXPECT_EQ(ui->texts(), QStringList{schema::readOnlyClubFileText(data)});
    ui->clear();
    EXPECT_TRUE(session().Db.isOpen()) << "the session reads on";
    QPointer<QWidget> loft = edited('s');
    EXPECT_FALSE(loft.isNull());
    stop();
    EXPECT_EQ(fileHash(data), before);
}

using PrintsFrom = ClubFileThatCannotBeWritten;

// Filer > Udskriv, "Medlemmer/Labels", "&Udskriv", and in the print box "Skærm" and "&Udskriv":
// the member list comes on the screen without a word, and the file is as it was.
TEST_F(PrintsFrom, AWriteProtectedFileShowsTheMemberListOnTheScreen)
{
    startOn(FileState::WriteProtected);
    if (IsSkipped())
        return;
    ASSERT_FALSE(HasFatalFailure());
    QWidget* form = fromMenu('f', 'u');
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->objectName(), QStringLiteral("Udskrift"));
    person::showTab(form, QStringLiteral("Medlemmer/Labels"));
    person::whenModal<printing::Udskrivbox>([](printing::Udskrivbox* box) {
        person::click(person::find(box, QString::fromUtf8("OptionSkærm")));
        person::click(person::find(box, QStringLiteral("Udskriv")));
    });
    person::click(person::find(form, QStringLiteral("Command16")));
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList{});
    auto* shown = qobject_cast<report::ReportForm*>(activeChild());
    ASSERT_NE(shown, nullptr) << "the print is on the screen";
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Medlemsliste"));
    const QString text = report::dumpText(shown->document());
    EXPECT_TRUE(text.contains(QStringLiteral("Jens Hansen")) && text.contains(QStringLiteral("Karl Jensen")))
        << text.toStdString();
    stop();
    EXPECT_EQ(fileHash(data), before) << "the club file is as it was";
}

// Where a person types something the window would store, a write-protected file says so at the
// first key, in the start's words naming the file, once for the window: nothing typed meets a
// refusal for another reason (a ring's format, a bare update failure) or goes without a word.
struct Typing {
    const char* name;
    char list;                           // the "Vis" entry of the window's list
    std::function<void(QWidget*)> type;  // the keys typed
    std::function<void(QWidget*)> then;  // what stores them, or leaves them
    bool fromList = true;                // opened by the list's "Rediger", or the entry is the window
};

// A click on the check box or option button `name`, on its mark, where a hand clicks it.
void tick(QWidget* window, const char* name)
{
    auto* box = person::find<QAbstractButton>(window, QString::fromUtf8(name));
    if (!box)
        return;
    person::bringToFront(box);
    QStyleOptionButton option;
    option.initFrom(box);
    const auto mark = qobject_cast<QRadioButton*>(box) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    QTest::mouseClick(box, Qt::LeftButton, {}, box->style()->subElementRect(mark, &option, box).center());
}

// A double click on the first loft of the race's loft-game list, which joins it to the game.
void joinLoftGame(QWidget* window)
{
    person::showTab(window, QStringLiteral("Slagspil"));
    auto* lofts = person::find<QAbstractItemView>(window, QStringLiteral("DBList4"));
    if (!lofts || !lofts->model() || lofts->model()->rowCount() == 0)
        return ADD_FAILURE() << "no loft to join";
    const QPoint at = lofts->visualRect(lofts->model()->index(0, 0)).center();
    QTest::mouseClick(lofts->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lofts->viewport(), Qt::LeftButton, {}, at);
}

void typeInGrid(QWidget* window, const char* tab, const char* grid, int row, int column, const char* keys)
{
    person::showTab(window, QString::fromUtf8(tab));
    if (QString::fromUtf8(grid) == QStringLiteral("DBGrid3")) // the arrivals of loft 1
        person::type(person::find(window, QStringLiteral("DB_Slag")), QStringLiteral("001"));
    auto* view = person::find<QTableView>(window, QString::fromUtf8(grid));
    if (!view)
        return;
    person::clickCell(view, row < 0 ? view->model()->rowCount() - 1 : row, column);
    typeKeys(QString::fromUtf8(keys));
}

const Typing kTypings[] = {
    {"NewPigeon", 's',
     [](QWidget* w) {
         typeInGrid(w, "Duebestand", "DBGrid2", -1, 0, "");
         person::key(Qt::Key_F4);
     },
     [](QWidget*) {
         typeKeys(QStringLiteral("0007"));
         person::key(Qt::Key_Escape);
         person::key(Qt::Key_Escape);
     }},
    {"ArrivalTime", 'k', [](QWidget* w) { typeInGrid(w, "Hjemk. og plac.", "DBGrid3", 0, 9, "1025"); },
     [](QWidget*) { person::key(Qt::Key_Return); }},
    {"ArrivalClock", 'k', [](QWidget* w) { typeInGrid(w, "Hjemk. og plac.", "DBGrid3", 0, 11, "0"); },
     [](QWidget*) { person::key(Qt::Key_Escape); }},
    {"EntrySerial", 'k',
     [](QWidget* w) {
         person::showTab(w, QStringLiteral("Anmeldelse af duer"));
         typeInto(w, "TastLnr", "0002");
     },
     [](QWidget*) { person::key(Qt::Key_Return); }},
    {"ReleaseTime", 'k', [](QWidget* w) { typeInto(w, "SlipTid", "0"); },
     [](QWidget*) {
         typeKeys(QStringLiteral("800"));
         // The whole time moves on by itself; the box, shown as stored, holds no one.
         EXPECT_TRUE(QTest::qWaitFor([] { return focusedName() != QStringLiteral("SlipTid"); }, kEventWaitMs));
     }},
    // Boxes whose change the window stores by code: at once, as they are left or as it closes.
    {"Station", 'k', [](QWidget* w) { typeInto(w, "DBCombo2", "B"); },
     [](QWidget*) { typeKeys(QStringLiteral("ad")); }},
    {"StakeBox", 'k', [](QWidget* w) { person::clickCaption(w, QStringLiteral("Kl. P:")); },
     [](QWidget* w) { person::clickCaption(w, QStringLiteral("Kl. E:")); }},
    {"PrizeCaption", 'k', [](QWidget* w) { person::clickCaption(w, QStringLiteral("Kontantpræmier:")); },
     [](QWidget* w) { person::clickCaption(w, QStringLiteral("Slagpræmier:")); }},
    {"DueMark", 'k',
     [](QWidget* w) {
         person::showTab(w, QStringLiteral("Diverse"));
         person::click(person::find(w, QStringLiteral("forfaldMark(0)")));
     },
     [](QWidget* w) { person::click(person::find(w, QStringLiteral("forfaldMark(0)"))); }},
    {"LoftGame", 'k', [](QWidget* w) { joinLoftGame(w); }, [](QWidget* w) { joinLoftGame(w); }},
    {"RingSeriesOpret", 'r',
     [](QWidget* w) {
         auto* view = person::find<QTableView>(w, QStringLiteral("DBGrid"));
         if (!view)
             return;
         person::clickCell(view, view->model()->rowCount() - 1, 0);
         typeKeys(QStringLiteral("1"));
     },
     [](QWidget* w) { person::click(person::find(w, QStringLiteral("cmdCreate"))); }, false},
    {"LoftCode", 's', [](QWidget* w) { typeInto(w, "Kode1", "A"); }, [](QWidget*) { person::key(Qt::Key_Tab); }},
    {"ChampionshipTitle", 'm', [](QWidget* w) { typeInto(w, "Text2", "K"); },
     [](QWidget*) { typeKeys(QStringLiteral("M")); }},
    {"ChampionshipCriterion", 'm', [](QWidget* w) { tick(w, "Check6"); }, [](QWidget* w) { tick(w, "Check7"); }},
    {"SectionStake", 'i',
     [](QWidget* w) {
         tick(w, "Option2");
         typeInto(w, "P_Klasse", "2");
     },
     [](QWidget*) { typeKeys(QStringLiteral("5")); }, false},
    {"StakeSetting", 'i',
     [](QWidget* w) { typeIntoPigeonsPerRace(w, "5"); },
     [](QWidget*) { typeKeys(QStringLiteral("0")); }, false},
};

class TypingOnAWriteProtectedFile : public ClubFileThatCannotBeWritten, public ::testing::WithParamInterface<int> {};

TEST_P(TypingOnAWriteProtectedFile, SaysSoAtTheFirstKeyOnce)
{
    const Typing& t = kTypings[GetParam()];
    startOn(FileState::WriteProtected, [] {
        exec("UPDATE Slag SET Temp = False WHERE Kodenr = 1"); // a loft of the lists
        exec("INSERT INTO Indskud (Regi) VALUES ('Sektion')"); // stakes a person may type
        exec("UPDATE Kapflyvninger SET Slagspil_S = True"); // a race with a loft game
        for (int n = 1; n <= 2; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1, 'X')").arg(n));
        exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr) "
                               "SELECT '217-26-0001', RecordCounter, 20, 'Jens Hansen', 1 FROM Kapflyvninger"));
    }, QStringLiteral("typing"));
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> window = t.fromList ? edited(t.list) : fromMenu('v', t.list);
    ASSERT_FALSE(window.isNull());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "again" : "first");
        if (round == 0)
            ui->setNextAnswer(Answer::Ok);
        t.type(window);
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), round ? QStringList() : QStringList{reason(FileState::WriteProtected, data)});
        ui->clear();
        t.then(window);
        ASSERT_FALSE(HasFailure());
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList()) << "once for the window";
    }
    person::leave(appl.get(), window, WayOut::CtrlF4);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    stop();
    EXPECT_EQ(fileHash(data), before);
}

INSTANTIATE_TEST_SUITE_P(Where, TypingOnAWriteProtectedFile, ::testing::Range(0, int(std::size(kTypings))),
                         [](const auto& info) { return std::string(kTypings[info.param].name); });

// A damaged page among the pigeons: the loft window says it once, naming the table that cannot be
// read and that the window's lists of it stay empty; each tab that reads the pigeons opens on a
// click, on what could be read, and adds no box, entered once or again.
TEST_F(ClubFileThatCannotBeWritten, DamageIsToldOnceForTheWindowNamingWhatStaysEmpty)
{
    club();
    start();
    {
        dao::Transaction work(session().Db);
        for (int n = 1; n <= 600; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('%1', 'Jens Hansen', 'A', %2)")
                     .arg(QStringLiteral("217-26-%1").arg(n, 4, 10, QLatin1Char('0')))
                     .arg(n));
        work.commit();
    }
    stop();
    data = folder.filePath(QStringLiteral("data.mdb"));
    ASSERT_GT(damageTablePage(data, QStringLiteral("Duebestand")), 0);
    ui->setNextAnswer(Answer::Ok);
    start();
    ASSERT_EQ(ui->texts(), QStringList{reason(FileState::Damaged, data)});
    ui->clear();
    ui->setNextAnswer(Answer::Ok); // the one box: as the window opens, or at the first tab that meets the damage
    QPointer<QWidget> loft = edited('s');
    ASSERT_FALSE(loft.isNull());
    for (int round = 0; round < 2; ++round) {
        for (const char* tab : {"Duebestand", "Vaccination", "Fremmede duer"}) {
            SCOPED_TRACE(std::string(tab) + (round ? " again" : ""));
            person::showTab(loft, QString::fromUtf8(tab));
            if (HasFatalFailure())
                return;
            QApplication::processEvents();
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ui->texts().isEmpty(); }, kEventWaitMs)) << "no word";
    QApplication::processEvents();
    ASSERT_EQ(ui->texts().size(), 1) << ui->texts().join(QStringLiteral("\n---\n")).toStdString();
    const QString told = ui->texts().first();
    EXPECT_TRUE(told.contains(QString::fromUtf8(
        "\r\n\r\nTabellen Duebestand kan ikke læses, og vinduets lister over dens rækker forbliver tomme.\r\n\r\n")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(reason(FileState::Damaged, data))) << told.toStdString();
    ui->clear();
    person::leave(appl.get(), loft, WayOut::CtrlF4);
    EXPECT_TRUE(loft.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
}

// A stored release date outside the race's week, on a write-protected file: its week message comes
// at the first Tab out of "Dato", not again at the next ones, where no mend could be stored.
TEST_F(ClubFileThatCannotBeWritten, AStoredReleaseDateItsCheckRefusesIsToldOnce)
{
    startOn(FileState::WriteProtected, [] { exec("UPDATE Kapflyvninger SET SlipDato = #2026-06-01#"); });
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> race = edited('k');
    ASSERT_FALSE(race.isNull());
    auto* date = person::find<QLineEdit>(race, QStringLiteral("Slipdato"));
    ASSERT_NE(date, nullptr);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 0)
            ui->setNextAnswer(Answer::Ok);
        person::click(date);
        person::key(Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), round == 0 ? QStringList{QString::fromUtf8("Dato skal ligge indenfor uge 20 eller senest onsdag i efterfølgende uge.")}
                                          : QStringList());
        ui->clear();
    }
    person::leave(appl.get(), race, WayOut::CtrlF4);
    EXPECT_TRUE(race.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// A delivery date its check refuses, typed on a write-protected file, then Ctrl+F4: the file is
// told at the first key and the date at the leave, each once; the close then goes without a word.
TEST_F(ClubFileThatCannotBeWritten, ARefusedDateThenCtrlF4TellsTheFileOnce)
{
    startOn(FileState::WriteProtected);
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> race = edited('k');
    ASSERT_FALSE(race.isNull());
    person::showTab(race, QStringLiteral("Diverse"));
    ui->setNextAnswer(Answer::Ok);
    ui->setNextAnswer(Answer::Ok);
    typeInto(race, "IndlevDato", "3205");
    person::key(Qt::Key_Tab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), (QStringList{reason(FileState::WriteProtected, data), QString::fromUtf8(races::kDeliveryDateMessage)}));
    ui->clear();
    person::leave(appl.get(), race, WayOut::CtrlF4);
    EXPECT_TRUE(race.isNull());
    EXPECT_EQ(ui->texts(), QStringList()) << "the file was told once for the window";
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// The vaccination date box stores nothing itself; its refusal still holds the keyboard in the
// window, naming Esc, which brings back the date the box held. It keeps no one: the window closes
// by Ctrl+F4 with the refused date in the box, and the file stays as it was.
TEST_F(ClubFileThatCannotBeWritten, ARefusedVaccinationDateKeepsNoOne)
{
    startOn(FileState::WriteProtected);
    if (IsSkipped() || HasFatalFailure())
        return;
    QPointer<QWidget> loft = edited('s');
    ASSERT_FALSE(loft.isNull());
    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* box = person::find<QLineEdit>(loft, QStringLiteral("vacDato"));
    waitForKeyboard();
    ASSERT_EQ(QApplication::focusWidget(), box) << focusedName().toStdString();
    const QString refusal = QString::fromUtf8("Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc.");
    for (int i = 0; i < 3; ++i)
        ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("3205")));
    ASSERT_TRUE(waitForEvent([this, &refusal] { return ui->texts().contains(refusal); })) << ui->texts().join(" | ").toStdString();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    waitForKeyboard();
    EXPECT_EQ(ui->texts().count(refusal), 2) << "the Tab refused";
    EXPECT_EQ(QApplication::focusWidget(), box) << focusedName().toStdString();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    EXPECT_EQ(box->text(), QStringLiteral("16-05-26"));

    ASSERT_TRUE(typeOnDesktop(QStringLiteral("3205")));
    ASSERT_TRUE(waitForEvent([this, &refusal] { return ui->texts().count(refusal) == 3; })) << ui->texts().join(" | ").toStdString();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F4"), Qt::Key_F4));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(loft.isNull()) << "the window stays";
    EXPECT_EQ(ui->texts(), (QStringList{refusal, refusal, refusal})) << "the close said more";
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// A record window opened by "Rediger" from its list; the person then leaves it for the list.
class LeavingForTheList : public ClubFileThatCannotBeWritten, public ::testing::WithParamInterface<FileState> {
protected:
    void open(char entry)
    {
        startOn(GetParam());
        if (IsSkipped() || HasFatalFailure())
            return;
        window = edited(entry);
        ASSERT_FALSE(window.isNull());
        list = appl->mdiArea()->subWindowList().first()->widget();
        ASSERT_NE(list, window);
    }

    // A click on the list's close box, with one answer ready: the messages it brought.
    QStringList clickListsCloseBox()
    {
        ui->setNextAnswer(Answer::Ok);
        if (!list.isNull())
            person::clickCloseBox(list);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(); // what the click set going, a message told after it among it
        const QStringList told = ui->texts();
        ui->clear();
        return told;
    }

    // The same click through the X server, as a person's hand gives it.
    QStringList clickListsCloseBoxOnDesktop()
    {
        ui->setNextAnswer(Answer::Ok);
        if (!list.isNull()) {
            waitForFramesToSettle();
            EXPECT_TRUE(clickOnDesktopAndWait(list->parentWidget(), person::closeBox(list))) << "the click never came";
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        const QStringList told = ui->texts();
        ui->clear();
        return told;
    }

    QPointer<QWidget> window;
    QPointer<QWidget> list;
};

// A new pigeon could never be stored in this file: F4 says why at once and begins no row, so the
// loft list is then left without a word about a ring's format.
TEST_P(LeavingForTheList, ANewPigeonSaysWhyAtOnceAndBeginsNoRow)
{
    open('s');
    if (IsSkipped() || HasFatalFailure())
        return;
    person::showTab(window, QStringLiteral("Duebestand"));
    auto* grid = person::find<forms::DataGrid>(window, QStringLiteral("DBGrid2"));
    grid->setFocus();
    ui->setNextAnswer(Answer::Ok);
    person::key(Qt::Key_F4);
    EXPECT_EQ(ui->texts(), QStringList{reason(GetParam(), data)});
    ui->clear();
    EXPECT_FALSE(grid->dataChanged() || grid->editActive()) << "no row is begun";

    EXPECT_EQ(clickListsCloseBox(), QStringList{});
    EXPECT_TRUE(list.isNull()) << "the list closed";
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// A box's check guards what would be stored: here nothing is, as its first key said, so a release
// time the check refuses is told as the box is left, but the person goes where they were going
// (the race list, which closes), and the race window then closes by its close box without a word.
TEST_P(LeavingForTheList, ARefusedBoxHoldsNoOne)
{
    open('k');
    if (IsSkipped() || HasFatalFailure())
        return;
    ui->setNextAnswer(Answer::Ok);
    typeInto(window, "SlipTid", "99");
    EXPECT_EQ(ui->texts(), QStringList{reason(GetParam(), data)}) << "told at the first key";
    ui->clear();

    EXPECT_EQ(clickListsCloseBox(), QStringList{QStringLiteral("Indtast sliptid på formen TTMM")});
    EXPECT_TRUE(list.isNull()) << "the list closed";

    person::clickCloseBox(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the race window closed";
    EXPECT_EQ(ui->texts(), QStringList());
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// The same refused release time, and the person clicks the race window's close box through the X
// server: a close runs no check where nothing can be stored, so the window closes at once, without
// the release time's message and without going behind the list.
TEST_P(LeavingForTheList, TheCloseBoxClosesTheWindowWithARefusedBox)
{
    open('k');
    if (IsSkipped() || HasFatalFailure())
        return;
    ui->setNextAnswer(Answer::Ok);
    typeInto(window, "SlipTid", "1");
    EXPECT_EQ(ui->texts(), QStringList{reason(GetParam(), data)}) << "told at the first key";
    ui->clear();

    auto* frame = window->parentWidget();
    waitForFramesToSettle();
    ASSERT_TRUE(clickOnDesktopAndWait(frame, person::closeBox(window))) << "the click never came";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "the race window closed";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_FALSE(list.isNull()) << "the list stays";
    stop();
    EXPECT_EQ(fileHash(data), before);
}

// The championship list open, then the print form's olympiad category "A" with its title typed
// over (a box stored as it is left). Nothing typed can be stored, so the box holds no one: the list
// comes forward by Ctrl+F6 and closes by its close box, the file told once, and the print form then
// closes by Ctrl+F4 without a word. Keys and clicks come through the X server.
TEST_P(LeavingForTheList, AnOlympiadBoxTypedIntoHoldsNoOtherWindow)
{
    startOn(GetParam(), [] {
        session().Db.execute(QStringLiteral("INSERT INTO OL_Kategorier (Kategori, Titel) VALUES ('A', 'Olympiade')"));
    }, QStringLiteral("olympiad"));
    if (IsSkipped() || HasFatalFailure())
        return;
    list = fromMenu('v', 'm');
    ASSERT_FALSE(list.isNull());
    QPointer<QWidget> print = fromMenu('f', 'u');
    ASSERT_FALSE(print.isNull());
    ASSERT_NE(print.data(), list.data());
    person::showTab(print, QStringLiteral("Mesterskaber/Statistik"));
    person::showTab(print, QStringLiteral("Olympiade"));
    person::type(person::find(print, QStringLiteral("cboOL(0)")), QStringLiteral("A"));
    person::key(Qt::Key_Tab); // the category is read as its box is left
    auto* title = person::find<QLineEdit>(print, QStringLiteral("txtOL(1)"));
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->text(), QStringLiteral("Olympiade")) << "the category was not read";
    ASSERT_TRUE(clickOnDesktopAndWait(title, title->rect().center()));
    ASSERT_TRUE(title->hasFocus());
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("X")));
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList{reason(GetParam(), data)}) << "not told at the first key";
    ui->clear();

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList{}) << "told again";
    EXPECT_EQ(activeChild(), list.data()) << "the box kept the keyboard in the print form";
    EXPECT_EQ(clickListsCloseBoxOnDesktop(), QStringList{}) << "the close box said more";
    EXPECT_TRUE(list.isNull()) << "the list stays";

    ASSERT_FALSE(print.isNull());
    forms::bringToFront(print);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F4"), Qt::Key_F4));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(print.isNull()) << "the print form stays";
    EXPECT_EQ(ui->texts(), QStringList{});
    stop();
    EXPECT_EQ(fileHash(data), before);
}

INSTANTIATE_TEST_SUITE_P(OnAFile, LeavingForTheList, ::testing::Values(FileState::WriteProtected, FileState::Damaged),
                         [](const auto& info) {
                             return std::string(info.param == FileState::Damaged ? "Damaged" : "WriteProtected");
                         });

} // namespace
} // namespace pv::test
