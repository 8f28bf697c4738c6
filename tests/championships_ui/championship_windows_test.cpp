/*
 * Drives the championship list and dialog as a person would, inside the program's main window and
 * on a club database of their own. The fixture sets up session, windows and main window for each
 * test; a test then adds rows, opens a window, clicks or types, and compares the boxes with what
 * is stored. The dialog saves when the tab changes and when it closes, so edits are looked up in
 * the database only after one of these. Messages are answered from a queue filled before the
 * action that raises them. Some tests send widget events directly; those about keyboard focus go
 * through the desktop.
 */
#include "championships/championship_data.h"
#include "championships/ui/MesterskaberDialog.h"
#include "championships/ui/MesterskaberList.h"
#include "championships/ui/install.h"
#include "core/DoCommand.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "tests/championships/championship_club.h"
#include "tests/championships_ui/main_window.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/program_folder.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pv::champs {
namespace {

using test::child;

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Gives each test a fresh club, session and main window. The helpers use non-fatal checks and may
// return null, so a test must assert the pointer before using it.
class ChampionshipWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the global session before this club's database is
        // put in. The main window comes last, when the windows are installed and the questions
        // have a place to appear.
        resetSession();
        session().Db = club.db;
        install(windows);
        test::showQuestionsOnScreen(ui);
        appl = test::showMainWindow();
    }
    void TearDown() override
    {
        // The child windows go first, while the main window and the database they use still exist.
        test::unloadAllForms();
        // Qt carries out deleteLater only when its event is delivered, and no event loop runs
        // here. Without this line, closed windows could outlive the main window and the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appl.reset();
        // The session is global and outlives the fixture, so its handle is dropped before the club
        // is destroyed.
        session().Db = dao::Database();
        resetSession();
    }
    void run(const char* kommando)
    {
        // DoCommand takes no argument; it reads the command from the session, so this must be set
        // first.
        session().Kommando = QString::fromLatin1(kommando);
        DoCommand();
    }
    // Opens the championship list, the active child of the main window.
    MesterskaberList* list()
    {
        run("Show_MesterskaberList");
        auto* l = qobject_cast<MesterskaberList*>(forms::findForm(kinds::MesterskaberList));
        EXPECT_NE(l, nullptr);
        if (l) {
            EXPECT_TRUE(test::waitForActiveChild(*appl, l)) << "the list is the active child, with the keyboard";
        }
        return l;
    }
    // Opens the championship's dialog as a child of the main window, active with the keyboard in it.
    MesterskaberDialog* open(int key)
    {
        // Asks the window registry for the dialog by kind and key instead of constructing it, so
        // the windows installed in SetUp are used.
        shell::RecordRequest request;
        request.kind = kinds::MesterskaberDialog;
        request.key = key;
        request.caption = u("Mesterskab");
        auto* dialog = dynamic_cast<MesterskaberDialog*>(shell::registry().openRecordWindow(request));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(test::waitForActiveChild(*appl, dialog)) << "the dialog is the active child, with the keyboard";
        }
        return dialog;
    }
    // Reads the row anew at each call, so it tells what has been saved and not what a box shows.
    Variant stored(int key, const char* field)
    {
        return readChampionshipRow(club.db, key).value(u(field));
    }

    // Members are destroyed in reverse order, so the registry and the folder outlast the club and
    // the questions.
    shell::ScopedRegistry windows;
    test::ProgramFolder folder;
    test::ChampionshipClub club;
    test::ScriptedInteraction ui;
    // The program's main window, with its menus; every window of a test is its child.
    std::unique_ptr<Appl> appl;
};

TEST_F(ChampionshipWindows, CopyOnAnEmptyListSaysSoAndCopyOpensTheNewChampionship)
{
    MesterskaberList* l = list();
    ASSERT_NE(l, nullptr);
    // The answer is queued before the click, because the message is raised and answered while the
    // click is handled.
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>(l, "cmdKopier"), Qt::LeftButton);
    EXPECT_EQ(ui.last().text, u("Der er ikke oprettet noget mesterskab."));
    EXPECT_EQ(ui.last().title, u("Fejl"));
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskaber")), 0);

    const int key = club.addChampionship(u("A"), u("HB"));
    // The championship was put straight into the database, so the open list does not know it until
    // it is refreshed.
    l->refresh();
    QTest::mouseClick(child<QPushButton>(l, "cmdKopier"), Qt::LeftButton);
    ASSERT_EQ(club.count(u("SELECT * FROM Mesterskaber")), 2);
    MesterskaberDialog* copy = nullptr;
    // The click hands back no window, so the copy is looked up among the loaded forms.
    for (QWidget* w : forms::loadedForms())
        if (auto* d = qobject_cast<MesterskaberDialog*>(w))
            copy = d;
    ASSERT_NE(copy, nullptr);
    // A different key shows that the dialog stands on the new row and not on the one copied from.
    EXPECT_NE(copy->key(), key);
    EXPECT_EQ(copy->windowTitle(), u("Nyt mesterskab"));
    EXPECT_EQ(child<QComboBox>(copy, "Mesterskabstype")->currentText(), u("HB"));
}

