// The census of Enter on a focused button: in every dialog and window of the program, each button
// a person can Tab to is given the keyboard and Enter is pressed through the X server; the press
// comes to that button and to no other (not the window's default button, not nothing). The
// buttons' own work is taken off for the census: their clicks are only noted.
#include "core/ui/Appl.h"
#include "core/ui/FileList.h"
#include "core/ui/Filplacering.h"
#include "core/ui/Logon.h"
#include "lofts/ui/VaelgRingnummer.h"
#include "platform/interaction/ui/qt_interaction.h"
#include "printing/print_database.h"
#include "printing/ui/Udskrivbox.h"
#include "races/ui/Uroplysn.h"
#include "tests/program_install/program_fixture.h"
#include "tests/support/desktop_keys.h"
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace pv {
namespace {

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether the keys typed on the desktop go to `window` (a top-level window of the program).
bool keysGoTo(const QWidget* window)
{
    const std::optional<QByteArray> focused = test::detail::xdotoolOutput({QStringLiteral("getwindowfocus")});
    return focused && WId(focused->trimmed().toULongLong()) == window->internalWinId();
}

class ButtonEnterCensus : public ProgramInstall {
protected:
    // Every button of `window` (a dialog, or a child window of the main window) a person can Tab
    // to, on each page of its tabs, Enter pressed on it.
    void census(QWidget* window)
    {
        QWidget* top = window->window();
        ASSERT_TRUE(test::waitForEvent([top] { return top->isActiveWindow() && keysGoTo(top); }))
            << nameOf(window).toStdString() << " never had the keyboard";
        QList<QPointer<QAbstractButton>> clicked;
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        for (QPushButton* b : buttons) {
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QAbstractButton::clicked, window, [&clicked, b] { clicked << b; });
        }
        QSet<const QPushButton*> pressed;
        const auto pressEach = [&] {
            for (QPushButton* b : buttons) {
                if (pressed.contains(b) || !b->isVisible() || !b->isEnabled() || !(b->focusPolicy() & Qt::TabFocus))
                    continue;
                pressed.insert(b);
                const std::string name = (nameOf(window) + QLatin1Char('/') + nameOf(b)).toStdString();
                b->setFocus(Qt::TabFocusReason);
                if (QApplication::focusWidget() != b) {
                    ADD_FAILURE() << name << " could not be given the keyboard";
                    continue;
                }
                clicked.clear();
                ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return)) << name;
                QStringList got;
                for (const QPointer<QAbstractButton>& c : std::as_const(clicked))
                    got << (c ? nameOf(c) : QStringLiteral("(gone)"));
                EXPECT_EQ(got, QStringList{nameOf(b)}) << "Enter on the focused " << name;
                reached.insert(nameOf(window));
            }
        };
        pressEach();
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                // The page, and the pages of the tabs round it.
                for (QWidget* w = tabs; w && w != window; w = w->parentWidget())
                    if (auto* outer = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                        outer->setCurrentWidget(w);
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
                pressEach();
            }
        }
        // The default button keeps Enter while no button has the keyboard: pressed from a box.
        const auto isDefault = [](const QPushButton* b) { return b->isDefault() && b->isVisible(); };
        const auto defaultButton = std::find_if(buttons.begin(), buttons.end(), isDefault);
        if (defaultButton == buttons.end())
            return;
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly() || !(box->focusPolicy() & Qt::TabFocus)
                || qobject_cast<QComboBox*>(box->parentWidget()))
                continue;
            const std::string name = (nameOf(window) + QLatin1Char('/') + nameOf(box)).toStdString();
            box->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), box) << name;
            clicked.clear();
            ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return)) << name;
            EXPECT_EQ(clicked.size(), 1) << "Enter in " << name;
            EXPECT_EQ(clicked.value(0).data(), static_cast<QAbstractButton*>(*defaultButton))
                << "Enter in " << name << " presses the default button";
            defaultsReached.insert(nameOf(window));
            break;
        }
    }

    // The census of the modal window `open` shows; it is cancelled afterwards.
    void censusOfModal(const std::function<void()>& open)
    {
        withModal(open, [this](QWidget* modal) { census(modal); });
    }

    QSet<QString> reached;         // the windows with a button Enter was pressed on
    QSet<QString> defaultsReached; // the windows whose default button Enter pressed from a box
};

