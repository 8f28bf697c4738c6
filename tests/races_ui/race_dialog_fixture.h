#pragma once

#include "core/session.h"
#include "platform/dao/database.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/tab_widget.h"
#include "races/ui/KapflyvningerDialog.h"
#include "tests/races/race_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::test {

// A club for the race dialog's window tests, the session on it, the main window, and race
// dialogs opened in it as the race list opens them: the session's chosen race, week and colour
// code, the dialog a child window of the main window, active with the keyboard in it. Every
// window opened is deleted at the end.
class RaceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        session().Db = club.db;
        frame.resize(1100, 800);
        ASSERT_TRUE(showActive(&frame));
        // The program may call the frame active before the window manager has taken note: its late
        // activation would come between a test's keys, and an activation starts a typed loft number
        // afresh. A person types once the window has come up.
        ASSERT_TRUE(waitForEvent([this] { return windowManagerNamesActive(&frame); }));
    }
    void TearDown() override
    {
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
            delete sub;
        session().Db = dao::Database();
        resetSession();
    }
    // Opens the race; the dialog becomes `dialog`.
    races::KapflyvningerDialog* open(int race, int week, const char* farvekode)
    {
        session().ValgtPost = Variant(race);
        session().ValgtUge = Variant(week);
        session().ValgtFarvekode = Variant(farvekode);
        dialog = new races::KapflyvningerDialog;
        forms::showChildWindow(dialog);
        EXPECT_TRUE(waitForActiveChild(frame, dialog)) << "the race window is the active child, with the keyboard";
        return dialog;
    }
    // The named control of `in`, or of the dialog last opened.
    template <typename T>
    T* child(const char* name, const QObject* in = nullptr) const
    {
        return test::child<T>(in ? in : dialog, name);
    }
    void tab(int index) { child<forms::TabWidget>("SSTab1")->setCurrentIndex(index); }

    ProgramFolder folder;
    RaceClub club;
    ScriptedInteraction ui;
    forms::MdiFrame frame;
    races::KapflyvningerDialog* dialog = nullptr;
};

} // namespace pv::test
