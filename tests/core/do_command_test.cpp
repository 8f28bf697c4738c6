#include "core/DoCommand.h"
#include "tests/support/record_standins.h"
#include "core/session.h"
#include "core/window_kinds.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "tests/support/club_database.h"
#include "tests/support/fake_windows.h"
#include "tests/support/scripted_interaction.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace pv {
namespace {

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        session().Db = club.db;
        frame.show();
        installLoftStandIns(windows);
        installRaceStandIns(windows);
        installChampionshipStandIns(windows);
    }
    void TearDown() override
    {
        // Windows are unloaded first, while the session still has its database; only then is the
        // handle dropped and the session reset for the next test.
        for (QWidget* w : forms::loadedForms())
            forms::unloadForm(w);
        session().Db = dao::Database();
        resetSession();
    }

    void run(const char* kommando)
    {
        // DoCommand takes no argument: the command name reaches it through the session.
        session().Kommando = QString::fromLatin1(kommando);
        DoCommand();
    }
    // Shows a list window and makes it the active list, standing on the row that meets `criteria`.
    forms::DataControl* showList(const char* kommando, const char* name, const QString& criteria = {})
    {
        // Command and window name are passed separately because they need not match:
        // Show_KapflyvningList opens KapflyvningerList.
        run(kommando);
        QWidget* list = forms::findForm(QString::fromLatin1(name));
        EXPECT_NE(list, nullptr);
        session().AktivListe = QString::fromLatin1(name);
        auto* source = list->findChild<forms::DataControl*>("DataSource");
        // Without criteria the list stays on whatever row it already had.
        if (!criteria.isEmpty()) {
            EXPECT_TRUE(source->findFirst(criteria));
        }
        return source;
    }
    QList<QWidget*> dialogs(const char* kind)
    {
        // Keeps the order of loadedForms(), which the tests take as opening order when they read
        // last() as the newest dialog.
        QList<QWidget*> out;
        for (QWidget* w : forms::loadedForms()) {
            if (w->objectName() == QLatin1String(kind))
                out << w;
        }
        return out;
    }
    int raceKey(int uge)
    {
        // Looks up the key that Deltagere.KapflyvningREF refers to. It takes the first row found,
        // so call it with a week that has exactly one stored race, as the tests do with week 20.
        return static_cast<int>(club.db
                                    .openRecordset("SELECT RecordCounter FROM Kapflyvninger WHERE Uge = ?",
                                                   dao::RecordsetType::Snapshot, 0, {Variant(uge)})
                                    .value(0)
                                    .numberValue());
    }

    forms::MdiFrame frame; // the main window, whose children the windows opened are
    shell::ScopedRegistry windows;
    test::ClubDatabase club;
    test::ScriptedInteraction ui;
};

TEST_F(Dispatcher, LoftDialogOpensOncePerLoft)
{
    // Temp = True gives a loft whose number and name can be edited; loft 8 is stored with False to
    // get the locked dialog.
    club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (7, 'Hansen', True)");
    club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (8, 'Jensen', False)");
    showList("Show_SlagList", "SlagList", "Kodenr = 7");
    run("ShowDialog");
    // The second command is for the same loft and must reuse the open dialog, so the count stays
    // at 1.
    run("ShowDialog");
    ASSERT_EQ(dialogs("SlagDialog").size(), 1);
    QWidget* dialog = dialogs("SlagDialog").first();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Slag 7 (Hansen)"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Kodenr")->text(), QStringLiteral("007"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Navn")->text(), QStringLiteral("Hansen"));
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("Kodenr")->isEnabled());

    // A loft from the federation opens with number and name locked.
    forms::findForm("SlagList")->findChild<forms::DataControl*>("DataSource")->findFirst("Kodenr = 8");
    // SlagList is still the active list, so moving its data source to loft 8 is enough to change
    // what the command opens.
    run("ShowDialog");
    ASSERT_EQ(dialogs("SlagDialog").size(), 2);
    EXPECT_FALSE(dialogs("SlagDialog").last()->findChild<QLineEdit*>("Navn")->isEnabled());
}

