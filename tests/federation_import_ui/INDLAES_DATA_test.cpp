/*
 * Drives the import dialog as a person would, by clicks, keys and typed text, and checks its
 * controls, the settings it writes and the imports it starts. The fixture puts the country and the
 * club database into the shared session before a dialog is made. Tests then choose an item and a
 * source, queue the scripted answers and press OK, and the click returns when the run has ended.
 * The country matters throughout: in Denmark, choosing a federation item switches the source to
 * the internet, while tests that need the diskette set SE or choose no item.
 */
#include "federation_import/ui/INDLAES_DATA.h"

#include "core/session.h"
#include "core/settings.h"
#include "federation_import/import_items.h"
#include "federation_import/import_run.h"
#include "federation_import/ui/install.h"
#include "platform/forms/option_groups.h"
#include "platform/forms/window_helpers.h"
#include "platform/system/clock.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/fake_web_server.h"
#include "platform/net/http_client.h"
#include "tests/support/system_fakes.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QMainWindow>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace pv::fedimport {
namespace {

// Ties the dialog to the test's club file through the session, and finds its controls by object
// name, so renaming a control in the dialog breaks these tests at run time and not when they are
// built.
class DialogTest : public test::ImportFixture {
protected:
    DialogTest()
    {
        session().Land = QStringLiteral("DK");
        session().Db = club.db;
        club.exec("UPDATE Generelt SET Forening = '007'");
    }
    // The session outlives the test. Its database handle is let go here, before the base class
    // destroys the club file.
    ~DialogTest() override { session().Db = dao::Database(); }

    template <typename W>
    W* child(INDLAES_DATA& d, const char* name) { return d.findChild<W*>(QString::fromLatin1(name)); }
    // setCurrentItem alone does not emit itemClicked, so the signal is sent by hand to act as a
    // mouse click. A failed ASSERT_TRUE leaves only this helper, and the test itself goes on.
    void choose(INDLAES_DATA& d, const QString& item)
    {
        auto* list = child<QListWidget>(d, "List1");
        QListWidgetItem* it = list->findItems(item, Qt::MatchExactly).value(0);
        ASSERT_TRUE(it);
        list->setCurrentItem(it);
        emit list->itemClicked(it);
    }
    // click() calls the connected slots directly, so a press on Indlaes comes back only after the
    // import. Answers must be queued before it.
    void click(INDLAES_DATA& d, const char* name) { child<QAbstractButton>(d, name)->click(); }
    // Reads the settings file from disk, so a test sees what was really written.
    QByteArray qvn() { return program.read(QStringLiteral("QVN.INI")); }

