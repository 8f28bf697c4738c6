// The export dialog as a user meets it: the media per country, the remembered settings, the
// refusals of "Udlæs" and the national-flight choice.
#include "core/ui/Filplacering.h"
#include "core/settings.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/federation_export/fixture_week.h"
#include "tests/support/club_database.h"
#include "tests/support/fake_program.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace pv::test {
namespace {

using fedexport::UDLAES_DATA;

// Every test works through object names and real mouse clicks, so renaming a widget in the dialog
// breaks the lookups here. The dialogs are local to the tests and are therefore destroyed before
// the fixture's database and context.
class ExportDialog : public ExportFixture {
protected:
    // The caller owns the dialog. Dropping the pointer and calling this again stands for the next
    // start of the dialog, which then has only the stored settings to go by.
    std::unique_ptr<UDLAES_DATA> open(const QString& land)
    {
        // The database has to be in the context before the constructor receives it.
        context.db = club.db;
        auto dialog = std::make_unique<UDLAES_DATA>(land, context);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Focus checks and key clicks further down depend on an active window, so the helper waits
        // for activation before handing the dialog out.
        EXPECT_TRUE(waitForWindowActive(dialog.get()));
        return dialog;
    }
    template <class W>
    W* child(QWidget* dialog, const char* name)
    {
        // A missing widget is reported by name, but the null pointer is still returned:
        // ASSERT_TRUE needs a void function and cannot be used here.
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // A click on a list row, as the user makes it (the list gets the focus first).
    void clickItem(QWidget* dialog, int row)
    {
        auto* list = child<QListWidget>(dialog, "List1");
        // visualItemRect answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the list itself. Callers pass fedexport item values as row numbers,
        // so the list order must match those values.
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        // A failing ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(list->currentRow(), row);
    }
    // Which media options are usable, in the order Diskette, Mail, Outlook, Fil, API, and which one
    // is chosen.
    QString media(QWidget* dialog)
    {
        QString out;
        for (const char* name : {"optDiskette", "optMail", "optMailOutlook", "optFil", "optAPI"}) {
            auto* o = child<QRadioButton>(dialog, name);
            // The check mark is tested first, so '*' hides whether the chosen option is also
            // enabled. "+++*-" reads: the first three usable, Fil chosen, API disabled.
            out += o->isChecked() ? QLatin1Char('*') : o->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
        }
        return out;
    }
    // A click on an option's circle.
    void clickOption(QWidget* dialog, const char* name)
    {
        auto* o = child<QRadioButton>(dialog, name);
        // The point lies six pixels from the left edge at half height, because the middle of a
        // widget wider than its label can miss the clickable area. A disabled option ignores the
        // click, and the check below then fails.
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2));
        EXPECT_TRUE(o->isChecked()) << name;
    }
    void clickUdlaes(QWidget* dialog) { QTest::mouseClick(child<QPushButton>(dialog, "Udlaes"), Qt::LeftButton); }

    ClubDatabase club;
};

TEST_F(ExportDialog, DenmarkSendsFederationExportsOnlyDirectlyAndSectionExportsNever)
{
    // The remembered medium is deliberately one that Denmark does not offer for the first item, so
    // the expectation below shows that the country rule wins over the setting. It must be written
    // before the dialog opens.
    ini::writeString(program.filePath(QStringLiteral("QVN.INI")), QStringLiteral("Eksport"), QStringLiteral("Medie"),
                     QStringLiteral("Disk"));
    auto dialog = open(QStringLiteral("DK"));
    EXPECT_EQ(media(dialog.get()), QStringLiteral("----*"));
    EXPECT_EQ(child<QLineEdit>(dialog.get(), "txtURL")->text(), settings::secretariatUrl());
    EXPECT_FALSE(child<QLineEdit>(dialog.get(), "txtURL")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog.get(), "txtEmailAdr")->text(),
              settings::qvnMailAddress(settings::QvnExport::Regnskab));

    // A section export reverses the picture: API is disabled, and the remembered "Disk" now
    // appears as the star on the first option. Going back to a federation item forces API again.
    clickItem(dialog.get(), fedexport::RegnskabSektion);
    EXPECT_EQ(media(dialog.get()), QStringLiteral("*+++-"));
    clickItem(dialog.get(), fedexport::DM);
    EXPECT_EQ(media(dialog.get()), QStringLiteral("----*"));
}