TEST_F(Dispatcher, NewLoftIsSavedBeforeItsDialogOpens)
{
    // Numbers 1 to 4 are taken, so the new loft gets 5, is named Slag 5 after it, and shows its
    // number padded as 005.
    for (int n : {1, 2, 3, 4})
        club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", {Variant(n), Variant(QStringLiteral("Slag %1").arg(n))});
    showList("Show_SlagList", "SlagList");
    run("NewDialog");
    ASSERT_EQ(dialogs("SlagDialog").size(), 1);
    QWidget* dialog = dialogs("SlagDialog").first();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Slag 5 (Slag 5)"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Kodenr")->text(), QStringLiteral("005"));
    EXPECT_TRUE(dialog->findChild<QLineEdit*>("Navn")->isEnabled());
    // Nothing was typed or saved in the dialog, so a row found here was stored by the command
    // itself.
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 5 AND Navn = 'Slag 5' AND Temp = True"), 1);
}

TEST_F(Dispatcher, OpeningARaceMarksItOnlyWhenANewDialogOpens)
{
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Beregn) VALUES (20, '91 - Sprint', False)");
    showList("Show_KapflyvningList", "KapflyvningerList");
    run("ShowDialog");
    ASSERT_EQ(dialogs("KapflyvningerDialog").size(), 1);
    // Opening the dialog set Beregn, which was stored as False.
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn = True"), 1);
    EXPECT_EQ(session().ValgtUge.numberValue(), 20);
    EXPECT_EQ(CStr(session().ValgtFarvekode), QStringLiteral("91 - Sprint"));

    // Clearing the flag by hand makes a second marking visible: the dialog is already open, so the
    // next ShowDialog must leave it False.
    club.exec("UPDATE Kapflyvninger SET Beregn = False");
    run("ShowDialog");
    EXPECT_EQ(dialogs("KapflyvningerDialog").size(), 1);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn = True"), 0);
}

// A list standing on a race that is no longer stored opens no window for it: entries it took in
// would name no race. The error passes to the list's command, which shows it.
TEST_F(Dispatcher, ARaceNoLongerStoredGetsNoDialog)
{
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (20, '91')");
    showList("Show_KapflyvningList", "KapflyvningerList");
    // The row is deleted behind the list's back, so the list still stands on it when the command
    // runs.
    club.exec("DELETE FROM Kapflyvninger");
    // A try block is used instead of EXPECT_THROW because the error number is checked as well as
    // the type.
    try {
        run("ShowDialog");
        ADD_FAILURE() << "the race's window opened";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), dao::jet::RecordDeleted);
    }
    EXPECT_TRUE(dialogs("KapflyvningerDialog").isEmpty());
}

TEST_F(Dispatcher, DeletionAsksFirstAndPositionsTheList)
{
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (20, '91')");
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (21, '12')");
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (21, '95')");
    const int key = raceKey(20);
    // This entry belongs to race 20, the last one deleted below, and must disappear with it.
    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (?, '123-24-0001', 'A')",
              {Variant(key)});
    forms::DataControl* list = showList("Show_KapflyvningList", "KapflyvningerList", "Uge = 21 And Farvekode = '12'");

    ui.setNextAnswer(Answer::No);
    run("Delete");
    EXPECT_EQ(ui.last().title, QStringLiteral("Bekræft sletning"));
    // The answers are Yes and No, and the second button is the default, so confirming without a
    // choice does not delete.
    EXPECT_EQ(ui.last().defaultButton, 2);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 3);

    // From here the list shrinks step by step: deleting 21/12 moves it to 21/95, deleting that
    // leaves no next race so it falls back to week 20, and deleting that leaves no current row.
    ui.setNextAnswer(Answer::Yes);
    run("Delete");
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 2);
    EXPECT_EQ(CStr(list->recordset().value("Farvekode")), QStringLiteral("95")) << "the next race";

    ui.setNextAnswer(Answer::Yes);
    run("Delete");
    EXPECT_EQ(list->recordset().value("Uge").numberValue(), 20) << "the new last race";
    ui.setNextAnswer(Answer::Yes);
    run("Delete");
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 0);
    EXPECT_FALSE(list->hasCurrentRow());
}

