/*
 * Tests the print box from its settings to the finished print: target and copies, keyboard,
 * messages, viewer and PDF. The request travels through the shared udskriftsjob(), which a test
 * fills before it presses the box's button. Where a RecordingReportService is in scope the test
 * reads the print from its records; otherwise it looks at the viewers in an MdiFrame or at
 * rendered documents. Boxes delete themselves through deferred deletion, so the tests send those
 * events before they check that a box is gone. Modal boxes are driven by a timer set before the
 * call that blocks.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "core/settings.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/report/report_document.h"
#include "platform/report/report_painter.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/member_list_command.h"
#include "printing/member_lists.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/system_fakes.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/window_testing.h"
#include "tests/support/raised.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace pv;
using namespace pv::printing;
using pv::test::RecordingReportService;
using pv::test::ScriptedInteraction;

namespace {

const QString kSkaerm = QString::fromUtf8("Skærm");

// Gives an empty text when the file cannot be read, so a missing golden file shows up as a failed
// comparison with the printed text.
QString golden(const QString& name)
{
    QFile f(QStringLiteral(PEL_SOURCE_DIR "/tests/report/golden/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class PrintBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The print date is part of the pages, so the clock must stand still for them to match the
        // golden files.
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 14), QTime(9, 30)));
        // The request is shared by the whole program; a fresh one keeps a test from seeing what
        // the test before it chose.
        udskriftsjob() = Udskriftsjob{};
    }
    void TearDown() override
    {
        // Boxes still waiting to be deleted go now, while the database in fx exists; fx is
        // destroyed only after TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pv::test::TestClock::reset();
    }

    // A loaded print box; it deletes itself when it unloads.
    QPointer<Udskrivbox> load() { return new Udskrivbox(std::make_shared<printing::PrintDatabase>(fx.db)); }

    // The controls are found by object name, so renaming one in the box makes these return null.
    static QLineEdit* kopi(Udskrivbox* box) { return box->findChild<QLineEdit*>("Kopi"); }
    static QRadioButton* option(Udskrivbox* box, const QString& name) { return box->findChild<QRadioButton*>(name); }

    // Chooses the target and copies and presses "&Udskriv".
    void print(const QString& kind, bool printer, const QString& copies = "1")
    {
        // The kind has to be in the shared request before the button is pressed, since the click
        // carries out the print at once.
        udskriftsjob().Rapporttype = kind;
        QPointer<Udskrivbox> box = load();
        option(box, printer ? "OptionPrinter" : QString::fromUtf8("OptionSkærm"))->setChecked(true);
        kopi(box)->setText(copies);
        box->findChild<QPushButton*>("Udskriv")->click();
        // The box is only marked for deletion when it unloads, and no event loop runs here to
        // carry that out. Without this call the QPointer below would still point to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << "the print box is unloaded after every print";
        EXPECT_FALSE(forms::IsFormLoaded("Udskrivbox"));
        // Holds after failed prints too, as the error tests also go through here: the busy state
        // must be given back on every way out.
        EXPECT_EQ(forms::busyCount(), 0);
    }

    // Made before SetUp and destroyed after TearDown, so its database and template folder outlive
    // the boxes of a test.
    pv::test::PrintFixture fx;
};

} // namespace

TEST_F(PrintBox, LoadsItsChoicesFromTheSettings)
{
    const struct {
        const char* destination;
        // Only the exact text "Skærm" chooses the screen. Other values, even "skærm" in lower
        // case, fall back to the printer.
        bool screen;
    } cases[] = {{"Skærm", true}, {"Printer", false}, {"", false}, {"skærm", false}, {"Screen", false}};
    for (const auto& c : cases) {
        settings::setRapportDestination(QString::fromUtf8(c.destination));
        QPointer<Udskrivbox> box = load();
        EXPECT_EQ(option(box, QString::fromUtf8("OptionSkærm"))->isChecked(), c.screen) << c.destination;
        EXPECT_EQ(option(box, "OptionPrinter")->isChecked(), !c.screen) << c.destination;
        EXPECT_EQ(box->windowTitle(), "Udskrift");
        EXPECT_TRUE(forms::IsFormLoaded("Udskrivbox"));
        // Deleted at once instead of unloaded, so the next round starts with no box loaded.
        delete box;
    }
    QPointer<Udskrivbox> box = load();
    EXPECT_EQ(kopi(box)->text(), "1") << "missing Kopier";
    delete box;
    settings::setRapportKopier("3");
    // The settings are read when a box is made, so a new one is needed to see the changed number
    // of copies.
    box = load();
    EXPECT_EQ(kopi(box)->text(), "3");
    delete box;
}

// The box opens with the keyboard on the chosen destination, and the focus shows there; Up and Down
// move between the destinations as in any group of option buttons (keys through the X server).
TEST_F(PrintBox, OpensOnTheChosenDestinationAndTheArrowsMoveBetweenThem)
{
    forms::MdiFrame frame;
    ASSERT_TRUE(pv::test::showActive(&frame));
    settings::setRapportDestination("Printer");
    bool ran = false;
    // A function of its own because a failed ASSERT returns from the function it stands in: it
    // then leaves only these checks, and the caller still closes the box and ends the modal loop.
    const auto look = [&](Udskrivbox* box) {
        ASSERT_TRUE(pv::test::waitForWindowActive(box));
        QRadioButton* skaerm = option(box, QString::fromUtf8("OptionSkærm"));
        QRadioButton* printer = option(box, "OptionPrinter");
        // The window is active a moment before its keyboard goes to a control: the first it goes to
        // is the chosen destination.
        ASSERT_TRUE(pv::test::waitForEvent([&] { return box->isAncestorOf(QApplication::focusWidget()); }))
            << "the keyboard never went into the print box";
        EXPECT_EQ(QApplication::focusWidget(), printer)
            << "the keyboard is on " << QApplication::focusWidget()->objectName().toStdString()
            << ", not on the chosen destination";
        // Its focus is drawn: the button looks otherwise without it.
        const QImage focused = printer->grab().toImage();
        // Focus is taken away only for the second picture and given back, since the arrow keys
        // below must start from the printer button.
        printer->clearFocus();
        const QImage unfocused = printer->grab().toImage();
        printer->setFocus();
        EXPECT_NE(focused, unfocused) << "the focus on the chosen destination does not show";
        // The moves start on the printer and end on the screen, the opposite of the stored
        // setting, so the last check of the test can tell that the new choice was saved.
        const struct {
            const char* key;
            Qt::Key pressed;
            QRadioButton* chosen;
        } moves[] = {{"Up", Qt::Key_Up, skaerm}, {"Down", Qt::Key_Down, printer}, {"Up", Qt::Key_Up, skaerm}};
        for (const auto& m : moves) {
            ASSERT_TRUE(pv::test::pressOnDesktopAndWait(QString::fromUtf8(m.key), m.pressed));
            EXPECT_EQ(QApplication::focusWidget(), m.chosen) << m.key;
            EXPECT_TRUE(m.chosen->isChecked()) << m.key;
        }
        // Reached only when no ASSERT above has failed, which lets the test tell a full run from
        // one that was cut short.
        ran = true;
    };
    // Set before showModal because that call does not return until the box closes; the timer then
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        QPointer<Udskrivbox> box = qobject_cast<Udskrivbox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no print box";
            return;
        }
        look(box);
        EXPECT_TRUE(pv::test::pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        // If Escape did not close the box, it is closed here, as showModal would otherwise never
        // return.
        if (box && box->isVisible())
            box->close();
    });
    Udskrivbox::showModal(std::make_shared<printing::PrintDatabase>(fx.db), &frame);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(forms::IsFormLoaded("Udskrivbox"));
    // Closing with Escape saves the choice as well: the setting was "Printer" when the box opened.
    EXPECT_EQ(settings::rapportDestination(), kSkaerm) << "the destination the arrows chose";
}

TEST_F(PrintBox, CopiesBoxTakesOnlyDigitsAndBecomesOneWhenLeftEmpty)
{
    QPointer<Udskrivbox> box = load();
    box->show();
    box->activateWindow();
    // The window must be active, or its controls get no real focus and the change on leaving the
    // field would not happen.
    ASSERT_TRUE(pv::test::waitForWindowActive(box));
    QLineEdit* k = kopi(box);
    k->clear();
    k->setFocus();
    // Letters, comma, minus and blank are dropped one by one while the digits stay, so "1a2,-b 3"
    // becomes "123".
    QTest::keyClicks(k, "1a2,-b 3");
    EXPECT_EQ(k->text(), "123");
    QTest::keyClick(k, Qt::Key_Backspace);
    EXPECT_EQ(k->text(), "12");
    k->clear();
    // Moving the focus away is what turns the empty field into "1"; clearing it does not do so by
    // itself.
    box->findChild<QPushButton*>("Udskriv")->setFocus();
    EXPECT_EQ(k->text(), "1");
    delete box;
}

TEST_F(PrintBox, LukPrintsNothingAndWritesBothSettings)
{
    RecordingReportService reports;
    udskriftsjob().Rapporttype = "Medlemsliste";
    QPointer<Udskrivbox> box = load();
    option(box, QString::fromUtf8("OptionSkærm"))->setChecked(true);
    kopi(box)->setText("4");
    // Command1 closes the box without printing. The target and copies are stored all the same, so
    // saving does not depend on a print.
    box->findChild<QPushButton*>("Command1")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(reports.records().isEmpty());
    EXPECT_EQ(settings::rapportDestination(), kSkaerm);
    EXPECT_EQ(settings::rapportKopier(), "4");
}

TEST_F(PrintBox, MemberKindsOpenTheirTemplateWithEveryLoftAndTheClub)
{
    const struct {
        const char* kind;
        const char* templateName;
        const char* title;
    } cases[] = {{"Medlemsliste", "Medllist.rpt", "Medlemsliste"},
                 {"Medlemsliste (detaljeret)", "Medllst2.rpt", "Medlemsliste"},
                 {"LaserLabels", "Labels1.rpt", "Labels"},
                 {"EndeløseBaner", "Labels2.rpt", "Labels"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The stored query is given another text first, so the check at the end of the round
        // proves that the print itself puts kMedlListeSql back.
        fx.db.queryDef("Q_Print_MedlListe").setSql("SELECT * FROM Slag");
        // Made anew for each kind, so a size of 1 means that this print opened one report and no
        // more.
        RecordingReportService reports;
        print(QString::fromUtf8(c.kind), true, "3");
        ASSERT_EQ(reports.records().size(), 1);
        const auto& r = reports.last();
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.fileName, fx.folder.filePath(c.templateName));
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.output, RecordingReportService::Output::PrintedEx);
        EXPECT_EQ(r.copies, 3);
        ASSERT_TRUE(r.table1);
        EXPECT_FALSE(r.table2);
        // One row for each loft that the fixture makes by default.
        EXPECT_EQ(r.table1->rows.size(), 40);
        const int club = r.table1->column("Foreningsnavn");
        // Asserted because the index is used to read a cell just below, and a column that is not
        // found has no valid index.
        ASSERT_GE(club, 0);
        ASSERT_GE(r.table1->column("Forening"), 0);
        ASSERT_GE(r.table1->column("Adreese"), 0);
        EXPECT_EQ(r.table1->rows[0][club].rawText(), QString::fromUtf8("Brevdueforeningen Ørnen"));
        EXPECT_EQ(fx.db.queryDef("Q_Print_MedlListe").sql(), kMedlListeSql);
    }
}

TEST_F(PrintBox, CopiesThatAreNoNumberPrintWithTheEngineDefaults)
{
    RecordingReportService reports;
    // The field stays empty here: print() sets the text without showing the box, so the focus
    // never leaves the field and the change to "1" does not take place. The report is then printed
    // without a number of copies.
    print("Medlemsliste", true, "");
    EXPECT_EQ(reports.last().output, RecordingReportService::Output::PrintedDefault);
}

TEST_F(PrintBox, ErrorsShowTheirOwnTextUnderFejlAndPrintNothing)
{
    // The expected text is taken from the same conversion failing on the same digits, so the test
    // does not repeat its wording. It must not be empty, or the comparison below would show
    // nothing.
    const QString overflow = test::errorTextOf([] { CLng(Variant("99999999999")); });
    ASSERT_FALSE(overflow.isEmpty());
    {
        RecordingReportService reports;
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        print("Medlemsliste", true, "99999999999");
        EXPECT_EQ(ui.last().text, overflow);
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        // A report was opened but never sent anywhere: the number of copies fails after the
        // template is found and before any output.
        EXPECT_EQ(reports.last().output, RecordingReportService::Output::None);
    }
    {
        // With its template file gone the kind is still known, so the message names the missing
        // file.
        QFile::remove(fx.folder.filePath("Medllst2.rpt"));
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        print("Medlemsliste (detaljeret)", true);
        EXPECT_TRUE(ui.last().text.startsWith("Rapporten \"Medllst2.rpt\" findes ikke")) << ui.last().text.toStdString();
        EXPECT_EQ(ui.last().title, "Fejl");
    }
    {
        // A template that names a field the print-out does not have.
        fx.folder.write("Labels2.rpt", "[detail]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"{Mobil}\"\n");
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        print(QString::fromUtf8("EndeløseBaner"), true);
        // The message counts lines in the template: "[detail]" is 1, the height is 2, and the text
        // that uses Mobil is 3.
        EXPECT_EQ(ui.last().text.toStdString(),
                  QString::fromUtf8("Rapporten \"Labels2.rpt\" bruger feltet \"Mobil\", som ikke findes i "
                                    "rapportens første tabel (linje 3).")
                      .toStdString());
    }
}

TEST_F(PrintBox, KindWithoutABranchSaysSoAndPrintsNothing)
{
    RecordingReportService reports;
    ScriptedInteraction ui;
    // Kinds are compared with regard to case, so "medlemsliste" is as unknown as a name that does
    // not exist.
    for (const char* kind : {"medlemsliste", "Ingen udskrift"}) {
        ui.setNextAnswer(Answer::Ok);
        print(kind, true);
        EXPECT_EQ(ui.last().text, QStringLiteral("Ukendt udskrift: ") + kind + ".");
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    }
    // The recorder spans both rounds, so this covers the two kinds together.
    EXPECT_TRUE(reports.records().isEmpty());
}

TEST_F(PrintBox, ScreenShowsTheListInAViewerOfTheMainWindow)
{
    // The frame must exist before the prints, as the viewers open as its children.
    forms::MdiFrame frame;
    print("Medlemsliste", false);
    print("Medlemsliste (detaljeret)", false);
    const QList<QWidget*> children = frame.children();
    ASSERT_EQ(children.size(), 2) << "a new viewer for every preview";
    auto* plain = qobject_cast<report::ReportForm*>(children[0]);
    auto* detailed = qobject_cast<report::ReportForm*>(children[1]);
    ASSERT_TRUE(plain && detailed);
    EXPECT_EQ(plain->windowTitle(), "Medlemsliste");
    EXPECT_EQ(report::dumpColumns(plain->document()), golden("Medllist.txt"));
    EXPECT_EQ(report::dumpColumns(detailed->document()), golden("Medllst2.txt"));
    EXPECT_EQ(detailed->pageCount(), 4);

    // Closing one viewer must leave the other working: the second still turns to page 3 of its own
    // 4 pages afterwards. The pointer to the first is no longer valid once the deferred deletion
    // below has run.
    forms::unloadForm(plain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.children().size(), 1);
    detailed->showPage(3);
    EXPECT_EQ(detailed->currentPage(), 3);
}

TEST_F(PrintBox, FixtureClubPrintsToPdfAsTheGoldenPages)
{
    // Goes through the same options that the program offers, so a new member list is tested at
    // once and needs a golden file.
    for (const MemberListOption& o : memberListOptions()) {
        SCOPED_TRACE(o.kind.toStdString());
        Udskriftsjob job;
        job.Rapporttype = o.kind;
        const auto report = preparePrintOut(job, fx.db);
        ASSERT_TRUE(report);
        const report::Document d = report->render();
        // The golden file has the template's name with another ending: "Medllist.rpt" is compared
        // with "Medllist.txt".
        EXPECT_EQ(report::dumpColumns(d), golden(QString(o.templateName).replace(".rpt", ".txt")));
        const QString pdf = fx.folder.filePath(o.templateName + ".pdf");
        report::writePdf(d, pdf);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The content is already compared as text above, so the first four bytes are enough to
        // show that a PDF was written.
        EXPECT_TRUE(f.read(4) == "%PDF");
    }
}

TEST_F(PrintBox, MemberCommandWithoutAChoiceAsksForOne)
{
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    // A request left from another print, which the refused command must not change.
    udskriftsjob().Rapporttype = "Urliste";
    UdskrivMedlemmerLabels(QString(), std::make_shared<printing::PrintDatabase>(fx.db));
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Vælg en udskrift."));
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_EQ(udskriftsjob().Rapporttype, "Urliste");
    EXPECT_FALSE(forms::IsFormLoaded("Udskrivbox"));
    EXPECT_EQ(forms::busyCount(), 0);
}

TEST_F(PrintBox, MemberCommandFillsTheRequestAndShowsThePrintBoxModally)
{
    RecordingReportService reports;
    settings::setRapportDestination("Printer");
    settings::setRapportKopier("2");
    bool shown = false;
    // The command blocks while the box is open, so the click has to be planned beforehand; it also
    // closes the box and lets the command return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<Udskrivbox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->isModal() && box->isVisible();
        // The busy state must have ended by the time the box waits for the user.
        EXPECT_EQ(forms::busyCount(), 0);
        box->findChild<QPushButton*>("Udskriv")->click();
    });
    UdskrivMedlemmerLabels("LaserLabels", std::make_shared<printing::PrintDatabase>(fx.db));
    EXPECT_TRUE(shown);
    EXPECT_EQ(udskriftsjob().Rapporttype, "LaserLabels");
    EXPECT_EQ(reports.last().templateName(), "Labels1.rpt");
    // The copies come from the setting, as nothing was typed in the box.
    EXPECT_EQ(reports.last().copies, 2);
}

TEST(PrintBoxEmptyClub, ListOfNoLoftsIsOnePageWithItsHeadings)
{
    // These tests do not use the PrintBox fixture, so this one fixes the clock itself for the date
    // in the page's last line.
    pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 14), QTime(9, 30)));
    // A fixture with 0 lofts: the print must still give a page with headings and a count of 0.
    pv::test::PrintFixture empty(0);
    Udskriftsjob job;
    job.Rapporttype = "Medlemsliste";
    const report::Document d = preparePrintOut(job, empty.db)->render();
    ASSERT_EQ(d.pages.size(), 1);
    EXPECT_TRUE(report::dumpText(d).contains("Antal medlemmer: 0\nUdskrevet 14-05-2026 | Side 1 af 1\n"))
        << report::dumpText(d).toStdString();
    pv::test::TestClock::reset();
}

// Every kind of the print box on a club with nothing in it says so under "Fejl", naming the print
// (or what it found nothing of), and shows no viewer: the lists, forms, plans and standings, and
// the clock and clocking lists whose lines are their second table's.
TEST(PrintBoxEmptyClub, EveryKindWithNothingInItSaysSoAndShowsNoViewer)
{
    pv::test::PrintFixture empty(0);
    // Gives a viewer a place to open, so that finding no subwindow below means that none was made.
    forms::MdiFrame frame;
    // The kinds that explain more exactly what they lack. A kind not listed here is expected to
    // give the general text with its title.
    const std::map<std::string, QString> ownTexts{
        {"Kapflyvningsresultat", "Kapflyvningen findes ikke."},
        {"Kapflyvningsanmeldelse", "Der er intet at udskrive på \"Kapflyvningsanmeldelse\": kapflyvningen findes ikke."},
        {"Urliste", "Der er intet at udskrive på \"Urliste\": der er ingen kapflyvninger i uge 20."},
        {"Mesterskab", "Der er intet at udskrive på \"Mesterskab\": der er ikke valgt DM-flyvninger for noget slag."},
        {"DM-valg", "Der er intet at udskrive på \"DM-valg\": der er ikke valgt DM-flyvninger for noget slag."},
        {"Kapflyvningsdiplomer", "Der er intet at udskrive på \"Kapflyvningsdiplomer\": der er ingen kapflyvninger."},
        {"Præstationskort", "Ringnummer 123-25-0711 findes ikke i duebestanden."},
        {"Udstillingsanmeldelse", "Ringnummer 123-25-0711 findes ikke i duebestanden."}};
    for (const pv::test::KindCase& c : pv::test::everyKind()) {
        SCOPED_TRACE(c.kind);
        RecordingReportService reports;
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        // Replaces the whole shared request, so no ring, week or parameter is carried over from
        // the kind before.
        udskriftsjob() = c.request();
        QPointer<Udskrivbox> box = new Udskrivbox(std::make_shared<printing::PrintDatabase>(empty.db));
        box->findChild<QRadioButton*>(QString::fromUtf8("OptionSkærm"))->setChecked(true);
        box->findChild<QPushButton*>("Udskriv")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto own = ownTexts.find(c.kind);
        // Compares the full list of messages, so a second message after the first would fail as
        // well.
        EXPECT_EQ(ui.texts(), QStringList{own != ownTexts.end() ? own->second
                                                                : QString::fromUtf8("Der er intet at udskrive på \"%1\".")
                                                                      .arg(QString::fromUtf8(c.title))});
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_TRUE(frame.mdiArea()->subWindowList().isEmpty()) << "no viewer";
    }
}