TEST_F(ExportDialog, ElsewhereEveryExportOffersTheFourMediaWithTheRememberedOne)
{
    // The star stands in fourth place because "Fil" belongs to optFil.
    ini::writeString(program.filePath(QStringLiteral("QVN.INI")), QStringLiteral("Eksport"), QStringLiteral("Medie"),
                     QStringLiteral("Fil"));
    auto dialog = open(QStringLiteral("SE"));
    EXPECT_EQ(media(dialog.get()), QStringLiteral("+++*-"));
    // Only the box belonging to the chosen medium is open for typing: the folder for Fil, not the
    // mail address.
    EXPECT_TRUE(child<QLineEdit>(dialog.get(), "txtFilplacering")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog.get(), "txtEmailAdr")->isEnabled());
    // Item 0 is already selected when the dialog opens and was checked above, so the loop starts
    // at 1.
    for (int item = 1; item < fedexport::kItemCount; ++item) {
        clickItem(dialog.get(), item);
        EXPECT_EQ(media(dialog.get()), QStringLiteral("+++*-")) << item;
    }
}

TEST_F(ExportDialog, UnloadWritesTheMediumFolderAndAddresses)
{
    const QString qvn = program.filePath(QStringLiteral("QVN.INI"));
    {
        // The inner block destroys this dialog before the INI file is read and before the second
        // one opens, so nothing can be carried over in memory.
        auto dialog = open(QStringLiteral("NO"));
        clickOption(dialog.get(), "optMail");
        // The federation address edited for item 0 is kept under its key when the list leaves it.
        child<QLineEdit>(dialog.get(), "txtEmailAdr")->setText(QStringLiteral("egen@adresse.no"));
        clickItem(dialog.get(), fedexport::ResultatSektion);
        // No section address has been stored yet, so the box is empty and does not keep the text
        // typed for item 0.
        EXPECT_EQ(child<QLineEdit>(dialog.get(), "txtEmailAdr")->text(), QString());
        child<QLineEdit>(dialog.get(), "txtEmailAdr")->setText(QStringLiteral("sektion@klub.no"));
        clickOption(dialog.get(), "optFil");
        child<QLineEdit>(dialog.get(), "txtFilplacering")->setText(QStringLiteral("/srv/eksport"));
        // The last medium clicked before this is Fil, so "Fil" and not the earlier Mail choice is
        // expected in the file.
        QTest::mouseClick(child<QPushButton>(dialog.get(), "Command2"), Qt::LeftButton);
    }
    auto key = [&](const char* name) {
        // The default "?" tells a key that was never written from one written with an empty value.
        return ini::getString(qvn, QStringLiteral("Eksport"), QString::fromLatin1(name), QStringLiteral("?"), 255);
    };
    EXPECT_EQ(key("Medie"), QStringLiteral("Fil"));
    EXPECT_EQ(key("FilPlacering"), QStringLiteral("/srv/eksport"));
    EXPECT_EQ(key("SektionAdr"), QStringLiteral("sektion@klub.no"));
    EXPECT_EQ(key("QVNAdrRegnskab"), QStringLiteral("egen@adresse.no"));

    // The section address comes back for item 2 and after the next start; item 0 shows the
    // federation's mailbox again.
    auto dialog = open(QStringLiteral("NO"));
    EXPECT_EQ(media(dialog.get()), QStringLiteral("+++*-"));
    EXPECT_EQ(child<QLineEdit>(dialog.get(), "txtEmailAdr")->text(),
              settings::qvnMailAddress(settings::QvnExport::Regnskab));
    // The address was typed under ResultatSektion and is read back under RegnskabSektion: the
    // section items share the one key SektionAdr.
    clickItem(dialog.get(), fedexport::RegnskabSektion);
    EXPECT_EQ(child<QLineEdit>(dialog.get(), "txtEmailAdr")->text(), QStringLiteral("sektion@klub.no"));
}