TEST_F(ButtonEnterCensus, EnterOnAFocusedButtonPressesThatButtonInEveryWindow)
{
    const QList<std::pair<QString, shell::RecordKey>> records = addOneRecordOfEachKind();
    Appl appl(session());
    appl.show();
    ASSERT_TRUE(test::waitForWindowActive(&appl));

    // The menu's dialogs first: the password's is refused while a child window is open.
    censusOfModal([&] { appl.findChild<QAction*>(QStringLiteral("mnuPassword"))->trigger(); });
    for (const QString& command : {commands::ImporterResultater, commands::Importer, commands::Eksporter,
                                   commands::mnuEksporterSlagadm, commands::mnuMedlWeb, commands::mnuGemBackup,
                                   commands::mnuLaesBackup})
        censusOfModal([&] { appl.menuEntry(command)->trigger(); });
    censusOfModal([&] { Logon(session(), &appl).exec(); });
    censusOfModal([&] { timing::KelvorRemoteStrikeDialog(&appl).exec(); });
    censusOfModal([&] { lofts::VaelgRingnummer::choose({QStringLiteral("217-26-0001"), QStringLiteral("217-26-0002")}, &appl); });
    censusOfModal([&] { (void)FileList::choose({QStringLiteral("ANM007.TXT"), QStringLiteral("ANM008.TXT")}, &appl); });
    censusOfModal([&] { (void)Filplacering::choose(folder.path(), &appl); });
    // The program's own message box, as the running program shows it.
    censusOfModal([] {
        (void)QtInteraction().message(Message{QStringLiteral("Ønsker du at overskrive den."), QStringLiteral("Advarsel"),
                                               Buttons::YesNoCancel, Icon::Question, 2});
    });
    censusOfModal([&] { printing::Udskrivbox::showModal(std::make_shared<printing::PrintDatabase>(session().Db), &appl); });

    // The child windows, and the dialogs they open in turn. The race has what its tabs ask for as
    // they are left.
    session().Db.execute(QStringLiteral("Update Kapflyvninger Set SlipDato = #2026-03-20#, SlipTid = #08:00:00#, "
                                        "Slagspil_S = True"),
                         dao::dbFailOnError);
    openEveryWindow(appl, records);
    appl.menuEntry(commands::mnuRinge)->trigger();
    QApplication::processEvents();
    censusOfModal([&] {
        auto* list = dynamic_cast<QWidget*>(shell::findListWindow(kinds::KapflyvningerList));
        QTest::mouseClick(test::child<QPushButton>(list, "cmdNew"), Qt::LeftButton);
    });
    QWidget* race = nullptr;
    for (QMdiSubWindow* frame : appl.mdiArea()->subWindowList()) {
        appl.mdiArea()->setActiveSubWindow(frame);
        QApplication::processEvents();
        census(frame->widget());
        if (nameOf(frame->widget()) == QStringLiteral("KapflyvningerDialog"))
            race = frame->widget();
    }
    ASSERT_NE(race, nullptr);
    censusOfModal([&] { races::Uroplysn(QStringLiteral("Hansen"), QStringLiteral("02"), Variant(12), race).exec(); });

    for (const char* window : {"SkiftPassword", "IMPORT_RESULTATER", "INDLAES_DATA", "UDLAES_DATA", "EksportSlagadm",
                               "MedlWeb", "Backup", "Logon", "KelvorRemoteStrikeDialog", "VælgRingnummer", "FileList",
                               "Filplacering", "QMessageBox", "Udskrivbox", "SlagList", "KapflyvningerList",
                               "MesterskaberList", "Indskud", "SlagDialog", "KapflyvningerDialog", "MesterskaberDialog",
                               "Udskrift", "RingList", "NyKapfl", "Uroplysn"})
        EXPECT_TRUE(reached.contains(QString::fromUtf8(window))) << window << " had no button Enter was pressed on";
    for (const char* window : {"SkiftPassword", "Logon"})
        EXPECT_TRUE(defaultsReached.contains(QString::fromUtf8(window))) << window << "'s default was not pressed from a box";
}

} // namespace
} // namespace pv
