#pragma once

#include "core/session.h"
#include "core/startup.h"
#include "platform/shell/registry.h"
#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"

#include <QDate>
#include <QDir>
#include <QList>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

namespace pv::test {

// An empty club database of the current schema with its settings row.
struct ClubRow {
    bool generelt = true;        // the settings row has ID 1 (else 2)
    QString forening = "123";
    Variant dataImporteret = Variant::null();
    Variant appPassword = Variant::null();
};

void createClubDatabase(const QString& path, const ClubRow& row = {});

// A pigeon of Duebestand.
struct Pigeon {
    QString ring;
    Variant koen = Variant::null();
    Variant aktiv = Variant::null();
    Variant vacc1 = Variant::null();
    Variant vacc2 = Variant::null();
};
void addPigeons(dao::Database& db, const QList<Pigeon>& pigeons);
Variant dateValue(int year, int month, int day);

// Sets or removes the file password of a closed database.
void setFilePassword(const QString& path, const QString& oldPassword, const QString& newPassword);

// Start-up's windows replaced by records of what they were asked.
class RecordingStartupUi : public StartupUi {
public:
    void showSplash(const QString& land, const QString&) override { splashLand = land; splashShown = true; }
    void setSplashProgress(int ms) override { lastProgress = ms; }
    void closeSplash() override { splashClosed = true; }
    bool showLogon(Session& s) override
    {
        ++logonShown;
        if (!answerLogon)
            return false;
        s.LogonOK = answerLogon(s);
        return s.LogonOK;
    }

    QString splashLand;
    bool splashShown = false;
    bool splashClosed = false;
    int lastProgress = -1;
    int logonShown = 0;
    std::function<bool(Session&)> answerLogon; // unset: cancelled
};

// A program folder with data.mdb, CONFIG.INI and a recording start-up UI installed.
class StartupTest : public ::testing::Test {
protected:
    StartupTest();
    ~StartupTest() override;

    QString dataPath() const { return folder.filePath("data.mdb"); }
    void writeConfig(const QString& land, const QString& secretariatUrl = QString());
    // Runs start-up on `s`; the exit code when it ended the program.
    std::optional<int> start();

    shell::ScopedRegistry installed; // the start-up's frame; nothing installed
    ProgramFolder folder;
    ScriptedInteraction script;
    ProgramEndTrap endTrap;
    FixedClock clock{QDateTime(QDate(2025, 10, 15), QTime(10, 0))};
    RecordingStartupUi ui;
    Session s;

private:
    QString savedCwd_ = QDir::currentPath();
    StartupUi* savedUi_ = nullptr;
};

} // namespace pv::test