TEST_F(ExportDialog, GennemseTakesTheChosenFolderAndKeepsTheTextOnCancel)
{
    const QString chosen = program.filePath(QStringLiteral("eksport"));
    QDir().mkpath(chosen);
    auto dialog = open(QStringLiteral("SE"));
    clickOption(dialog.get(), "optFil");
    auto* folder = child<QLineEdit>(dialog.get(), "txtFilplacering");
    folder->setText(program.path());
    // The picker opens on the folder box's text; the user opens another folder and presses OK.
    QString startedOn;
    // The click on cmdGennemse returns only after the modal picker has closed, so the user's
    // actions must be scheduled beforehand. The zero timer fires inside the picker's own event
    // loop, and the captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<Filplacering*>(QApplication::activeModalWidget());
        ASSERT_TRUE(picker);
        startedOn = picker->path();
        picker->setPath(chosen);
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(dialog.get(), "cmdGennemse"), Qt::LeftButton);
    // Both sides are cleaned so that a trailing slash or a doubled separator does not count as a
    // difference.
    EXPECT_EQ(QDir::cleanPath(startedOn), QDir::cleanPath(program.path()));
    EXPECT_EQ(QDir::cleanPath(folder->text()), QDir::cleanPath(chosen));

    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<Filplacering*>(QApplication::activeModalWidget());
        ASSERT_TRUE(picker);
        // The picker is moved to a folder other than the one in the box. Without that, a Cancel
        // that wrongly took over the path would go unnoticed.
        picker->setPath(program.path());
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(dialog.get(), "cmdGennemse"), Qt::LeftButton);
    EXPECT_EQ(QDir::cleanPath(folder->text()), QDir::cleanPath(chosen));
}

TEST_F(ExportDialog, UdlaesRefusesWithoutWeekOrAddress)
{
    auto dialog = open(QStringLiteral("SE"));
    // The answer is queued before the click, because the message is answered while the click is
    // still being handled.
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    EXPECT_EQ(user.last().text, QStringLiteral("Angiv uge."));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(user.last().icon, Icon::Exclamation);
    EXPECT_TRUE(child<QLineEdit>(dialog.get(), "Uge")->hasFocus());

    // The week box is still empty here, yet the refusal is about the address: Ringserier passes
    // the week check without a week.
    clickItem(dialog.get(), fedexport::Ringserier);
    clickOption(dialog.get(), "optMailOutlook");
    child<QLineEdit>(dialog.get(), "txtEmailAdr")->clear();
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    EXPECT_EQ(user.last().text, QStringLiteral("Indtast mail-adresse."));
    EXPECT_TRUE(child<QLineEdit>(dialog.get(), "txtEmailAdr")->hasFocus());
    // The refusal comes before any mail file is prepared, so not even the folder exists.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("Mail"))));
}

