// The timing-import dialog and the remote-strike dialog, tried as a user would.

#include "tests/support/window_testing.h"
#include "timing_import/ui/IMPORT_RESULTATER.h"

#include "core/ui/Appl.h"
#include "core/settings.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/system/long_work.h"
#include "tests/support/timing_fixture.h"
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"
#include "timing_import/ui/install.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace pv::timing {
namespace {

// A source with nothing to book; `during` runs while it gets the data, with the run's work.
class EmptySource : public ImportSource {
public:
    // With an empty `during`, fetch() answers Ready at once and nextRecord() has nothing to give,
    // so the run ends as one that found no data.
    explicit EmptySource(std::function<Fetched(LongWork&)> during) : during_(std::move(during)) {}
    QString systemName() const override { return QStringLiteral("Tipes"); }
    QString logFileName() const override { return QStringLiteral("tipes.log"); }
    Fetched fetch(ImportRun& run) override { return during_ ? during_(run.work()) : Fetched::Ready; }
    bool nextRecord(QByteArray*) override { return false; }
    Booking book(ImportRun&, const QByteArray&) override { return Booking::Skipped; }

private:
    std::function<Fetched(LongWork&)> during_;
};

class DialogTest : public test::TimingFixture {
protected:
    DialogTest()
    {
        session().AktuelUge = Variant(5);
        addSource(registry, TimingSystem::Tipes, [this](const SourceRequest& r, ImportForm&) {
            requests << r;
            return std::make_unique<EmptySource>(during);
        });
        addSource(registry, TimingSystem::Kelvor, [this](const SourceRequest& r, ImportForm&) {
            requests << r;
            return std::make_unique<EmptySource>(during);
        });
    }
    template <typename W>
    static W* child(QWidget& d, const QString& name)
    {
        W* w = d.findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Index 0 reads entries ("Indlæs anmeldelser") and turns into "Annuller" while an import runs;
    // index 1 reads results.
    static QPushButton* ok(QWidget& d, int index) { return child<QPushButton>(d, QStringLiteral("btnOk(%1)").arg(index)); }
    static void typeWeek(IMPORT_RESULTATER& d, const QString& week)
    {
        // The old text is cleared first, as typed keys would be added to it. Real key presses are
        // used so that whatever filters the typing takes part, which the "0a5" case needs.
        auto* box = child<QComboBox>(d, QStringLiteral("Uge"));
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), week);
    }
    // Shows whether a run got far enough to mark races: 0 means it was turned away before touching
    // them.
    long beregnRaces() { return club.count(QStringLiteral("Select * From Kapflyvninger Where Beregn = True")); }

    shell::ScopedRegistry registry;
    QList<SourceRequest> requests;
    // Copied into a source when the source is made, not when it is registered, so a test must set
    // it before the click that starts the import.
    std::function<ImportSource::Fetched(LongWork&)> during;
};

TEST_F(DialogTest, WeekMustBeTwoDigits)
{
    IMPORT_RESULTATER d;
    child<QRadioButton>(d, QStringLiteral("Tipes"))->click();
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("Uge"))->currentText(), QStringLiteral("05"))
        << "the current week is shown as the buttons ask for it";
    // The index counts from zero, so week 5 is entry 4 and is written with its leading zero.
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("Uge"))->itemText(4), QStringLiteral("05"));
    d.show();
    d.activateWindow();
    // hasFocus() is true only in the active window, so the focus check below needs the dialog to
    // be active first.
    ASSERT_TRUE(pv::test::waitForWindowActive(&d));
    typeWeek(d, QStringLiteral("5"));
    // Focus is moved off the week box so that finding it there after the refusal proves that the
    // dialog put it back.
    ok(d, 1)->setFocus();
    // The answer is set before the click because the message is both shown and answered inside
    // click().
    ui.setNextAnswer(Answer::Ok);
    ok(d, 1)->click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Ugyldig ugeangivelse. Indtast to cifre."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_TRUE(child<QComboBox>(d, QStringLiteral("Uge"))->hasFocus());
    // A refused week must reach neither a source nor the club's races.
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(beregnRaces(), 0);

    // Typing nothing leaves the box empty, which has its own message, apart from the one for a
    // single digit.
    typeWeek(d, QStringLiteral(""));
    ui.setNextAnswer(Answer::Ok);
    ok(d, 0)->click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Angiv uge."));

    typeWeek(d, QStringLiteral("0a5"));
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("Uge"))->currentText(), QStringLiteral("05")) << "letters are dropped";
    ui.setNextAnswer(Answer::Ok);
    ok(d, 1)->click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Ingen data indlæst."));
    EXPECT_EQ(beregnRaces(), 4) << "every race of the week, though nothing was found";
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].port, QStringLiteral("COM1"));
    // The box holds "05" but the session keeps the plain week number, 5.
    EXPECT_EQ(CStr(session().AktuelUge), QStringLiteral("5"));
    EXPECT_EQ(child<QLabel>(d, QStringLiteral("Status"))->text(), QString());

    // The next opening shows the week just imported, and both buttons take it as it stands.
    IMPORT_RESULTATER again;
    child<QRadioButton>(again, QStringLiteral("Tipes"))->click();
    EXPECT_EQ(child<QComboBox>(again, QStringLiteral("Uge"))->currentText(), QStringLiteral("05"));
    // The answer is set anew for each button, as each run ends in a message. With the one request
    // from the first dialog this makes three.
    for (int index : {0, 1}) {
        ui.setNextAnswer(Answer::Ok);
        ok(again, index)->click();
        EXPECT_NE(ui.last().text, QStringLiteral("Ugyldig ugeangivelse. Indtast to cifre.")) << index;
    }
    EXPECT_EQ(requests.size(), 3);
}