TEST_F(ChampionshipWindows, DmRuleAndEmptiedCriteriaAtTheNextTabChange)
{
    const int key = club.addChampionship(u("D"));
    // Fills both criteria and enrols a race behind the dialog's back, so that there is something
    // to clear and remove.
    club.exec(u("UPDATE Mesterskaber SET Kun_kode1 = 'a', [Medtag duer] = 3 WHERE Recordcounter = ?"), {Variant(key)});
    club.exec(u("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) VALUES (1, ?, 17, '95')"),
              {Variant(key)});
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    auto* tabs = child<QTabWidget>(d, "SSTab1");

    child<QLineEdit>(d, "Kode0")->clear();
    child<QLineEdit>(d, "Antal_duer")->clear();
    child<QComboBox>(d, "Mesterskabstype")->setCurrentText(u("DM"));
    EXPECT_EQ(club.races(key).size(), 1) << "the rule acts at the next save";
    // Leaving the tab saves. The type DM removes the enrolled race, and the two emptied boxes are
    // stored as Null rather than as an empty text or 0.
    tabs->setCurrentIndex(MesterskaberDialog::Counts);
    EXPECT_TRUE(club.races(key).isEmpty());
    EXPECT_TRUE(stored(key, "Kun_kode1").isNull());
    EXPECT_TRUE(stored(key, "Medtag duer").isNull());
    EXPECT_EQ(stored(key, "Type").rawText(), u("DM"));
    // DM takes no enrolled races, so what serves them is switched off, while the lofts can still
    // be chosen.
    for (const char* name : {"DBList1", "DBGrid1", "cmdSlet", "cmdGenerer0", "cmdGenerer3"})
        EXPECT_FALSE(d->findChild<QWidget*>(u(name))->isEnabled()) << name;
    EXPECT_TRUE(child<QListWidget>(d, "lstDeltagendeSlag")->isEnabled());

    child<QComboBox>(d, "Mesterskabstype")->setCurrentText(u("Point"));
    // The buttons are looked at after another tab change, the point at which the new type has been
    // saved.
    tabs->setCurrentIndex(MesterskaberDialog::General);
    EXPECT_TRUE(child<QPushButton>(d, "cmdGenerer0")->isEnabled());
}

