/*
 * Checks the dialogs that QtInteraction opens, by driving real Qt widgets. Its message() and
 * input() block until the dialog closes, so each test first arms whenShown() with a lambda, then
 * makes the blocking call, and the lambda runs inside the dialog's own event loop. The lambda
 * copies what it sees into locals of the test and closes the dialog, after which the test compares
 * those locals. The order matters: armed after the call, the lambda would come too late and the
 * call would wait for ever.
 */
#include "platform/interaction/ui/qt_interaction.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pv {
namespace {

// Runs `act` on the modal dialog once it is shown (the call under test blocks in exec()).
template <typename Dialog>
void whenShown(std::function<void(Dialog*)> act)
{
    // The polling timer belongs to the application, so it goes at the latest with it.
    auto* poll = new QTimer(qApp);
    // Repeated polling is needed because the dialog does not exist yet when the timer starts.
    // Ticks that come before it is shown find nothing and return.
    poll->setInterval(10);
    // The lambda takes over `act`, since whenShown() returns long before the dialog opens. What
    // `act` itself captures by reference must live until the dialog closes, which holds when the
    // blocking call follows in the same scope.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        // The cast gives null both when no modal widget is active and when it is of another class,
        // so the timer keeps waiting until a dialog of the wanted type appears.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before `act` runs, so that a further tick cannot run it a second time on the
        // same dialog. Each whenShown() thus serves one dialog.
        poll->stop();
        // Deleting the timer directly would destroy this lambda, and `act` with it, while it is
        // still running. deleteLater() puts that off until control is back in the event loop.
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts.append(b->text());
    return texts;
}

TEST(QtInteraction, MessageBoxShowsDanishButtonsTheDefaultAndReturnsTheClickedOne)
{
    const struct {
        Buttons buttons;
        // Counted from 1, unlike `click`, which is an index from 0 into `texts`. In the
        // YesNoCancel row 3 makes Annuller the default, while click 1 presses Nej and must give
        // Answer::No. The 9 in the last row is past the three buttons, and the first one is then
        // expected as default.
        int defaultButton;
        QStringList texts;
        QString defaultText;
        int click;
        Answer expected;
    } cases[] = {
        {Buttons::OkOnly, 1, {"OK"}, "OK", 0, Answer::Ok},
        {Buttons::YesNo, 2, {"Ja", "Nej"}, "Nej", 0, Answer::Yes},
        {Buttons::YesNoCancel, 3, {"Ja", "Nej", "Annuller"}, "Annuller", 1, Answer::No},
        {Buttons::OkCancel, 1, {"OK", "Annuller"}, "OK", 1, Answer::Cancel},
        {Buttons::RetryCancel, 1, {"Prøv igen", "Annuller"}, "Prøv igen", 0, Answer::Retry},
        {Buttons::AbortRetryIgnore, 9, {"Afbryd", "Prøv igen", "Ignorer"}, "Afbryd", 2, Answer::Ignore},
    };
    QtInteraction qt;
    for (const auto& c : cases) {
        QStringList seenTexts;
        QString seenDefault, seenTitle, seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        // Capturing by reference is sound here because qt.message() below returns after the box
        // has closed, within the same pass of the loop.
        whenShown<QMessageBox>([&](QMessageBox* box) {
            seenTexts = buttonTexts(box);
            // With no default button the text stays empty, so the comparison below fails with a
            // readable message instead of dereferencing null.
            seenDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            // Buttons are laid out by role, so find the one to click by its text.
            for (QAbstractButton* b : box->buttons())
                if (b->text() == c.texts[c.click])
                    b->click();
        });
        const Answer got = qt.message({"Skal data slettes?", "Advarsel", c.buttons, Icon::Exclamation, c.defaultButton});
        EXPECT_EQ(got, c.expected) << c.texts.join('/').toStdString();
        // The box may list its buttons in another order than the table does, so both lists are
        // sorted and compared as sets of texts.
        QStringList sorted = seenTexts;
        QStringList expectedSorted = c.texts;
        sorted.sort();
        expectedSorted.sort();
        EXPECT_EQ(sorted, expectedSorted);
        EXPECT_EQ(seenDefault, c.defaultText);
        EXPECT_EQ(seenTitle, "Advarsel");
        EXPECT_EQ(seenText, "Skal data slettes?");
        EXPECT_EQ(seenIcon, QMessageBox::Warning);
    }
}

TEST(QtInteraction, EscapeGivesCancelWhereThereIsOne)
{
    QtInteraction qt;
    // Closes the box without naming a button. The default is button 1, so an implementation that
    // fell back on the default would not give Cancel.
    whenShown<QMessageBox>([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(qt.message({"Fortsæt?", "Info", Buttons::YesNoCancel, Icon::Question, 1}), Answer::Cancel);
}

// A short message does not cut its title: the box is as wide as the title in bold with room for
// the frame's icon and close box.
TEST(QtInteraction, AMessageBoxIsAtLeastAsWideAsItsTitle)
{
    QtInteraction qt;
    // The empty title is a case of its own: the box must still show some title, and it must be
    // wide enough for that one too.
    for (const char* title : {"", "Fejl ved indlæsning af resultater fra Qvn"}) {
        int width = 0, needed = 0;
        QString seenTitle;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            seenTitle = box->windowTitle();
            QFont bold = box->font();
            bold.setBold(true);
            // Measured while the box is open, with its own font and style. The two title bar
            // heights leave a square for the icon at one end and one for the close box at the
            // other.
            needed = QFontMetrics(bold).horizontalAdvance(seenTitle) + 2 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            width = box->width();
            box->accept();
        });
        qt.message({"OK", QString::fromUtf8(title), Buttons::OkOnly, Icon::None, 1});
        EXPECT_FALSE(seenTitle.isEmpty());
        EXPECT_GE(width, needed) << seenTitle.toStdString();
    }
}

// A reply of 129 lines from the secretariat: the box fits the screen with its title bar, the text
// scrolls within it whole, and its button lies inside it, where a click reaches it.
TEST(QtInteraction, ATextTallerThanTheScreenScrollsAndTheButtonsStayInReach)
{
    QtInteraction qt;
    QStringList lines;
    for (int i = 1; i <= 129; ++i)
        lines << QStringLiteral("Linje %1: resultatet for slag %1 er modtaget og registreret.").arg(i);
    const QString text = lines.join(QStringLiteral("\r\n"));
    QRect box, available;
    int titleBar = 0;
    QList<QRect> buttons;
    QString seenTitle, seenText, scrolled;
    int scrollRange = 0;
    whenShown<QMessageBox>([&](QMessageBox* shown) {
        // The available geometry leaves out panels and docks, where a button could be covered
        // although it lies on the screen.
        available = shown->screen()->availableGeometry();
        // geometry() does not include the window frame, which is why the title bar's height is
        // fetched separately and added in the height check below.
        box = shown->geometry();
        titleBar = shown->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown);
        // A button's own position is relative to its parent widget. mapTo() turns it into
        // coordinates of the box, so that it can be compared with a rectangle starting at 0,0.
        for (QAbstractButton* b : shown->buttons())
            buttons << QRect(b->mapTo(shown, QPoint(0, 0)), b->size());
        seenTitle = shown->windowTitle();
        seenText = shown->text();
        // If there is no scroll area, `scrolled` stays empty and `scrollRange` stays 0, and the
        // expectations below fail rather than the lambda crashing.
        if (auto* scroll = shown->findChild<QScrollArea*>()) {
            scrollRange = scroll->verticalScrollBar()->maximum();
            if (auto* label = qobject_cast<QLabel*>(scroll->widget()))
                scrolled = label->text();
        }
        // The click ends the dialog and lets message() return, so it has to be the last step,
        // after everything has been measured.
        shown->buttons().first()->click();
    });
    EXPECT_EQ(qt.message({text, "Svar fra Qvn", Buttons::OkOnly, Icon::Information, 1}), Answer::Ok);
    EXPECT_EQ(seenTitle, QStringLiteral("Svar fra Qvn"));
    EXPECT_EQ(seenText, text);
    EXPECT_EQ(scrolled, text) << "the whole text lies in the scrolling part";
    EXPECT_GT(scrollRange, 0) << "the text scrolls";
    EXPECT_LE(box.height() + titleBar, available.height()) << "the box and its title bar fit the screen";
    EXPECT_TRUE(available.contains(box)) << box.y() << " " << box.height();
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(buttons.first())) << "the button lies inside the box";
}