TEST_F(DialogTest, SetEnableStateTable)
{
    // The version and the INI file are written before the dialog is built, since it already shows
    // the tick once constructed. Version 2 is needed for that; with version 1 the same INI line is
    // passed over.
    club.exec(QStringLiteral("Update Generelt Set KelvorVersion = 2"));
    program.write(QStringLiteral("QVN.INI"), "[Import]\r\nKelvorRemoteStrike=True\r\n");
    IMPORT_RESULTATER d;
    auto* remote = child<QCheckBox>(d, QStringLiteral("KelvorRemoteStrike"));
    EXPECT_TRUE(remote->isChecked());
    // The remote tick counts only together with Kelvor: {"Kelvor", true} turns the ports off,
    // while {"Tipes", true} leaves them on and merely greys the tick box. From the third case to
    // the fourth the system stays Kelvor and only the tick goes, which must bring the ports back.
    struct Case {
        const char* system;
        bool remoteOn;
        bool remoteEnabled;
        bool portsEnabled;
    } cases[] = {
        {"Unicom", true, false, true}, {"Tipes", true, false, true}, {"Kelvor", true, true, false},
        {"Kelvor", false, true, true}, {"Tipes", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.remoteOn ? " remote" : ""));
        remote->setChecked(c.remoteOn);
        child<QRadioButton>(d, QString::fromUtf8(c.system))->click();
        EXPECT_EQ(remote->isEnabled(), c.remoteEnabled);
        EXPECT_EQ(child<QGroupBox>(d, QStringLiteral("KommPort"))->isEnabled(), c.portsEnabled);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(child<QRadioButton>(d, QStringLiteral("COM%1").arg(i))->isEnabled(), c.portsEnabled);
        // Reading entries follows the ports, so it is off under remote strike; reading results
        // stays possible in every case.
        EXPECT_EQ(ok(d, 0)->isEnabled(), c.portsEnabled);
        EXPECT_TRUE(ok(d, 1)->isEnabled());
    }
}

TEST_F(DialogTest, OlderKelvorVersionNeverReadsRemoteStrike)
{
    program.write(QStringLiteral("QVN.INI"), "[Import]\r\nKelvorRemoteStrike=True\r\nSystem=Kelvor\r\n");
    IMPORT_RESULTATER d;
    EXPECT_FALSE(child<QCheckBox>(d, QStringLiteral("KelvorRemoteStrike"))->isChecked());
    EXPECT_TRUE(ok(d, 0)->isEnabled());
    typeWeek(d, QStringLiteral("05"));
    ui.setNextAnswer(Answer::Ok);
    ok(d, 0)->click();
    ASSERT_EQ(requests.size(), 1);
    // The INI file asks for remote strike, but the version was never raised here, so the request
    // carries version 1 and no remote strike.
    EXPECT_EQ(requests[0].kelvorVersion, 1);
    EXPECT_FALSE(requests[0].remoteStrike);
}

