// A box's check as a person meets it: it runs when the keyboard goes on to another control, never
// for a look into a menu, a dropped list, a context menu or a message box in between; and a
// refusal the check has told already holds the box without the next control getting the focus.
#include "core/session.h"
#include "platform/interaction/interaction.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/on_screen_questions.h"

#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pv::test {
namespace {

class BoxLeave : public WholeProgram {
public:
    BoxLeave()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // Loft 001 and a private race of week 20 from Bad Oldesloe, released 16-05-26 at 08:00.
    static void club()
    {
        smallClub(1);
        exec("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('002', 'Hamburg', False)");
        exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '002', 180.5)");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
    }

    // The race's window, opened by "Rediger" on the race list (Ctrl+K).
    QWidget* race() { return fromList(Qt::Key_K, "KapflyvningerDialog"); }
    // The loft's window, opened by "Rediger" on the loft list (Ctrl+S).
    QWidget* loft() { return fromList(Qt::Key_S, "SlagDialog"); }

    // The list of the shortcut Ctrl+`key`, then "Rediger" on its first row: the window it opens.
    QWidget* fromList(Qt::Key key, const char* name)
    {
        person::bringToFront(appl.get());
        QTest::keyClick(appl.get(), key, Qt::ControlModifier);
        QWidget* list = activeChild();
        if (!list)
            return nullptr;
        person::clickCell(person::find<QTableView>(list, QStringLiteral("DBGrid")), 0, 1);
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        QWidget* window = activeChild();
        EXPECT_TRUE(window && window->objectName() == QString::fromUtf8(name));
        return window == list ? nullptr : window;
    }

    // A click on the menu of the menu bar captioned `caption`, then Esc: the menu closes and the
    // bar stays highlighted with the keyboard, as on every desktop.
    void lookIntoMenu(const QString& caption)
    {
        QMenuBar* bar = appl->menuBar();
        QAction* menu = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == caption)
                menu = a;
        ASSERT_NE(menu, nullptr) << caption.toStdString();
        person::bringToFront(bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu).center());
        ASSERT_TRUE(waitForEvent([] { return QApplication::activePopupWidget() != nullptr; }))
            << "the menu " << caption.toStdString() << " did not open";
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitForEvent([] { return QApplication::activePopupWidget() == nullptr; }));
    }

    // A popup opened in the box by `open` (its context menu, its list) and closed by Esc.
    static void popUpAndEsc(const std::function<void()>& open)
    {
        open();
        ASSERT_TRUE(waitForEvent([] { return QApplication::activePopupWidget() != nullptr; }))
            << "nothing popped up";
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitForEvent([] { return QApplication::activePopupWidget() == nullptr; }));
    }

    // A right-click on `w` from the X server, as a person's: the window system makes it the
    // request for a context menu.
    static void rightClick(QWidget* w)
    {
        person::movePointer(w, w->rect().center());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")}), 0);
    }

    // A message of the program while the person is in the box (a refusal told late, say),
    // answered by the person.
    void messageInBetween()
    {
        ui->setNextAnswer(Answer::Ok);
        QTimer::singleShot(0, [] { interaction().message(Message{QStringLiteral("Bemærk"), {}, Buttons::OkOnly, Icon::None}); });
        ASSERT_TRUE(waitForEvent([this] { return ui->texts().contains(QStringLiteral("Bemærk")); }));
        ui->clear();
    }

    // The looks that are no leave: the box keeps the keyboard, and its check tells nothing.
    void looksAreNoLeave(QWidget* box)
    {
        const struct {
            const char* name;
            std::function<void()> look;
        } looks[] = {
            // Esc twice: the menu closes, then the bar hands the keyboard back.
            {"Filer", [this] { lookIntoMenu(QStringLiteral("&Filer")); person::key(Qt::Key_Escape); }},
            {"Vinduer", [this] { lookIntoMenu(QStringLiteral("Vi&nduer")); person::key(Qt::Key_Escape); }},
            {"context menu", [box] { popUpAndEsc([box] { rightClick(box); }); }},
            {"message box", [this] { messageInBetween(); }},
        };
        for (const auto& l : looks) {
            SCOPED_TRACE(l.name);
            ui->clear();
            l.look();
            EXPECT_TRUE(waitForEvent([box] { return QApplication::focusWidget() == box; }))
                << "the keyboard is in " << focusedName().toStdString();
            EXPECT_EQ(ui->texts(), QStringList());
        }
    }

    // Tab, a click on `other`, a look into a menu ended by a click on `other`, and a close by the
    // keys: each runs the box's check, which refuses with `refusal` and holds the box, its text
    // selected, so the next key replaces it.
    void movesAreLeaves(QLineEdit* box, const QString& typed, QWidget* other, const QString& refusal, const QString& kept)
    {
        const struct {
            const char* name;
            std::function<void()> move;
        } moves[] = {
            {"Tab", [] { person::key(Qt::Key_Tab); }},
            {"click", [other] { person::click(other); }},
            {"menu, then a click", [this, other] { lookIntoMenu(QStringLiteral("&Filer")); person::click(other); }},
            {"Ctrl+F4", [] { person::key(Qt::Key_F4, Qt::ControlModifier); }},
            {"Ctrl+W", [] { person::key(Qt::Key_W, Qt::ControlModifier); }},
        };
        for (const auto& m : moves) {
            SCOPED_TRACE(m.name);
            person::type(box, typed); // a refusal may have put the box's stored text back
            ui->clear();
            ui->setNextAnswer(Answer::Ok);
            m.move();
            EXPECT_EQ(ui->texts(), QStringList{refusal});
            EXPECT_TRUE(waitForEvent([box] { return QApplication::focusWidget() == box; }))
                << "the keyboard is in " << focusedName().toStdString();
            EXPECT_EQ(box->selectedText(), box->text());
        }
        box->setText(kept); // the window closes at the end without a word
    }
};