TEST_F(Dispatcher, ARaceWhoseDialogStaysOpenIsNotDeleted)
{
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (20, '91')");
    // The fake window stands for an open dialog on this race and stays open during the deletion.
    // Although the user answers Yes, the row must then be kept.
    const test::FakeRecordWindow dialog(kinds::KapflyvningerDialog, raceKey(20), false);
    showList("Show_KapflyvningList", "KapflyvningerList");
    ui.setNextAnswer(Answer::Yes);
    run("Delete");
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 1);
    EXPECT_TRUE(shell::isRecordWindowOpen(kinds::KapflyvningerDialog, raceKey(20)));
}

TEST_F(Dispatcher, WindowsNobodyInstalledAreAnErrorAtTheCall)
{
    // While this registry is in scope it takes the place of the one filled in SetUp, so no window
    // or menu command is found.
    shell::ScopedRegistry empty;
    EXPECT_THROW(run("Show_SlagList"), shell::NotInstalled);
    EXPECT_THROW(empty.runCommand(QStringLiteral("mnuReparer")), shell::NotInstalled);
    // SetUp has already put the loft windows into this registry, so a second installation is
    // refused.
    EXPECT_THROW(installLoftStandIns(windows), std::logic_error) << "installed twice";
}

// Names are matched with their case: showdialog is refused although ShowDialog works. A refused
// command must leave no window open.
TEST_F(Dispatcher, ACommandNobodyNamedIsAnErrorAtTheCall)
{
    // The race list's command named after its window, a show command of a kind that is no list,
    // and a typing slip each raise rather than do nothing.
    for (const char* kommando : {"Show_KapflyvningerList", "Show_SlagDialog", "showdialog", ""}) {
        SCOPED_TRACE(kommando);
        EXPECT_THROW(run(kommando), shell::NotInstalled);
    }
    EXPECT_TRUE(forms::loadedForms().isEmpty());
}

TEST_F(Dispatcher, LoftRefusalsAndChampionships)
{
    club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (1, 'Fra forbundet', False)");
    showList("Show_SlagList", "SlagList");
    // Two prompts follow: Yes answers the confirmation and Ok the refusal after it, which is why
    // last() is the refusal.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    run("Delete");
    EXPECT_EQ(ui.last().text, QStringLiteral("Slaget er indlæst fra sekretariatet og kan derfor ikke slettes."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(club.count("SELECT * FROM Slag"), 1);

    showList("Show_MesterskaberList", "MesterskaberList");
    // With no championship stored, ShowDialog gives a message instead of a window, and that
    // message needs an answer.
    ui.setNextAnswer(Answer::Ok);
    run("ShowDialog");
    EXPECT_EQ(ui.last().text, QStringLiteral("Der er ikke oprettet noget mesterskab."));
    EXPECT_TRUE(dialogs("MesterskaberDialog").isEmpty());

    run("NewDialog");
    ASSERT_EQ(dialogs("MesterskaberDialog").size(), 1);
    EXPECT_EQ(dialogs("MesterskaberDialog").first()->windowTitle(), QStringLiteral("Nyt mesterskab"));
    // The new row is stored at once with Type 'Point', before a code or title has been entered.
    EXPECT_EQ(club.count("SELECT * FROM Mesterskaber WHERE Type = 'Point'"), 1);

    // Closed before it got a code or title, it opens again from the list, its caption showing
    // them empty (not "Ugyldig brug af Null").
    forms::unloadForm(dialogs("MesterskaberDialog").first());
    // The number of prompts so far; an unchanged number after ShowDialog shows that the empty
    // fields raised no message.
    const int asked = int(ui.calls().size());
    forms::DataControl* list = showList("Show_MesterskaberList", "MesterskaberList");
    // The list was first shown when the table was empty, so it is read again before the new row is
    // looked for.
    list->refresh();
    ASSERT_TRUE(list->findFirst(QStringLiteral("Kode Is Null")));
    run("ShowDialog");
    EXPECT_EQ(int(ui.calls().size()), asked);
    ASSERT_EQ(dialogs("MesterskaberDialog").size(), 1);
    // Code and title are both empty, which leaves the two spaces before the dash and the one after
    // it.
    EXPECT_EQ(dialogs("MesterskaberDialog").first()->windowTitle(), QStringLiteral("Mesterskab  - "));
}

} // namespace
} // namespace pv