// While the import runs its window stays and takes no other command; "Annuller" and the close
// box each stop it.
TEST_F(DialogTest, WhileRunningCloseAndSecondStartAreRefusedAndCancelIsSeen)
{
    // Button 0 is the one to click because it carries "Annuller" during a run. The close box goes
    // through d.close(), which must count as a cancel without closing the window.
    const std::pair<const char*, std::function<void(IMPORT_RESULTATER&)>> ways[] = {
        {"Annuller", [](IMPORT_RESULTATER& d) { QTest::mouseClick(ok(d, 0), Qt::LeftButton); }},
        {"close box", [](IMPORT_RESULTATER& d) { d.close(); }},
    };
    for (const auto& [way, stop] : ways) {
        SCOPED_TRACE(way);
        // Empties the message list so that the comparison with texts() below sees this round's
        // messages alone.
        ui.clear();
        IMPORT_RESULTATER d;
        child<QRadioButton>(d, QStringLiteral("Tipes"))->click();
        typeWeek(d, QStringLiteral("05"));
        d.show();
        int fetches = 0;
        // Runs inside the mouse click that starts the import further down, so the checks here see
        // the dialog in the middle of a run. It is set again in each round because it refers to
        // that round's `d` and `stop`.
        during = [&](LongWork& work) {
            ++fetches;
            EXPECT_TRUE(d.ImportRunning());
            EXPECT_EQ(ok(d, 0)->text(), QStringLiteral("&Annuller"));
            EXPECT_FALSE(ok(d, 1)->isVisible());
            for (const char* off : {"ElSystem", "KommPort", "Uge", "btnCancel"})
                EXPECT_FALSE(child<QWidget>(d, QString::fromUtf8(off))->isEnabled()) << off;
            // click() on a disabled button does nothing, so the dialog must still be visible
            // afterwards.
            child<QPushButton>(d, QStringLiteral("btnCancel"))->click();
            EXPECT_TRUE(d.isVisible());
            QTest::mouseClick(child<QRadioButton>(d, QStringLiteral("Kelvor")), Qt::LeftButton);
            EXPECT_TRUE(child<QRadioButton>(d, QStringLiteral("Tipes"))->isChecked());
            // None of the refused clicks above may count as a cancel; only `stop` may raise the
            // request.
            EXPECT_FALSE(d.CancelRequested());
            stop(d);
            work.yield();
            EXPECT_TRUE(d.isVisible()) << "closing is refused";
            EXPECT_TRUE(d.CancelRequested());
            // Cancelled is returned only if the request also reached the run's work. Otherwise
            // Ready would lead to "Ingen data indlæst." and the message check below would fail.
            return work.cancelRequested() ? ImportSource::Fetched::Cancelled : ImportSource::Fetched::Ready;
        };
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(ok(d, 0), Qt::LeftButton);
        // Start and cancel share one button, so a cancel click taken as a start would show up as a
        // second fetch.
        EXPECT_EQ(fetches, 1) << "the cancel click started no second import";
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Indlæsning annulleret.")});
        EXPECT_FALSE(d.ImportRunning());
        EXPECT_EQ(ok(d, 0)->text(), QStringLiteral("Indlæs &anmeldelser"));
        // isVisibleTo() asks whether the button itself is hidden, whatever the state of the dialog
        // around it.
        EXPECT_TRUE(ok(d, 1)->isVisibleTo(&d));
        EXPECT_TRUE(child<QWidget>(d, QStringLiteral("btnCancel"))->isEnabled());
        d.close();
        EXPECT_FALSE(d.isVisible());
    }
}

TEST_F(DialogTest, SettingsRoundTrip)
{
    // COM9 lies outside the COM1 to COM6 buttons, so the dialog falls back to COM1, and the
    // setting gives COM1 afterwards.
    program.write(QStringLiteral("QVN.INI"), "[Import]\r\nSystem=Kelvor\r\nPort=COM9\r\n");
    {
        IMPORT_RESULTATER d;
        EXPECT_TRUE(child<QRadioButton>(d, QStringLiteral("Kelvor"))->isChecked());
        EXPECT_TRUE(child<QRadioButton>(d, QStringLiteral("COM1"))->isChecked());
        d.reject();
    }
    EXPECT_EQ(settings::importSystem(), QStringLiteral("Kelvor"));
    EXPECT_EQ(settings::importPort(), QStringLiteral("COM1"));
    {
        IMPORT_RESULTATER d;
        child<QRadioButton>(d, QStringLiteral("Tipes"))->click();
        child<QRadioButton>(d, QStringLiteral("COM4"))->click();
        // Leaving without an import still keeps the choices: the next dialog opens with Tipes and
        // COM4.
        child<QPushButton>(d, QStringLiteral("btnCancel"))->click();
    }
    IMPORT_RESULTATER d;
    EXPECT_TRUE(child<QRadioButton>(d, QStringLiteral("Tipes"))->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, QStringLiteral("COM4"))->isChecked());
}