// "15" in "Start dato:" of the race window's clock tab, in its release time, and in the
// vaccination date of the loft window: each box's check runs on every leave and on nothing else.
TEST_F(BoxLeave, ADateBoxIsCheckedOnlyWhenLeft)
{
    const struct {
        QWidget* (BoxLeave::*open)();
        const char* tab;
        const char* box;
        const char* other; // a control beside it
        const char* typed;
        const char* refusal;
    } windows[] = {
        {&BoxLeave::loft, "Vaccination", "vacDato", "vacKontrollant", "15",
         "Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc."},
        {&BoxLeave::race, "Uroplysninger", "Startdato", "Kontroltid", "15", "Indtast dato på formen DDMMÅÅ"},
        {&BoxLeave::race, "Generelle Informationer", "SlipTid", "Slipdato", "99", "Indtast sliptid på formen TTMM"},
    };
    start();
    club();
    for (const auto& w : windows) {
        SCOPED_TRACE(w.box);
        QWidget* window = (this->*w.open)();
        ASSERT_NE(window, nullptr);
        person::showTab(window, QString::fromUtf8(w.tab));
        auto* box = person::find<QLineEdit>(window, QString::fromUtf8(w.box));
        const QString kept = box->text();
        person::type(box, QString::fromUtf8(w.typed));
        looksAreNoLeave(box);
        movesAreLeaves(box, QString::fromUtf8(w.typed), person::find(window, QString::fromUtf8(w.other)),
                       QString::fromUtf8(w.refusal), kept);
    }
}

// A week typed into the race's week box and its list dropped and closed switches nothing: the
// switch (here refused, no race in week 33) waits for the box to be left.
TEST_F(BoxLeave, TheWeekBoxsListIsNoLeave)
{
    start();
    club();
    QWidget* window = race();
    ASSERT_NE(window, nullptr);
    auto* week = person::find<QComboBox>(window, QStringLiteral("Combo0"));
    person::type(week, QStringLiteral("33"));
    popUpAndEsc([] { person::key(Qt::Key_Down, Qt::AltModifier); });
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_TRUE(waitForEvent([week] { return week->isAncestorOf(QApplication::focusWidget()) || week->hasFocus(); }));
    ui->setNextAnswer(Answer::Ok);
    person::key(Qt::Key_Tab);
    EXPECT_EQ(ui->texts().size(), 1);
    EXPECT_EQ(week->currentText(), QStringLiteral("20"));
}

// Every focus-in of the controls inside `window` but `box`.
class FocusSpy : public QObject {
public:
    FocusSpy(QWidget* window, QWidget* box) : window_(window), box_(box) { qApp->installEventFilter(this); }
    ~FocusSpy() override { qApp->removeEventFilter(this); }
    QStringList visited;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w != box_ && !box_->isAncestorOf(w) && window_->isAncestorOf(w))
                visited << w->objectName();
        }
        return false;
    }

private:
    QWidget* window_;
    QWidget* box_;
};