// A reply of one line of 20,000 characters without a space wraps within the box, which fits the
// screen: no part of the line lies past the box's edge, and the text scrolls up and down only.
TEST(QtInteraction, ALineWithoutSpacesWrapsWithinTheBox)
{
    QtInteraction qt;
    QString reply;
    // The number is padded to at least three digits, so a piece has 17 characters up to number 999
    // and 18 from 1000. The first thousand pieces make 17000 characters and 167 more make 20006,
    // where the loop stops.
    for (int i = 0; reply.size() < 20000; ++i)
        reply += QStringLiteral("Slag%1:modtaget;").arg(i, 3, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("Følgende beskeder blev returneret fra sekretariatet:\r\n\r\n") + reply;
    QRect box, available, label;
    // The horizontal range starts at -1 so that a missing scroll area or label cannot pass for the
    // expected 0.
    int textWidth = 0, horizontalRange = -1, verticalRange = 0;
    whenShown<QMessageBox>([&](QMessageBox* shown) {
        available = shown->screen()->availableGeometry();
        box = shown->geometry();
        auto* scroll = shown->findChild<QScrollArea*>();
        // Looked up by the object name that Qt gives the text label of a message box. findChild()
        // searches all levels, so it finds the label even inside the scroll area.
        auto* shownLabel = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (scroll && shownLabel) {
            horizontalRange = scroll->horizontalScrollBar()->maximum();
            verticalRange = scroll->verticalScrollBar()->maximum();
            label = QRect(shownLabel->mapTo(shown, QPoint(0, 0)), shownLabel->size());
            // What the label draws in its width: wider than it, and the line is cut.
            textWidth = shownLabel->fontMetrics()
                            .boundingRect(QRect(0, 0, shownLabel->width(), 0), Qt::TextWordWrap, shownLabel->text())
                            .width();
        }
        shown->buttons().first()->click();
    });
    EXPECT_EQ(qt.message({text, "Info", Buttons::OkOnly, Icon::None, 1}), Answer::Ok);
    EXPECT_TRUE(available.contains(box)) << "the box fits the screen";
    EXPECT_GT(verticalRange, 0) << "the wrapped text is taller than the screen and scrolls";
    EXPECT_EQ(horizontalRange, 0) << "nothing lies to the right of the box's edge";
    // A run of text that cannot be broken makes the bounding rectangle wider than the width it was
    // given, so this fails if the label has no place to wrap.
    EXPECT_LE(textWidth, label.width());
    EXPECT_LE(label.right(), box.width());
}

TEST(QtInteraction, InputBoxReturnsTheTextOrNothingOnCancel)
{
    QtInteraction qt;
    QString seenLabel, seenProposal, seenSelected;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        // What the dialog proposes is read before setTextValue() below overwrites both the text
        // and its selection.
        seenLabel = d->labelText();
        seenProposal = d->textValue();
        if (auto* edit = d->findChild<QLineEdit*>())
            seenSelected = edit->selectedText();
        d->setTextValue("2026");
        d->accept();
    });
    EXPECT_EQ(qt.input({"Angiv årstal for statistikfilen:", "Statistikår", "2025"}), "2026");
    EXPECT_EQ(seenLabel, "Angiv årstal for statistikfilen:");
    EXPECT_EQ(seenProposal, "2025");
    EXPECT_EQ(seenSelected, "2025") << "the proposal is selected: what is typed replaces it";

    // The earlier poll ended with the first dialog, so the second one needs its own.
    whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
    // The proposal is empty here, so cancelling must give nullopt and not an empty text, which is
    // what accepting the box unchanged could give.
    EXPECT_EQ(qt.input({"Foreningsnummer:", "", ""}), std::nullopt);
}