TEST_F(ChampionshipWindows, AFailingSaveKeepsTheDialogAndItsEditsOnTheirTab)
{
    const int key = club.addChampionship(u("F"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    auto* tabs = child<QTabWidget>(d, "SSTab1");
    tabs->setCurrentIndex(MesterskaberDialog::Counts);
    // One text its field cannot take and one valid number on the same tab, to see whether the
    // valid one is stored alone.
    child<QLineEdit>(d, "ProcentAfsendte")->setText(u("mange"));
    child<QLineEdit>(d, "Antal_flyvninger")->setText(u("4"));
    ui.setNextAnswer(Answer::Ok);
    // The change of tab is undone when its save fails, so the person is back on the tab with the
    // wrong text.
    tabs->setCurrentIndex(MesterskaberDialog::Lofts);
    EXPECT_EQ(ui.last().title, u("Fejl"));
    EXPECT_EQ(tabs->currentIndex(), MesterskaberDialog::Counts);
    // Closing tries the save again and tells the failure again, so a second answer is needed; the
    // pending count of 0 shows that both were used.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(d->tryClose());
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(child<QLineEdit>(d, "ProcentAfsendte")->text(), u("mange"));
    // The valid 4 was not stored either: the save goes through whole or not at all.
    EXPECT_TRUE(stored(key, "Antal_flyvninger").isNull());

    child<QLineEdit>(d, "ProcentAfsendte")->setText(u("25"));
    EXPECT_TRUE(d->tryClose());
    // TopProc is the field behind the box ProcentAfsendte, although the names differ.
    EXPECT_EQ(stored(key, "TopProc").numberValue(), 25);
    EXPECT_EQ(stored(key, "Antal_flyvninger").numberValue(), 4);
    // Closing shows the list on this championship.
    shell::ListWindow* l = shell::findListWindow(kinds::MesterskaberList);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->currentKey(), key);
}

// A save that fails is told once by every way out, and the dialog stays with its edits on their
// tab; mended, "Luk" stores it.
TEST_F(ChampionshipWindows, EveryWayOutTellsAFailingSaveOnce)
{
    const int key = club.addChampionship(u("F"));
    // A QPointer turns null when the dialog is deleted, which is how the test tells a closed
    // dialog from one that stayed.
    QPointer<MesterskaberDialog> d = open(key);
    ASSERT_NE(d, nullptr);
    auto* tabs = child<QTabWidget>(d, "SSTab1");
    tabs->setCurrentIndex(MesterskaberDialog::Counts);
    child<QLineEdit>(d, "ProcentAfsendte")->setText(u("mange"));
    for (const test::person::WayOut way : test::kEveryWayOut) {
        SCOPED_TRACE(test::person::wayOutName(way));
        // Forgets the calls of the previous way out, so that the count of one below belongs to
        // this way alone.
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        test::person::leave(appl.get(), d, way, child<QPushButton>(d, "Command1"));
        ASSERT_FALSE(d.isNull()) << "the dialog stays";
        // The next way out needs the keyboard back in the dialog after the message, so the test
        // stops here if it does not return.
        ASSERT_TRUE(test::waitForActiveChild(*appl, d)) << "and keeps the keyboard";
        ASSERT_EQ(ui.calls().size(), 1) << ui.texts().join(u'\n').toStdString();
        EXPECT_EQ(ui.last().title, u("Fejl"));
        EXPECT_EQ(tabs->currentIndex(), MesterskaberDialog::Counts);
        EXPECT_EQ(child<QLineEdit>(d, "ProcentAfsendte")->text(), u("mange"));
    }
    ui.clear();
    child<QLineEdit>(d, "ProcentAfsendte")->setText(u("25"));
    // The same button that was refused in the loop now closes the dialog without any message,
    // since the text can be stored.
    test::person::leave(appl.get(), d, test::person::WayOut::Luk, child<QPushButton>(d, "Command1"));
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(stored(key, "TopProc").numberValue(), 25);
}

// A count that is no number (or beyond its field) is refused as its box is left, where the person
// typed it: the keyboard stays there, so the program's end is refused by
// that box, and undoing the typing there lets the program end. A save later could not say which box
// held it.
TEST_F(ChampionshipWindows, ACountBoxRefusesWhatItsFieldCannotTakeAsItIsLeft)
{
    const int key = club.addChampionship(u("N"));
    QPointer<MesterskaberDialog> d = open(key);
    ASSERT_NE(d, nullptr);
    QTabBar* tabs = child<QTabWidget>(d, "SSTab1")->tabBar();
    // A real click on the tab, because this test is about where the keyboard goes, and setting the
    // tab by code would skip that.
    ASSERT_TRUE(test::clickOnDesktopAndWait(tabs, tabs->tabRect(MesterskaberDialog::Counts).center()));
    // Letters give the conversion message, even after a digit as in "1y". 70000 is a number but
    // too large for its field, so it gives the overflow message.
    const struct {
        const char* box;
        const char* keys;
        const char* refusal;
    } cases[] = {{"Antal_duer", "x", "Fejl ved konvertering af datatype."},
                 {"ProcentAfsendte", "70000", "Numerisk feltoverløb."},
                 {"Antal_flyvninger", "1y", "Fejl ved konvertering af datatype."},
                 {"Antal_L_flyvninger", "x", "Fejl ved konvertering af datatype."},
                 {"Antal_M_flyvninger", "x", "Fejl ved konvertering af datatype."},
                 {"Antal_S_flyvninger", "x", "Fejl ved konvertering af datatype."},
                 {"Antal_P_flyvninger", "x", "Fejl ved konvertering af datatype."}};
    auto* next = child<QLineEdit>(d, "Antal_duer");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = child<QLineEdit>(d, c.box);
        ASSERT_TRUE(test::clickOnDesktopAndWait(box, box->rect().center()));
        ASSERT_EQ(test::focusedName(), u(c.box));
        // Qt names its letter keys by the capital letter, so the key code is taken from the
        // upper-case character while the typed text stays in lower case; digits are the same
        // either way.
        for (const char* k = c.keys; *k; ++k)
            ASSERT_TRUE(test::pressOnDesktopAndWait(QString(QLatin1Char(*k)), Qt::Key(QChar(QLatin1Char(*k)).toUpper().unicode())));
        ASSERT_EQ(box->text(), u(c.keys));
        // A click into another count box of the window.
        QLineEdit* other = box == next ? child<QLineEdit>(d, "ProcentAfsendte") : next;
        // Only messages from here on count, and the answer must be waiting before the click that
        // takes the keyboard out of the box.
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        // Waits for the message instead of for the focus in the other box, which it never gets.
        ASSERT_TRUE(test::clickOnDesktopAndWaitFor(other->mapToGlobal(other->rect().center()),
                                                   [this] { return !ui.texts().isEmpty(); }))
            << "the box let the keyboard go to " << test::focusedName().toStdString();
        EXPECT_EQ(ui.texts(), QStringList{u(c.refusal)});
        EXPECT_EQ(ui.last().title, u("Fejl"));
        // The keyboard comes back some time after the message has closed, so it is waited for
        // rather than read at once.
        ASSERT_TRUE(test::waitForEvent([&] { return test::focusedName() == u(c.box); })) << test::focusedName().toStdString();
        // The program's end is refused once, by the box; the dialog and the typing stay.
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        test::person::leave(appl.get(), d, test::person::WayOut::MainCloseBox);
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(ui.texts(), QStringList{u(c.refusal)});
        ASSERT_TRUE(test::waitForEvent([&] { return test::focusedName() == u(c.box); })) << test::focusedName().toStdString();
        // Undone where it was typed, the box lets the keyboard go.
        for (int press = 0; press < 5 && !box->text().isEmpty(); ++press)
            ASSERT_TRUE(test::pressOnDesktopAndWait(u("ctrl+z"), Qt::Key_Z));
        // Five presses are enough for the longest typing, 70000, even if each undoes a single
        // character. The box must be empty here, or the next round could not leave it.
        ASSERT_EQ(box->text(), QString());
    }
    ui.clear();
    // With all the boxes empty again, closing asks nothing and the fields stay Null.
    test::person::leave(appl.get(), d, test::person::WayOut::Luk, child<QPushButton>(d, "Command1"));
    EXPECT_TRUE(d.isNull()) << ui.texts().join(u'\n').toStdString();
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_TRUE(stored(key, "Antal_flyvninger").isNull());
}