// The release changed where the race cannot be stored: "Fejl ved opdatering af kapflyvning." is
// told once, the box gets its text back and keeps the keyboard, and the control the person moved
// to never has it, not even for a moment.
TEST_F(BoxLeave, AReleaseThatCannotBeStoredHoldsItsBoxWithoutAVisit)
{
    start();
    club();
    QWidget* window = race();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(sqlite3_exec(session().Db.handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE ON Kapflyvninger BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A complete date or time moves on by itself, as Tab would.
    const struct {
        const char* box;
        const char* typed;
    } cases[] = {{"Slipdato", "170526"}, {"SlipTid", "0900"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = person::find<QLineEdit>(window, QString::fromUtf8(c.box));
        const QString before = box->text();
        person::type(box, QString());
        ui->clear();
        ui->setNextAnswer(Answer::Ok);
        FocusSpy spy(window, box);
        person::typeKeys(QString::fromUtf8(c.typed));
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Fejl ved opdatering af kapflyvning.")});
        EXPECT_TRUE(waitForEvent([box] { return QApplication::focusWidget() == box; }))
            << "the keyboard is in " << focusedName().toStdString();
        EXPECT_EQ(spy.visited, QStringList());
        EXPECT_EQ(box->text(), before);
    }
    // The date or time emptied (an empty box does not move on by itself), or the next station
    // chosen by Down, then a click on "En kontantpræmie pr. slag": the click is the move the
    // refusal takes back, so the box it landed on stays as it was.
    auto* klz = person::find<QCheckBox>(window, QString::fromUtf8("EnKontPræmiePrSlag"));
    const auto emptied = [](QWidget* box) {
        person::type(box, QString());
        person::key(Qt::Key_Delete);
    };
    // An emptied date is stored as Null first, whose refusal says the engine's own words.
    const QString refused = QStringLiteral("Fejl ved opdatering af kapflyvning.");
    const QStringList nullRefused{QStringLiteral("Databasefejl: nej"), refused};
    const struct {
        const char* box;
        std::function<void(QWidget*)> change;
        QStringList told;
    } clicks[] = {
        {"Slipdato", emptied, nullRefused},
        {"SlipTid", emptied, {refused}},
        {"DBCombo2",
         [](QWidget* box) {
             person::click(box);
             person::key(Qt::Key_Down);
         },
         {refused}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.box);
        QWidget* box = person::find(window, QString::fromUtf8(c.box));
        const auto text = [box] {
            auto* combo = qobject_cast<QComboBox*>(box);
            return combo ? combo->currentText() : static_cast<QLineEdit*>(box)->text();
        };
        const QString before = text();
        const bool ticked = klz->isChecked();
        c.change(box);
        ASSERT_NE(text(), before);
        ui->clear();
        for (qsizetype n = 0; n < c.told.size(); ++n)
            ui->setNextAnswer(Answer::Ok);
        {
            FocusSpy spy(window, box);
            person::click(klz);
            QApplication::processEvents();
            EXPECT_EQ(ui->texts(), c.told);
            EXPECT_TRUE(waitForEvent([box] { return box->isAncestorOf(QApplication::focusWidget()) || box->hasFocus(); }))
                << "the keyboard is in " << focusedName().toStdString();
            EXPECT_EQ(spy.visited, QStringList());
        }
        EXPECT_EQ(klz->isChecked(), ticked);
        EXPECT_EQ(text(), before);
    }
    ASSERT_EQ(sqlite3_exec(session().Db.handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
}

} // namespace
} // namespace pv::test

namespace pv::test {
namespace {

// A release date the window took into its row unchecked (here written into the box by code) is
// refused by the database when a tick stores the race's prize rules: the refusal names "Dato",
// where the date is typed (the row's own date box is hidden), and hands that box the keyboard, its
// text selected, so the date typed next replaces it; then the window closes with it stored.
TEST_F(BoxLeave, ADateTheDatabaseRefusesIsNamedWhereItIsTyped)
{
    start();
    club();
    const QPointer<QWidget> window = race();
    ASSERT_FALSE(window.isNull());
    auto* date = person::find<QLineEdit>(window, QStringLiteral("Slipdato"));
    person::click(person::find(window, QStringLiteral("Text3")));
    date->setText(QStringLiteral("41x"));
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    // The refusal on the screen, as the program shows it: the keyboard comes back from it to the
    // named box once the window manager gives the activation back.
    ui->setShowOnScreen(onScreenQuestion());
    person::click(person::find(window, QString::fromUtf8("EnKontPræmiePrSlag")));
    ui->setShowOnScreen({});
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Fejl ved konvertering af datatype.\r\n\r\nFelt: Dato")});
    ASSERT_TRUE(QTest::qWaitFor([date] { return date->hasFocus(); }, 10000))
        << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(date->selectedText(), QStringLiteral("41x"));
    ui->clear();
    person::typeKeys(QStringLiteral("170526"));
    person::key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(waitForEvent([window] { return window.isNull() || !window->isVisible(); })) << "the race window stays open";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT Format(SlipDato, 'dd-mm-yyyy') FROM Kapflyvninger")),
              (Rows{{QStringLiteral("17-05-2026")}}));
}

} // namespace
} // namespace pv::test