// No button is the default: Enter in a box presses none, and Enter on a focused button presses
// that one.
TEST_F(ExportDialog, EnterPressesTheFocusedButtonAndNoneFromABox)
{
    auto dialog = open(QStringLiteral("SE"));
    auto* udlaes = child<QPushButton>(dialog.get(), "Udlaes");
    EXPECT_FALSE(udlaes->isDefault());
    auto* uge = child<QLineEdit>(dialog.get(), "Uge");
    uge->setFocus();
    // No answer is queued for this key press, and the empty call list shows that no check of
    // "Udlaes" was started.
    QTest::keyClick(uge, Qt::Key_Return);
    EXPECT_TRUE(user.calls().isEmpty()) << "Enter in a box pressed a button";
    udlaes->setFocus();
    user.setNextAnswer(Answer::Ok);
    QTest::keyClick(udlaes, Qt::Key_Return);
    EXPECT_EQ(user.calls().size(), 1) << "Enter on the focused \"Udlaes\" runs its checks";
    // Return has not closed the dialog either, as a default accept would.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ExportDialog, ResultsExportAsksForTheNationalFlightChoiceFirst)
{
    fillFixtureWeek(club.db);
    ini::writeString(program.filePath(QStringLiteral("QVN.INI")), QStringLiteral("Eksport"), QStringLiteral("Medie"),
                     QStringLiteral("Fil"));
    auto dialog = open(QStringLiteral("SE"));
    auto* frame = child<QGroupBox>(dialog.get(), "Landsflyvninger");
    clickItem(dialog.get(), fedexport::ResultatQvn);
    // The item alone does not open the frame; it also takes a week that contains a national
    // flight.
    EXPECT_FALSE(frame->isEnabled());
    child<QLineEdit>(dialog.get(), "txtFilplacering")->setText(program.path());
    auto* uge = child<QLineEdit>(dialog.get(), "Uge");
    uge->setFocus();
    // The week is typed and left with Tab because the frame is updated on leaving the box. Week 25
    // holds the fixture's federation race of code 91, so the choice opens.
    QTest::keyClicks(uge, QStringLiteral("25"));
    QTest::keyClick(uge, Qt::Key_Tab);
    EXPECT_TRUE(frame->isEnabled());
    // None of the three is preselected, so the refusal below can occur at all.
    for (const char* name : {"AlleFlyvninger", "Uden91", "Kun91"})
        EXPECT_FALSE(child<QRadioButton>(dialog.get(), name)->isChecked()) << name;

    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    // Comparing the whole list also proves that nothing else was asked. The file name checked next
    // carries the club as 042 and the week as the suffix U25.
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Der er ikke foretaget noget landsflyvningsvalg.")});
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("ANM04201.U25"))));

    // "Uden landsflyvninger" asks no finished question.
    clickOption(dialog.get(), "Uden91");
    // Clearing the log leaves only the messages of the second run for the comparison below.
    user.clear();
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Kapflyvningsanmeldelser er udlæst")});
    EXPECT_TRUE(read(program.filePath(QStringLiteral("ANM04201.U25"))).startsWith("0010"));
    // Each switch to busy has been matched by one back, or the counter would not be zero.
    EXPECT_EQ(busy, 0);

    // A week without a national flight clears the choice again, once the week is left: a popup
    // shown over it (a context menu) is a look, no leave.
    uge->setFocus();
    // The fixture has a code 91 race in week 26 too, but with the x behind it the text does not
    // count as that week: after Tab the frame closes. Setting the text alone does not trigger the
    // update.
    uge->setText(QStringLiteral("26x"));
    {
        QMenu look;
        look.addAction(QStringLiteral("Kopier"));
        look.popup(uge->mapToGlobal(uge->rect().center()));
        // popup() returns at once, unlike exec(), so the test waits until the menu is really up,
        // and later until the focus is back in the box. Otherwise the Tab below could reach the
        // wrong widget.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, test::kEventWaitMs));
        look.close();
        ASSERT_TRUE(QTest::qWaitFor([uge] { return uge->hasFocus(); }, test::kEventWaitMs));
    }
    EXPECT_TRUE(child<QRadioButton>(dialog.get(), "Uden91")->isChecked());
    QTest::keyClick(uge, Qt::Key_Tab);
    EXPECT_FALSE(frame->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog.get(), "Uden91")->isChecked());
}

