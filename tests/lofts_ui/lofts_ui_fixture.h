#pragma once

#include "core/ui/Appl.h"
#include "core/DoCommand.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/ui/SlagDialog.h"
#include "lofts/ui/install.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "tests/support/club_database.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pv::lofts::testing {

// The program's main window on a fresh club database, with the lofts' windows installed.
class LoftsUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        session().Db = club.db;
        install(windows);
        windows.addCommand(commands::DoCommand, &DoCommand);
    }
    void TearDown() override
    {
        for (QWidget* w : forms::loadedForms())
            forms::unloadForm(w);
        appl.reset();
        session().Db = dao::Database();
        resetSession();
    }

    void addLoft(int kodenr, const QString& navn, const Variant& temp = Variant(true))
    {
        club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (?, ?, ?)", {Variant(kodenr), Variant(navn), temp});
    }

    // The main window, shown and active, as the user sees it.
    Appl& mainWindow()
    {
        if (!appl) {
            appl = std::make_unique<Appl>(session());
            appl->show();
            QApplication::setActiveWindow(appl.get());
            EXPECT_TRUE(test::waitForWindowActive(appl.get()));
        }
        return *appl;
    }
    void menu(const char* entry) { mainWindow().menuEntry(QString::fromUtf8(entry))->trigger(); }

    // `window` shown as the program shows it: a child of the main window, active with the keyboard.
    template <typename W>
    W* showChild(W* window)
    {
        Appl& frame = mainWindow();
        forms::showChildWindow(window);
        EXPECT_TRUE(test::waitForActiveChild(frame, window));
        return window;
    }

    // A loft dialog opened from the list, a child of the main window.
    SlagDialog* showLoftDialog(int kodenr, const char* navn)
    {
        auto* dialog = new SlagDialog;
        dialog->open({Variant(kodenr), QString::fromUtf8(navn), true, true});
        return showChild(dialog);
    }

    template <typename W = QWidget>
    W* window(const char* name)
    {
        return qobject_cast<W*>(forms::findForm(QString::fromUtf8(name)));
    }
public:
    template <typename W>
    static W* child(QWidget* window, const char* name)
    {
        W* w = window ? window->findChild<W*>(QString::fromUtf8(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QWidget* window, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    }
    // Types into a box and leaves it, as Tab would.
    static void typeAndLeave(QWidget* window, const char* box, const QString& text)
    {
        auto* b = child<QLineEdit>(window, box);
        b->setFocus(Qt::OtherFocusReason);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, text);
        // Left for the window's "Luk", as by Tab: the box's check runs on the move of the keyboard,
        // and no other box takes it.
        child<QWidget>(window, "Command1")->setFocus(Qt::TabFocusReason);
    }
protected:
    QList<QWidget*> dialogs()
    {
        QList<QWidget*> out;
        for (QWidget* w : forms::loadedForms()) {
            if (w->objectName() == QLatin1String("SlagDialog"))
                out << w;
        }
        return out;
    }

    shell::ScopedRegistry windows;
    test::ClubDatabase club;
    test::ScriptedInteraction ui;
    std::unique_ptr<Appl> appl;
};

} // namespace pv::lofts::testing