TEST_F(DialogTest, SystemWithoutItsImportSaysSo)
{
    IMPORT_RESULTATER d; // Unikon is chosen by default and not installed here
    typeWeek(d, QStringLiteral("05"));
    ui.setNextAnswer(Answer::Ok);
    ok(d, 1)->click();
    EXPECT_EQ(ui.last().text, QStringLiteral("Import fra Unikon findes ikke i denne udgave af programmet."));
    // The week is valid here, so the missing import is what stops the run, and it does so before
    // any race is marked.
    EXPECT_EQ(beregnRaces(), 0);
}

// Runs `step` on the modal dialog once it shows.
void whenModal(std::function<void(QWidget&)> step)
{
    // The zero timer fires at the next turn of an event loop, which is the modal dialog's own. So
    // whenModal() is called before the click or trigger that opens the dialog, and `step` has to
    // close it, or that call would not return.
    QTimer::singleShot(0, [step = std::move(step)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_TRUE(modal);
        step(*modal);
    });
}

TEST_F(DialogTest, RemoteStrikeAsksForRacesAndFolder)
{
    club.exec(QStringLiteral("Update Generelt Set KelvorVersion = 2"));
    program.write(QStringLiteral("QVN.INI"), "[Import]\r\nKelvorRemoteStrike=True\r\nSystem=Kelvor\r\n");
    const QString folder = program.filePath(QStringLiteral("remote"));
    IMPORT_RESULTATER d;
    typeWeek(d, QStringLiteral("05"));

    // Annuller: nothing imported, the typed folder remembered.
    whenModal([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kelvor Remote Strike"));
        child<QLineEdit>(dialog, QStringLiteral("txtFilplacering"))->setText(folder);
        child<QPushButton>(dialog, QStringLiteral("cmdCancel"))->click();
    });
    // Returns only when the step above has closed the inner dialog.
    ok(d, 1)->click();
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_EQ(settings::kelvorRemoteStrikeFileLocation(), folder);
    EXPECT_FALSE(forms::IsFormLoaded(QStringLiteral("KelvorRemoteStrikeDialog")));

    // OK with race 91 deselected.
    whenModal([&](QWidget& dialog) {
        auto* list = child<QListWidget>(dialog, QStringLiteral("lstKapflyvninger"));
        ASSERT_EQ(list->count(), 3);
        // All races start out selected, so the user's choice consists of taking some away.
        EXPECT_EQ(list->selectedItems().size(), 3);
        list->item(1)->setSelected(false);
        EXPECT_EQ(child<QLineEdit>(dialog, QStringLiteral("txtFilplacering"))->text(), folder);
        child<QPushButton>(dialog, QStringLiteral("cmdOK"))->click();
    });
    ui.setNextAnswer(Answer::Ok);
    ok(d, 1)->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].remoteStrike);
    // The form holds the folder with a closing slash, while the setting checked above keeps it as
    // typed.
    EXPECT_EQ(d.form().RemoteStrikeFolder, folder + QStringLiteral("/"));
    EXPECT_TRUE(d.form().RemoteStrikeRaces.test(88));
    EXPECT_FALSE(d.form().RemoteStrikeRaces.test(91));
    EXPECT_TRUE(d.form().RemoteStrikeRaces.test(95));
    // The set is indexed by race number; a count of 2 rules out any race besides 88 and 95.
    EXPECT_EQ(d.form().RemoteStrikeRaces.count(), 2u);
    EXPECT_FALSE(forms::IsFormLoaded(QStringLiteral("KelvorRemoteStrikeDialog")));
}

TEST_F(DialogTest, MenuEntryOpensTheDialog)
{
    shell::ScopedRegistry installed; // the program's own install, sources and all
    install(installed);
    Session s;
    Appl appl(s);
    QAction* entry = appl.menuEntry("ImporterResultater");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->text(), QStringLiteral("Importer elektroniske &data"));
    whenModal([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Importer resultater"));
        child<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
    });
    // Blocks until the step above has clicked btnCancel in the opened dialog.
    entry->trigger();
}

} // namespace
} // namespace pv::timing
