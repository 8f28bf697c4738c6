#pragma once

#include "app/program/install_all.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/dao/dialect.h"
#include "platform/value/conversions.h"
#include "platform/shell/registry.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/program_folder.h"
#include "tests/support/row_text.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/shipped_database.h"
#include "tests/support/system_fakes.h"
#include "tests/support/close_box.h"
#include "tests/support/window_testing.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace pv::test {

// The whole program on a program folder as the build lays it out, with the empty club database
// the program ships. A test writes its CONFIG.INI, then installs the program and starts it.
class WholeProgram : public ::testing::Test {
protected:
    WholeProgram()
    {
        const QDir built(QStringLiteral(PEL_PROGRAM_DIR));
        for (const QString& name : built.entryList({QStringLiteral("*.rpt"), QStringLiteral("TOM.MDB")}, QDir::Files))
            QFile::copy(built.filePath(name), folder.filePath(name));
        // The shipped database comes out the same byte for byte each time: made once, copied after.
        static QByteArray shipped;
        const QString data = folder.filePath(QStringLiteral("data.mdb"));
        if (!shipped.isEmpty()) {
            folder.write(QStringLiteral("data.mdb"), shipped);
            return;
        }
        writeShippedEmptyDatabase(data);
        if (!HasFailure())
            shipped = folder.read(QStringLiteral("data.mdb"));
    }

    ~WholeProgram() override
    {
        unloadWindows();
        appl.reset();
        closeSessionDatabase(session());
        resetSession();
        QDir::setCurrent(savedCwd_);
    }

    // Unloads every window the test left loaded, a failed test's too: what was typed and not
    // stored is dropped (no check asks for it), and a dialog that still comes up is cancelled, as
    // the test's own answerers are gone by now.
    void unloadWindows()
    {
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [] { cancelModalWindows(); });
        answerer.start(5);
        dropTypedRows();
        unloadAllForms();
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
        ASSERT_TRUE(showActive(appl.get()));
    }

    // A statement on the program's own connection.
    static void exec(const QString& sql) { session().Db.execute(sql); }

    // Another writer of the club file, a connection of its own, runs `sql`, which changes one row.
    void anotherWriter(const QString& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("data.mdb"))).constData(), &db), SQLITE_OK);
        dao::prepareOutsideConnection(db);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        EXPECT_EQ(sqlite3_changes(db), 1) << sql.toStdString();
        sqlite3_close(db);
    }

    // The small club of these tests: club 217, the station Bad Oldesloe (001), and `lofts` lofts
    // (up to three): 1 "Jens Hansen", 2 "Karl Jensen" and 3 "Ole Madsen", each with a herd number
    // and a distance to the station (210.12, 212.5 and 213.5 km).
    static void smallClub(int lofts)
    {
        static const char* const names[] = {"Jens Hansen", "Karl Jensen", "Ole Madsen"};
        static const char* const herds[] = {"12345678", "87654321", "12345673"};
        static const char* const distances[] = {"210.12", "212.5", "213.5"};
        exec(QStringLiteral("UPDATE Generelt SET Forening = '217'"));
        exec(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('001', 'Bad Oldesloe', False)"));
        for (int i = 0; i < std::min(lofts, 3); ++i) {
            exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (%1, '%2', False, '%3')")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(names[i]), QLatin1String(herds[i])));
            exec(QStringLiteral("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (%1, '001', %2)")
                     .arg(i + 1)
                     .arg(QLatin1String(distances[i])));
        }
    }

    // One row of texts per row of the query on the program's own connection.
    static Rows rows(const QString& sql) { return rowsAsText(session().Db, sql); }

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