// The club number's question is one long sentence: the box stays on the screen and shows it whole.
TEST(QtInteraction, AnInputBoxWrapsALongPromptAndStaysOnTheScreen)
{
    QtInteraction qt;
    // The prompt holds no line break, so the lines it is shown in must come from the dialog's own
    // wrapping.
    const QString prompt = QStringLiteral(
        "Dette er første gang, sæsonstart eller justeringer indlæses. Foreningsnummeret er derfor ikke "
        "registreret i databasen. Angiv dit foreningsnummer (tre cifre) og klik OK.");
    int width = 0, screenWidth = 0, labelHeight = 0, neededHeight = 0;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        width = d->frameGeometry().width();
        screenWidth = d->screen()->availableGeometry().width();
        // The dialog may contain other labels, so the prompt is recognised by its full text. If no
        // label carries it, `labelHeight` stays 0 and the first check on it fails.
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->text() != prompt)
                continue;
            labelHeight = label->height();
            // The height the text needs at the width the label was really given. A negative answer
            // means that height does not depend on width, and the size hint is used instead.
            neededHeight = label->heightForWidth(label->width());
            if (neededHeight < 0)
                neededHeight = label->sizeHint().height();
        }
        d->reject();
    });
    EXPECT_EQ(qt.input({prompt, "Foreningsnummer", ""}), std::nullopt);
    EXPECT_GT(labelHeight, 0) << "the prompt is shown";
    EXPECT_LE(width, screenWidth);
    EXPECT_GE(labelHeight, neededHeight) << "the prompt's lines are all shown";
}

} // namespace
} // namespace pv