// "Kode" and "Titel" take no more than their fields hold (10 and 50), so "Luk" stores the
// championship instead of a refusal that names no box.
TEST_F(ChampionshipWindows, CodeAndTitleTakeWhatTheirFieldsHold)
{
    const int key = club.addChampionship(u("A"));
    QPointer<MesterskaberDialog> d = open(key);
    ASSERT_NE(d, nullptr);
    // One character more than each field holds: 11 for the code and 51 for the title.
    const QString code = u("ABCDEFGHIJK"), title(51, u'T');
    auto* kode = child<QLineEdit>(d, "Text1");
    QTest::mouseClick(kode, Qt::LeftButton);
    // Selects the code "A" already there, so that the typing replaces it and the limit counts from
    // the first key.
    QTest::keyClick(kode, Qt::Key_A, Qt::ControlModifier);
    test::typeKeys(code);
    EXPECT_EQ(kode->text(), code.left(10));
    auto* titel = child<QLineEdit>(d, "Text2");
    QTest::mouseClick(titel, Qt::LeftButton);
    test::typeKeys(title);
    EXPECT_EQ(titel->text(), title.left(50));

    test::person::leave(appl.get(), d, test::person::WayOut::Luk, child<QPushButton>(d, "Command1"));
    EXPECT_TRUE(d.isNull()) << "Luk closes";
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.texts().join(u'\n').toStdString();
    // The stored texts are the first 10 and 50 characters, the same as the boxes showed, so
    // nothing is cut on the way to the database.
    EXPECT_EQ(stored(key, "Kode").rawText(), code.left(10));
    EXPECT_EQ(stored(key, "Tittel").rawText(), title.left(50));
}

