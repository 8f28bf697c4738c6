#pragma once

#include "core/session.h"
#include "platform/dao/database.h"
#include "platform/forms/tab_widget.h"
#include "races/ui/KapflyvningerDialog.h"
#include "tests/races/race_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::test {

// A club for the race dialog's window tests, the session on it, and race dialogs opened as the
// race list opens them: the session's chosen race, week and colour code, the dialog shown and
// active. Every dialog opened is deleted at the end.
class RaceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        session().Db = club.db;
    }
    void TearDown() override
    {
        for (const QPointer<races::KapflyvningerDialog>& d : opened)
            delete d.data();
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
        opened << dialog;
        dialog->show();
        dialog->activateWindow(); // as a desktop activates it: through the window manager
        EXPECT_TRUE(waitForWindowActive(dialog));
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
    races::KapflyvningerDialog* dialog = nullptr;
    QList<QPointer<races::KapflyvningerDialog>> opened;
};

} // namespace pv::test