    shell::ScopedRegistry installed; // the entry import's host is not installed here
};

TEST_F(DialogTest, OpensOnTheDisketteWithNoItemChosen)
{
    INDLAES_DATA d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Indlæs data"));
    EXPECT_TRUE(child<QRadioButton>(d, "optDiskette")->isChecked());
    EXPECT_EQ(child<QListWidget>(d, "List1")->currentItem(), nullptr);
    // Without a host for the entry import the list has five items. The test that installs one
    // finds six.
    EXPECT_EQ(child<QListWidget>(d, "List1")->count(), 5);
    // The address and folder controls belong to the other two sources and are disabled while the
    // diskette is chosen.
    for (const char* off : {"lblURL", "txtURL", "Drev", "Path"})
        EXPECT_FALSE(child<QWidget>(d, off)->isEnabled()) << off;
    EXPECT_EQ(child<QPushButton>(d, "Indlaes")->text(), QStringLiteral("&OK"));
    EXPECT_EQ(child<QPushButton>(d, "Command1")->text(), QStringLiteral("&Annuller"));
}

TEST_F(DialogTest, OpensWholeOnTheScreenWithNoDefaultButtonAndNamesTheDisketteFolder)
{
    INDLAES_DATA d;
    d.show();
    d.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&d));
    // Placed again once the window manager has framed it, as it is first painted.
    EXPECT_TRUE(test::waitForEvent([&d] { return d.screen()->availableGeometry().contains(d.frameGeometry()); }))
        << "its buttons are on the screen";
    for (const char* name : {"Indlaes", "Command1"})
        EXPECT_FALSE(child<QPushButton>(d, name)->isDefault()) << name;
    // Enter where no button has the keyboard presses none: no import starts, the dialog stays.
    auto* list = child<QListWidget>(d, "List1");
    // In a dialog Qt passes Enter on to the default button. With the keyboard on the list and no
    // default button, the key must do nothing.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_TRUE(child<QLabel>(d, "lblDiskFolder")->text().contains(QDir::toNativeSeparators(settings::diskFolder())));
    // Enter on the focused "Annuller" presses it.
    child<QPushButton>(d, "Command1")->setFocus();
    QTest::keyClick(child<QPushButton>(d, "Command1"), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

// The source options are one stop of the tab chain, the chosen one: Tab from the list lands on the
// service a federation item chose in Denmark, and the arrows move within the group, choosing as
// they go.
TEST_F(DialogTest, TabLandsOnTheChosenSourceAndTheArrowsChooseWithinTheGroup)
{
    forms::installOptionGroupStops(); // as the core's install puts it in
    INDLAES_DATA d;
    d.show();
    d.activateWindow();
    ASSERT_TRUE(test::waitForWindowActive(&d));
    auto* list = child<QListWidget>(d, "List1");
    auto* diskette = child<QRadioButton>(d, "optDiskette");
    auto* url = child<QRadioButton>(d, "optURL");
    // The rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the list.
    const QRect item = list->visualItemRect(list->findItems(kJusteringer, Qt::MatchExactly).value(0));
    // A click through the desktop also moves the keyboard to the list, which the Tab below starts
    // from.
    ASSERT_TRUE(test::clickOnDesktopAndWait(list->viewport(), item.center()));
    ASSERT_TRUE(url->isChecked());

    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    EXPECT_EQ(QApplication::focusWidget(), url) << "Tab lands on the chosen source";
    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    EXPECT_EQ(QApplication::focusWidget(), diskette);
    EXPECT_TRUE(diskette->isChecked()) << "Up chooses the option above";
    EXPECT_TRUE(qvn().contains("Source=Diskette")) << "chosen as a click chooses it";
    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Down"), Qt::Key_Down));
    EXPECT_TRUE(url->isChecked());
    // Back into the group from the buttons below it: again on the chosen source.
    child<QPushButton>(d, "Command1")->setFocus(Qt::TabFocusReason);
    // setChecked emits no clicked signal and does not move the focus. The option last focused was
    // optURL, so landing on the diskette shows that the stop follows the checked option.
    diskette->setChecked(true); // the program's own choice, the keyboard elsewhere
    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("shift+Tab"), Qt::Key_Backtab));
    EXPECT_EQ(QApplication::focusWidget(), diskette) << "Shift+Tab lands on the chosen source";
}