TEST_F(ChampionshipWindows, RingNumberBox)
{
    const int key = club.addChampionship(u("R"));
    // Only these two rings are known in the club; any other well-formed number is refused when it
    // is added.
    club.addPigeon(u("123-24-0007"));
    club.addPigeon(u("045-23-0012"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    child<QTabWidget>(d, "SSTab1")->setCurrentIndex(MesterskaberDialog::Pigeons);
    auto* box = child<QLineEdit>(d, "txtRingnr");
    auto* add = child<QPushButton>(d, "cmdAddRingnr");
    auto* rings = child<QListWidget>(d, "lstDeltagendeDuer");

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(ui.last().text, u("Angiv ringnummer."));
    // The person types once the keyboard is back from the message.
    ASSERT_TRUE(test::waitForActiveChild(*appl, d));
    // The focus is set here so that the following keys test the filter of the box and not the way
    // into it.
    box->setFocus();
    // The 'a' and the 'x' are dropped and eight digits remain, one too few for the dashes. The
    // ninth digit brings them in: 123240007 becomes 123-24-0007.
    QTest::keyClicks(box, u("12a3x24000"));
    EXPECT_EQ(box->text(), u("12324000")) << "letters are dropped";
    QTest::keyClicks(box, u("7"));
    EXPECT_EQ(box->text(), u("123-24-0007"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_NE(test::focusedName(), u("txtRingnr"));
    EXPECT_EQ(rings->count(), 0) << "Enter moves on without adding";

    // setText passes by the key filter. The number is well formed, so it is the look-up of the
    // pigeon that refuses it, and the text stays for correction.
    box->setText(u("999-24-0007"));
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(ui.last().text, u("Ringnummer er ikke oprettet i duebestanden."));
    EXPECT_EQ(box->text(), u("999-24-0007"));
    // A number without dashes is accepted too and appears in the list with them.
    box->setText(u("045230012"));
    QTest::mouseClick(add, Qt::LeftButton);
    box->setText(u("123-24-0007"));
    QTest::mouseClick(add, Qt::LeftButton);
    // After an addition the keyboard is back in the box, ready for the next ring.
    EXPECT_EQ(test::focusedName(), u("txtRingnr"));
    ASSERT_EQ(rings->count(), 2);
    // The ring added last is listed first, although "045" sorts before "123" as text.
    EXPECT_EQ(rings->item(0)->text(), u("123-24-0007"));
    EXPECT_EQ(rings->item(1)->text(), u("045-23-0012"));
    ui.setNextAnswer(Answer::Ok);
    // The box still holds the ring just added, so the same button now meets a ring that is already
    // enrolled.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(ui.last().text, u("Ringnummer er allerede tilmeldt mesterskabet."));

    ASSERT_TRUE(test::waitForActiveChild(*appl, d));
    rings->item(0)->setSelected(true);
    rings->setFocus();
    // Delete takes out the selected ring only and asks nothing; the other one stays.
    QTest::keyClick(rings, Qt::Key_Delete);
    ASSERT_EQ(rings->count(), 1);
    EXPECT_EQ(rings->item(0)->text(), u("045-23-0012"));
}

TEST_F(ChampionshipWindows, LoftListsJumpByTypedNumberAndMoveLofts)
{
    for (int nr : {1, 2, 12, 30})
        club.addLoft(nr, QStringLiteral("Slag %1").arg(nr));
    const int key = club.addChampionship(u("S"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    child<QTabWidget>(d, "SSTab1")->setCurrentIndex(MesterskaberDialog::Lofts);
    auto* out = child<QListWidget>(d, "lstIkkeDeltagendeSlag");
    auto* in = child<QListWidget>(d, "lstDeltagendeSlag");
    out->setFocus();
    // Digits typed one after another build one number: "1" goes to loft 1, and a following "2"
    // makes it 12 instead of going to loft 2.
    QTest::keyClicks(out, u("1"));
    EXPECT_EQ(out->currentItem()->text(), u("1 - Slag 1"));
    QTest::keyClicks(out, u("2"));
    EXPECT_EQ(out->currentItem()->text(), u("12 - Slag 12"));
    // Escape forgets the 12 typed so far; otherwise "30" would be added to it and the number would
    // be 1230.
    QTest::keyClick(out, Qt::Key_Escape);
    QTest::keyClicks(out, u("30"));
    EXPECT_EQ(out->currentItem()->text(), u("30 - Slag 30"));

    // Row 2 is loft 12 among 1, 2, 12 and 30. The single loft that arrives shows that the jump to
    // 30 moved the current row without selecting it.
    out->item(2)->setSelected(true);
    QTest::mouseClick(child<QPushButton>(d, "cmdVælg"), Qt::LeftButton);
    ASSERT_EQ(in->count(), 1);
    EXPECT_EQ(in->item(0)->text(), u("12 - Slag 12"));
    // This button ignores the selection and moves the three lofts that are left.
    QTest::mouseClick(child<QPushButton>(d, "cmdVælgAlle"), Qt::LeftButton);
    EXPECT_EQ(in->count(), 4);
    EXPECT_EQ(out->count(), 0);
    in->item(0)->setSelected(true);
    QTest::mouseClick(child<QPushButton>(d, "cmdFravælg"), Qt::LeftButton);
    EXPECT_EQ(out->count(), 1);
    QTest::mouseClick(child<QPushButton>(d, "cmdFravælgAlle"), Qt::LeftButton);
    EXPECT_EQ(in->count(), 0);
    // The lists are filled from the stored choice, so the table must be empty as well when all
    // lofts have been moved back.
    EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag")), 0);
}

TEST_F(ChampionshipWindows, EnrollingAndTheRaceGrid)
{
    // The station number is a text with a leading zero and must be given the same way to the
    // races, or the name "Hamborg" would not be found.
    club.addStation(u("012"), u("Hamborg"));
    const int first = club.addRace(17, u("95"), Variant("012"));
    club.addRace(18, u("96"), Variant("012"));
    club.addRace(19, u("97"), Variant("012"));
    const int key = club.addChampionship(u("K"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    child<QTabWidget>(d, "SSTab1")->setCurrentIndex(MesterskaberDialog::Races);
    auto* possible = child<QListWidget>(d, "DBList1");
    auto* grid = child<forms::DataGrid>(d, "DBGrid1");
    ASSERT_EQ(possible->count(), 3);
    EXPECT_EQ(possible->item(0)->text(), u("17 - 95 (Hamborg)"));

    possible->setCurrentRow(0);
    // Emits the list's signal directly, which enrols the race without a real double click.
    emit possible->itemDoubleClicked(possible->item(0));
    ASSERT_EQ(possible->count(), 2);
    EXPECT_EQ(possible->currentItem()->text(), u("18 - 96 (Hamborg)"));
    EXPECT_EQ(club.races(key), QStringList{u("17/95")});

    // Uses the row made current by the first enrolment, so a person could go on enrolling without
    // choosing again.
    emit possible->itemDoubleClicked(possible->currentItem());
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->dataSource()->recordset().value(u("Uge")).numberValue(), 18) << "the new race is current";

    // Enter walks the six columns and wraps to the next row.
    grid->setFocus();
    grid->moveTo(0, 0);
    // Five presses go from column 0 to column 5 in the same row; the sixth is the one that wraps.
    for (int column = 1; column < 6; ++column) {
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->col(), column);
        EXPECT_EQ(grid->row(), 0);
    }
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 0);

    grid->moveTo(0, 0);
    // Removes the current race, week 17, from the championship only. It returns to the possible
    // races beside week 19, and its own row in Kapflyvninger stays.
    QTest::mouseClick(child<QPushButton>(d, "cmdSlet"), Qt::LeftButton);
    EXPECT_EQ(club.races(key), QStringList{u("18/96")});
    EXPECT_EQ(possible->count(), 2);
    EXPECT_EQ(club.count(u("SELECT * FROM Kapflyvninger WHERE RecordCounter = ?"), {Variant(first)}), 1);

    // Enrols all the races still possible: the one left in the grid plus two gives three rows and
    // an empty list.
    QTest::mouseClick(child<QPushButton>(d, "cmdGenerer3"), Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(possible->count(), 0);
}

// Tab goes on from a tab's first control to the one beside it as a person sees them: from the
// possible races to "Slet" above the enrolled races (past which it would come only after every
// cell of every race), from the lofts to ">>" between the lists (not into the empty list of
// participants, which shows no sign of the keyboard). The tab and the key come through the X server.
TEST_F(ChampionshipWindows, TabFromATabsFirstControlGoesToTheOneBesideIt)
{
    club.addStation(u("012"), u("Hamborg"));
    for (int week : {17, 18, 19, 20})
        club.addRace(week, QString::number(week + 78), Variant("012"));
    for (int nr : {1, 2})
        club.addLoft(nr, QStringLiteral("Slag %1").arg(nr));
    const int key = club.addChampionship(u("K"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    QTabBar* tabs = child<QTabWidget>(d, "SSTab1")->tabBar();
    ASSERT_TRUE(test::clickOnDesktopAndWait(tabs, tabs->tabRect(MesterskaberDialog::Races).center()));
    auto* possible = child<QListWidget>(d, "DBList1");
    // Enrols three of the four races, so the first list still has a row to hold the keyboard and
    // the grid has cells that Tab could wander into. Each round takes row 0 again, because the
    // enrolled race leaves the list.
    for (int enrolled = 0; enrolled < 3; ++enrolled) {
        possible->setCurrentRow(0);
        emit possible->itemDoubleClicked(possible->item(0));
    }
    ASSERT_EQ(child<forms::DataGrid>(d, "DBGrid1")->rowCount(), 3);
    // Goes back to the first tab, so that the first case below is a real change of tab as well.
    ASSERT_TRUE(test::clickOnDesktopAndWait(tabs, tabs->tabRect(MesterskaberDialog::General).center()));
    const struct {
        MesterskaberDialog::Tab tab;
        const char* first;
        const char* next;
    } cases[] = {{MesterskaberDialog::Races, "DBList1", "cmdSlet"}, {MesterskaberDialog::Lofts, "lstIkkeDeltagendeSlag", "cmdVælgAlle"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(test::clickOnDesktopAndWait(tabs, tabs->tabRect(c.tab).center()));
        // The tab hands the keyboard to its first control after the click. Pressing Tab before
        // that would start from the wrong place.
        ASSERT_TRUE(test::waitForEvent([&] { return test::focusedName() == u(c.first); })) << test::focusedName().toStdString();
        ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
        EXPECT_EQ(test::focusedName(), u(c.next)) << c.first;
    }
}

TEST_F(ChampionshipWindows, TypeAndSexBoxesTakeOnlyTheirKeys)
{
    // "Ukendt" is not a known type, so the dialog opens on "Point" and stores that at once.
    const int key = club.addChampionship(u("T"), u("Ukendt"));
    MesterskaberDialog* d = open(key);
    ASSERT_NE(d, nullptr);
    auto* type = child<QComboBox>(d, "Mesterskabstype");
    EXPECT_EQ(type->currentText(), u("Point"));
    EXPECT_EQ(stored(key, "Type").rawText(), u("Point")) << "saved at the first activation";
    type->setFocus();
    // One key chooses a whole type, and the label follows without a save. A key that stands for no
    // type, like 'z', leaves the choice alone, and Backspace returns to "Point".
    QTest::keyClicks(type, u("d"));
    EXPECT_EQ(type->currentText(), u("Due/point"));
    EXPECT_EQ(child<QLabel>(d, "lblKapflPrSlag")->text(), u("kapflyvning(er) pr. due"));
    QTest::keyClicks(type, u("z"));
    EXPECT_EQ(type->currentText(), u("Due/point"));
    QTest::keyClick(type, Qt::Key_Backspace);
    EXPECT_EQ(type->currentText(), u("Point"));
    EXPECT_EQ(child<QLabel>(d, "lblKapflPrSlag")->text(), u("kapflyvning(er) pr. slag"));

    auto* sex = child<QLineEdit>(d, "Køn");
    sex->setFocus();
    // A refused key leaves the box empty; an accepted one is put in as a capital.
    QTest::keyClicks(sex, u("m"));
    EXPECT_EQ(sex->text(), QString());
    QTest::keyClicks(sex, u("u"));
    EXPECT_EQ(sex->text(), u("U"));

    // One character in a code box moves on; two in a year-class box.
    auto* kode = child<QLineEdit>(d, "Kode0");
    kode->setFocus();
    QTest::keyClicks(kode, u("b"));
    EXPECT_NE(test::focusedName(), u("Kode0"));
    auto* year = child<QLineEdit>(d, "Kun_årgang");
    year->setFocus();
    // The first digit must not move the keyboard on, or the second would land in another box.
    QTest::keyClicks(year, u("2"));
    EXPECT_EQ(test::focusedName(), u("Kun_årgang"));
    QTest::keyClicks(year, u("4"));
    EXPECT_NE(test::focusedName(), u("Kun_årgang"));
}

} // namespace
} // namespace pv::champs
