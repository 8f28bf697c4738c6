#pragma once

#include "app/program/install_all.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/value/conversions.h"
#include "platform/shell/registry.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/system_fakes.h"
#include "tests/support/window_testing.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pv::test {

using Rows = QList<QStringList>;

// The whole program on a program folder as the build lays it out, with the empty club database
// the program ships. A test writes its CONFIG.INI, then installs the program and starts it.
class WholeProgram : public ::testing::Test {
protected:
    WholeProgram()
    {
        const QDir built(QStringLiteral(PEL_PROGRAM_DIR));
        for (const QString& name : built.entryList({QStringLiteral("*.rpt"), QStringLiteral("TOM.MDB")}, QDir::Files))
            QFile::copy(built.filePath(name), folder.filePath(name));
        writeShippedEmptyDatabase(folder.filePath(QStringLiteral("data.mdb")));
    }

    ~WholeProgram() override
    {
        unloadAllForms();
        appl.reset();
        closeSessionDatabase(session());
        resetSession();
        QDir::setCurrent(savedCwd_);
    }

    // Every install on the test's registry, with the scripted interaction in place of the real one.
    void installProgram()
    {
        installAll(registry);
        ui = std::make_unique<ScriptedInteraction>(); // after the core's install puts in the real one
        showQuestionsOnScreen(*ui);
    }

    // The main window, loaded, shown and active.
    void start()
    {
        appl = std::make_unique<Appl>(session());
        appl->load();
        appl->show();
        appl->activateWindow();
        ASSERT_TRUE(waitForWindowActive(appl.get()));
    }

    // One row of texts per row of the query on the program's own connection: "NULL" for an empty
    // field, a number plain ("156.413"), a yes/no field "True" or "False", a date as the program
    // writes it.
    static Rows rows(const QString& sql)
    {
        Rows out;
        dao::Recordset rs = session().Db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const Variant v = rs.value(i);
                row << (v.isNull() || v.isEmpty()       ? QStringLiteral("NULL")
                        : v.isText()                    ? v.rawText()
                        : v.isBoolean() || v.isDate()   ? CStr(v)
                                                        : QString::number(v.numberValue(), 'g', 12));
            }
            out << row;
        }
        return out;
    }

    // The active child window of the main window.
    QWidget* activeChild() const
    {
        QMdiSubWindow* sub = appl->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    // The list of `listCommand` ("Show_SlagList", ...), then the record dialog on its current row,
    // as its "Rediger" opens it; nullptr when no new window came up.
    QWidget* openRecordDialog(const char* listCommand)
    {
        session().Kommando = QString::fromLatin1(listCommand);
        registry.runCommand(commands::DoCommand);
        QWidget* list = activeChild();
        if (!list)
            return nullptr;
        session().AktivListe = list->objectName();
        session().Kommando = QStringLiteral("ShowDialog");
        registry.runCommand(commands::DoCommand);
        QWidget* dialog = activeChild();
        return dialog == list ? nullptr : dialog;
    }

    ProgramFolder folder;
    FixedClock clock{QDateTime(QDate(2026, 5, 16), QTime(7, 30))}; // a Saturday of week 20
    shell::ScopedRegistry registry;
    std::unique_ptr<ScriptedInteraction> ui;
    std::unique_ptr<Appl> appl;

private:
    QString savedCwd_ = QDir::currentPath();
};

} // namespace pv::test
