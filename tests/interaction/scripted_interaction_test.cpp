/*
 * Checks the scripted service that lets tests answer dialogs without showing them. While a
 * ScriptedInteraction lives, interaction(), msgBox() and showError() reach it: each question is
 * recorded and takes the next answer from one queue. A question without a fitting answer, or an
 * answer left over at the end, is reported as a test failure. Those failures are themselves what
 * several tests expect, so they are caught with EXPECT_NONFATAL_FAILURE from gtest-spi.
 */
#include "tests/support/scripted_interaction.h"

#include "platform/interaction/ui/qt_interaction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace pv::test {
namespace {

using Kind = ScriptedInteraction::Kind;

TEST(ScriptedInteraction, RecordsEveryQuestionAndGivesTheQueuedAnswersInOrder)
{
    ScriptedInteraction ui;
    // Answers for messages, inputs, pickers and the printer share one queue, so they must be
    // queued in the order in which the code under test asks.
    ui.setNextAnswer(Answer::No);
    ui.setNextInput("2025");
    ui.setNextAnswer(Answer::Ok);
    ui.setNextPath("/tmp/x.txt");
    ui.setNextPathCancelled();
    ui.setNextInputCancelled();
    ui.setNextPrinterAnswer(true);

    EXPECT_EQ(msgBox("Slet slaget?", Buttons::YesNo, Icon::Question, "Bekræft sletning", 2), Answer::No);
    EXPECT_EQ(interaction().input({"Angiv årstal for statistikfilen:", "Statistikår", "2024"}), "2025");
    // An error box is a question too and uses up the queued Answer::Ok. The checks further down
    // show that it gets the title Fejl and the exclamation icon.
    showError("Fejl ved åbning af databasen.");
    EXPECT_EQ(interaction().openFile({"Åbn", "/tmp", "", "*.txt"}), "/tmp/x.txt");
    EXPECT_EQ(interaction().folder({"Filplacering", "/home"}), std::nullopt);
    EXPECT_EQ(interaction().input({"Foreningsnummer:", "", ""}), std::nullopt);
    EXPECT_TRUE(interaction().printerSetup(nullptr));

    // Fatal, since the lines below index into the calls.
    ASSERT_EQ(ui.calls().size(), 7);
    const auto& ask = ui.calls()[0];
    EXPECT_EQ(ask.kind, Kind::Message);
    EXPECT_EQ(ask.text, "Slet slaget?");
    EXPECT_EQ(ask.title, "Bekræft sletning");
    EXPECT_EQ(ask.buttons, Buttons::YesNo);
    EXPECT_EQ(ask.icon, Icon::Question);
    EXPECT_EQ(ask.defaultButton, 2);
    EXPECT_EQ(ui.calls()[1].defaultText, "2024");
    EXPECT_EQ(ui.calls()[2].title, "Fejl");
    EXPECT_EQ(ui.calls()[2].icon, Icon::Exclamation);
    EXPECT_EQ(ui.calls()[3].kind, Kind::OpenFile);
    EXPECT_EQ(ui.calls()[3].filter, "*.txt");
    EXPECT_EQ(ui.calls()[4].kind, Kind::Folder);
    EXPECT_EQ(ui.calls()[4].folder, "/home");
    EXPECT_EQ(ui.last().kind, Kind::Printer);
    // Seven calls but four texts: the two pickers and the printer dialog are recorded without
    // adding one.
    EXPECT_EQ(ui.texts(), (QStringList{"Slet slaget?", "Angiv årstal for statistikfilen:",
                                       "Fejl ved åbning af databasen.", "Foreningsnummer:"}));
    EXPECT_EQ(ui.pending(), 0);
}

TEST(ScriptedInteraction, UnexpectedMessageFailsNamingItAndTakesTheWayOut)
{
    const struct {
        Buttons buttons;
        // The answer given when nothing is queued: Cancel where the box has it, otherwise No,
        // Abort or, with a single button, Ok. Code under test then goes on by the least harmful
        // route after the failure is reported.
        Answer safe;
    } cases[] = {
        {Buttons::OkOnly, Answer::Ok},         {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},          {Buttons::YesNoCancel, Answer::Cancel},
        {Buttons::RetryCancel, Answer::Cancel}, {Buttons::AbortRetryIgnore, Answer::Abort},
    };
    for (const auto& c : cases) {
        ScriptedInteraction ui;
        Answer got = Answer::Ok;
        // The macro passes if the statement gives exactly one non-fatal failure containing this
        // text. The assignment happens inside it, so `got` can be checked afterwards.
        EXPECT_NONFATAL_FAILURE(got = msgBox("Skal data slettes?", c.buttons, Icon::Question, "Advarsel"),
                                "unexpected message box titled \"Advarsel\": \"Skal data slettes?\"");
        EXPECT_EQ(got, c.safe);
    }
}

TEST(ScriptedInteraction, UnexpectedPickersAndInputsAreCancelled)
{
    ScriptedInteraction ui;
    // Starts with a value, so that nullopt below must come from the call. `printed` starts as true
    // for the same reason.
    std::optional<QString> got = QString("x");
    EXPECT_NONFATAL_FAILURE(got = interaction().input({"Statistikår?", "", ""}), "unexpected input box: \"Statistikår?\"");
    EXPECT_EQ(got, std::nullopt);
    EXPECT_NONFATAL_FAILURE(got = interaction().saveFile({"Gem", "", "", ""}), "unexpected save-file picker");
    EXPECT_EQ(got, std::nullopt);
    bool printed = true;
    EXPECT_NONFATAL_FAILURE(printed = interaction().printerSetup(nullptr), "unexpected printer dialog");
    EXPECT_FALSE(printed);
}

TEST(ScriptedInteraction, AnswerOfTheWrongKindFailsAndStaysQueued)
{
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Yes);
    EXPECT_NONFATAL_FAILURE(interaction().input({"Navn:", "", ""}), "the next queued answer is for a message box");
    // The Yes queued for a message box is still there after the input box was refused it. Had it
    // been dropped, this call would report an unexpected message.
    EXPECT_EQ(msgBox("Fortsæt?", Buttons::YesNo), Answer::Yes);
}

TEST(ScriptedInteraction, AnswerThatIsNoButtonOfTheBoxFails)
{
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Yes);
    Answer got = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(got = msgBox("Gem ændringer?", Buttons::OkCancel), "is not a button of message box");
    // The unfitting Yes is replaced by the box's way out. It is also used up, or the end of `ui`
    // would report it as never asked for.
    EXPECT_EQ(got, Answer::Cancel);
}

TEST(ScriptedInteraction, UnusedAnswersFailWhenItEnds)
{
    // The inner braces make the destructor run inside the macro, which is where the failure has to
    // occur to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedInteraction ui;
            ui.setNextAnswer(Answer::Yes);
        },
        "1 queued answer(s) never asked for; the first was for a message box");
}

TEST(ScriptedInteraction, IsTheCurrentServiceOnlyWhileItLives)
{
    // Gives the scripted services something to hand back to. Each of them restores the service
    // that was current before it, so nested ones must end in reverse order, as these scopes do.
    installQtInteraction();
    {
        ScriptedInteraction outer;
        {
            ScriptedInteraction inner;
            EXPECT_EQ(&interaction(), &inner);
        }
        EXPECT_EQ(&interaction(), &outer);
    }
    EXPECT_NE(dynamic_cast<QtInteraction*>(&interaction()), nullptr);
}

} // namespace
} // namespace pv::test