TEST_F(DialogTest, EntriesItemOnceTheEntryImportIsInstalledTakesTheDiskette)
{
    // Hides the fixture's registry of the same name. It has to hold the host before the dialog is
    // made, since the dialog then shows the sixth item.
    shell::ScopedRegistry installed;
    QStringList received;
    installed.addHost(EntryImportHost{[&](QString& text, bool several) {
        EXPECT_FALSE(several);
        received << text;
    }});
    writeFile(QStringLiteral("ANM007.TXT"), QStringLiteral("0007\r\n"));
    INDLAES_DATA d;
    EXPECT_EQ(child<QListWidget>(d, "List1")->count(), 6);
    // Starts from the internet, so that it is the choice of the item that moves the source back to
    // the diskette.
    click(d, "optURL");
    choose(d, kAnmeldelser);
    EXPECT_TRUE(child<QRadioButton>(d, "optDiskette")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(d, "optURL")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(d, "txtURL")->text().isEmpty());
    click(d, "Indlaes");
    // The host gets the text of the file once and unchanged, with its CR LF.
    EXPECT_EQ(received, QStringList{"0007\r\n"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(DialogTest, FederationItemSwitchesToTheServiceOnlyInDenmark)
{
    {
        INDLAES_DATA d;
        choose(d, kSaesonstart);
        EXPECT_TRUE(child<QRadioButton>(d, "optURL")->isChecked());
        EXPECT_EQ(child<QLineEdit>(d, "txtURL")->text(), settings::secretariatUrl());
        EXPECT_FALSE(child<QLineEdit>(d, "txtURL")->isEnabled());
        // Source keeps its old value for a federation item in Denmark.
        EXPECT_FALSE(qvn().contains("Source=URL"));
    }
    // Outside Denmark the item shows the same address but leaves the source on the diskette.
    session().Land = QStringLiteral("SE");
    INDLAES_DATA d;
    choose(d, kJusteringer);
    EXPECT_TRUE(child<QRadioButton>(d, "optDiskette")->isChecked());
    EXPECT_EQ(child<QLineEdit>(d, "txtURL")->text(), settings::secretariatUrl());
    click(d, "optURL");
    EXPECT_FALSE(child<QLineEdit>(d, "txtURL")->isEnabled());
    // The person's own click on the option is written to the settings, unlike the switch made for
    // a federation item above.
    EXPECT_TRUE(qvn().contains("Source=URL"));
}

TEST_F(DialogTest, SectionAddressIsShownEditedAndKept)
{
    settings::setSektionUrl(QStringLiteral("http://sektion.example/data"));
    session().Land = QStringLiteral("SE");
    INDLAES_DATA d;
    // In this country choosing an item does not change the source, so the internet is chosen by
    // hand first. The address can be edited only for that source.
    click(d, "optURL");
    choose(d, kSektionsdata);
    auto* url = child<QLineEdit>(d, "txtURL");
    EXPECT_TRUE(url->isEnabled());
    EXPECT_EQ(url->text(), QStringLiteral("http://sektion.example/data"));
    url->setText(QStringLiteral("http://ny.example/"));
    // setText does not emit editingFinished, and the address is stored on that signal, so it is
    // sent by hand.
    emit url->editingFinished();
    EXPECT_EQ(settings::sektionUrl(), QStringLiteral("http://ny.example/"));
    // The field now shows the federation's address. That must not overwrite the section's stored
    // address, which comes back with the next section item.
    choose(d, kStatistikQvn);
    EXPECT_FALSE(url->isEnabled());
    EXPECT_EQ(url->text(), settings::secretariatUrl());
    EXPECT_EQ(settings::sektionUrl(), QStringLiteral("http://ny.example/"));
    choose(d, kStatistikSektion);
    EXPECT_EQ(url->text(), QStringLiteral("http://ny.example/"));
}

// The list chosen by keyboard, in the dialog over the main window as the program opens it: Space
// chooses the item the list opens on, the arrows the next and previous, each switching the items
// as a click does (the federation's to its service, a section's to its address).
TEST_F(DialogTest, AnItemChosenByKeyboardSwitchesAsAClickDoes)
{
    settings::setSektionUrl(QStringLiteral("http://sektion.example/data"));
    QMainWindow main;
    main.resize(800, 600);
    ASSERT_TRUE(test::showActive(&main));
    INDLAES_DATA d(&main);
    d.show();
    ASSERT_TRUE(test::waitForWindowActive(&d));
    auto* list = child<QListWidget>(d, "List1");
    // The keys below go to whichever widget has the focus, so the test waits until that is the
    // list.
    ASSERT_TRUE(test::waitForEvent([&] { return QApplication::focusWidget() == list; })) << "the dialog opens on its list";
    auto* url = child<QLineEdit>(d, "txtURL");
    // The steps build on each other, each starting from the item the last one left. The final Up
    // goes from the section back to the federation, so the address must change back and the field
    // be disabled again.
    const struct {
        Qt::Key key;
        QString item;
        QString url;
        bool urlEnabled;
    } steps[] = {
        {Qt::Key_Space, kSaesonstart, settings::secretariatUrl(), false},
        {Qt::Key_Down, kJusteringer, settings::secretariatUrl(), false},
        {Qt::Key_Down, kSektionsdata, QStringLiteral("http://sektion.example/data"), true},
        {Qt::Key_Up, kJusteringer, settings::secretariatUrl(), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item.toStdString());
        QTest::keyClick(QApplication::focusWidget(), step.key);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), step.item);
        EXPECT_TRUE(child<QRadioButton>(d, "optURL")->isChecked()) << "in Denmark every item here fetches by the internet";
        EXPECT_EQ(url->text(), step.url);
        EXPECT_EQ(url->isEnabled(), step.urlEnabled);
    }
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(DialogTest, OptionsAndFolderAreWrittenAtOnce)
{
    INDLAES_DATA d;
    click(d, "optPath");
    EXPECT_TRUE(child<QWidget>(d, "Path")->isEnabled());
    EXPECT_TRUE(qvn().contains("Source=Path"));
    // The folder has to exist before setFolder, so that the list has it to click on.
    QDir().mkpath(disk.filePath("under"));
    d.setFolder(disk.path());
    auto* path = child<QListWidget>(d, "Path");
    QListWidgetItem* under = path->findItems(QStringLiteral("under"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(under);
    emit path->itemClicked(under); // one click opens the folder
    EXPECT_EQ(d.folder(), disk.filePath("under"));
    // Opening a folder stores it at once, without OK being pressed.
    EXPECT_EQ(settings::importFilePath(), disk.filePath("under"));
    click(d, "optDiskette");
    EXPECT_TRUE(qvn().contains("Source=Diskette"));
}

TEST_F(DialogTest, StoredFolderThatIsGoneOpensTheWorkingFolder)
{
    settings::setImportFilePath(disk.filePath("borte"));
    INDLAES_DATA d;
    EXPECT_EQ(d.folder(), QDir::currentPath());
    // Falling back to the working folder leaves the stored setting alone, so the chosen folder is
    // not lost by just opening the dialog.
    EXPECT_EQ(settings::importFilePath(), disk.filePath("borte"));
}

TEST_F(DialogTest, SeasonStartAnsweredNoFetchesNothing)
{
    session().Land = QStringLiteral("SE");
    // The file is there, so it is the answer No and not a missing file that stops the import.
    writeFile(QStringLiteral("KAR007.DAT"), QStringLiteral("[SLAG]\r\n"));
    INDLAES_DATA d;
    choose(d, kSaesonstart);
    // Compared with the count before the click, so the check does not depend on what was busy
    // earlier.
    const int busy = forms::busyCount();
    ui.setNextAnswer(Answer::No);
    click(d, "Indlaes");
    // The question is the only text shown. After No there is no closing message, and the dialog is
    // not accepted.
    EXPECT_EQ(ui.texts(), QStringList{"Alle data for sidste år pånær duebestand og fodringsserier vil blive slettet. Ønsker du at fortsætte."});
    EXPECT_EQ(forms::busyCount(), busy);
    EXPECT_NE(d.result(), QDialog::Accepted);
}

TEST_F(DialogTest, OkWithoutAnItemRunsTheAdjustmentsAndCloses)
{
    writeFile(QStringLiteral("kar007.dat"), QStringLiteral("[SLAG]\r\n07Syv\r\n"));
    INDLAES_DATA d;
    ui.setNextAnswer(Answer::Ok);
    click(d, "Indlaes");
    EXPECT_EQ(ui.texts(), QStringList{kImportenErFaerdig});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 7"), 1);
    EXPECT_EQ(forms::busyCount(), 0);
}

TEST_F(DialogTest, StatisticsFromTheListToImportenErFaerdig)
{
    session().Land = QStringLiteral("SE");
    // The dialog takes today from this clock. With it fixed in 2024, the proposed year checked
    // below is 2024 in whatever year the test runs.
    pv::test::TestClock::setFixed(QDateTime(QDate(2024, 11, 1), QTime(12, 0)));
    writeFile(QStringLiteral("STATIS24.007"), QStringLiteral("1") + "20" + "91" + "0123,45" + "123245678" + "007" + "00001" + "00010"
                                                  + "00012" + "00003" + "00004" + "00005" + "00006" + "001" + "\r\n");
    INDLAES_DATA d;
    choose(d, kStatistikQvn);
    ui.setNextInput(QStringLiteral("24"));
    ui.setNextAnswer(Answer::Ok);
    click(d, "Indlaes");
    // Set back right after the run, before the checks, so the fixed time does not reach later
    // tests.
    pv::test::TestClock::reset();
    EXPECT_EQ(ui.calls().first().defaultText, QStringLiteral("2024"));
    EXPECT_EQ(ui.texts().last(), kImportenErFaerdig);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(club.count("SELECT * FROM Statistik WHERE År = 2024 AND Kodenr = 7"), 1);
}

TEST_F(DialogTest, EmptyFetchLeavesTheChoicesAsTheyWere)
{
    session().Land = QStringLiteral("SE");
    // A diskette is in the drive but holds no file, so the import reports data not found.
    insertDiskette();
    INDLAES_DATA d;
    choose(d, kSektionsdata);
    ui.setNextAnswer(Answer::Ok);
    click(d, "Indlaes");
    EXPECT_EQ(ui.texts(), QStringList{"Sektionsdata kunne ikke findes på A-drevet."});
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The dialog stays open with item and source as chosen, so the person can try again by
    // pressing OK once more.
    EXPECT_EQ(child<QListWidget>(d, "List1")->currentItem()->text(), kSektionsdata);
    EXPECT_TRUE(child<QRadioButton>(d, "optDiskette")->isChecked());
}

// A server that stays silent, and one that trickles a byte now and then (which keeps the idle
// time-out from running out): "&Annuller" stops either download at once.
TEST_F(DialogTest, AnnullerStopsAStalledDownloadAtOnce)
{
    test::FakeReply stall;
    stall.silent = true;
    test::FakeReply trickle = test::FakeReply::ok("S");
    // With no length given and no end to the data, this download cannot finish by itself. A byte
    // every 50 ms keeps it alive until it is stopped.
    trickle.contentLength = false;
    trickle.endless = true;
    trickle.trickleMs = 50;
    const test::ScopedTimeouts patient;
    for (const test::FakeReply& reply : {stall, trickle}) {
        test::FakeWebServer server;
        server.setDefaultReply(reply);
        settings::setSektionUrl(server.baseUrl());
        INDLAES_DATA d;
        click(d, "optURL");
        choose(d, kSektionsdata);
        // The person presses once the download waits on the server (its request has arrived),
        // however long a loaded machine takes to get there: never on a fixed time, which could
        // stop it before it reached the server.
        QTimer person;
        // Allows one press only. A second one after the run had stopped would close the dialog and
        // spoil the checks that follow.
        bool pressed = false;
        QObject::connect(&person, &QTimer::timeout, &d, [&] {
            if (pressed || server.requests().isEmpty() || !d.running())
                return;
            pressed = true;
            click(d, "Command1");
        });
        // Started before the import. The timer can fire during the click on Indlaes because the
        // dialog handles events while it downloads.
        person.start(10);
        QElapsedTimer clock;
        clock.start();
        click(d, "Indlaes");
        person.stop();
        EXPECT_TRUE(pressed);
        // Half the event wait is the bound, so a download that ended only by running into a long
        // time-out would fail here.
        EXPECT_LT(clock.elapsed(), test::kEventWaitMs / 2) << "stopped long before any time-out";
        EXPECT_TRUE(ui.calls().isEmpty());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_FALSE(d.running());
        EXPECT_EQ(forms::busyCount(), 0);
        // A stopped download must not be recorded in Generelt as a completed import.
        EXPECT_TRUE(generelt(QStringLiteral("DataImporteret")).isNull());
        // With no run going on, "&Annuller" closes the dialog.
        click(d, "Command1");
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(DialogTest, InstallEnablesTheMenuEntry)
{
    shell::ScopedRegistry installed;
    // The command goes into a registry of the test's own, so nothing but this call can have added
    // it there.
    install(installed);
    EXPECT_TRUE(installed.hasCommand(QStringLiteral("Importer")));
}

} // namespace
} // namespace pv::fedimport