TEST_F(ExportDialog, SectionResultsToAFolderOutsideDenmark)
{
    fillFixtureWeek(club.db);
    auto dialog = open(QStringLiteral("SE"));
    clickItem(dialog.get(), fedexport::ResultatSektion);
    clickOption(dialog.get(), "optFil");
    child<QLineEdit>(dialog.get(), "txtFilplacering")->setText(program.path());
    // Week 25 contains a national flight, but section results do not ask for that choice: the
    // finished message is the only one in the list.
    child<QLineEdit>(dialog.get(), "Uge")->setText(QStringLiteral("25"));
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Kapflyvningsresultater er udlæst")});
    EXPECT_TRUE(read(program.filePath(QStringLiteral("SEK04201.U25"))).startsWith("00424.7\r\n1"));
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(dialog->isVisible()); // the dialog stays open
}

TEST_F(ExportDialog, PigeonRegisterGoesDirectlyInDenmark)
{
    fillFixtureWeek(club.db);
    insert(club.db, "Duebestand", {{"Ring nummer", u("042-24-0001")}, {"SlagRef", u("Søren Østergård")}});
    FakeWebServer server;
    // The address of the fake server must be in CONFIG.INI, and its reply queued, before the
    // export sends anything.
    config(QStringLiteral("Qvn"), QStringLiteral("SekretariatURL"), server.baseUrl());
    server.enqueue(FakeReply::ok("Modtaget|1 due"));
    auto dialog = open(QStringLiteral("DK"));
    clickItem(dialog.get(), fedexport::Duebestand);
    EXPECT_EQ(media(dialog.get()), QStringLiteral("----*"));
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get()); // no week needed
    // The bar in the server's reply "Modtaget|1 due" turns into a line break in the message.
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Følgende beskeder blev returneret fra sekretariatet:\r\n\r\n"
                                                       "Modtaget\r\n1 due")});
    EXPECT_EQ(user.last().title, QStringLiteral("Info"));
    EXPECT_EQ(server.lastRequest().target, QByteArray("/api/club-program/pigeons/042"));
    // The ring 042-24-0001 travels without its dashes as 042240001, placed behind the 7 that is
    // its loft's Kodenr.
    EXPECT_EQ(server.lastRequest().body, QByteArray("{\"data\":\"00042 4.7|10007042240001             >>      >>      |\"}"));
    // Both entries end in @0: busy went on and off again before the first message appeared, so the
    // user never answers it in the busy state.
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@0"}));
}

TEST_F(ExportDialog, ResultsExportByMailNamesWeekAndClub)
{
    fillFixtureWeek(club.db);
    // The fake command stands in for the mailer and records what it gets on standard input, so the
    // finished message can be read back from mail.txt.
    FakeProgram sendmail(program.path(), QStringLiteral("sendmail"));
    sendmail.recordInput(program.filePath(QStringLiteral("mail.txt")));
    config(QStringLiteral("Mail"), QStringLiteral("Kommando"), sendmail.path());
    auto dialog = open(QStringLiteral("NO"));
    clickItem(dialog.get(), fedexport::ResultatQvn);
    clickOption(dialog.get(), "optMail");
    child<QLineEdit>(dialog.get(), "Uge")->setText(QStringLiteral("7"));
    // Queued answers are used up in order, so the Yes for the empty week must come before the Ok
    // for the finished message.
    user.setNextAnswer(Answer::Yes); // no pigeons in week 7: export all the same
    user.setNextAnswer(Answer::Ok);
    clickUdlaes(dialog.get());
    EXPECT_EQ(user.last().text, QStringLiteral("Kapflyvningsanmeldelser er udlæst"));
    const QByteArray mail = read(program.filePath(QStringLiteral("mail.txt")));
    EXPECT_TRUE(mail.contains("\r\nSubject: 042, uge 7, Resultat til Qvn (mandag)\r\n")) << mail.constData();
    // The week is padded to two digits in the file name (U07) but not in the subject (uge 7).
    EXPECT_TRUE(mail.contains("filename=\"ANM04201.U07\""));
    EXPECT_TRUE(QFileInfo::exists(program.filePath(QStringLiteral("Mail/ANM04201.U07"))));
}

} // namespace
} // namespace pv::test
