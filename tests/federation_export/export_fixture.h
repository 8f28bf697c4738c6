/*
 * Gives each export test its own program folder and puts back the process-wide state it touches.
 * The constructor writes the diskette setting, swaps the network timeouts and fills the context;
 * the destructor restores the timeouts and drops the mail password. Tests add settings through
 * config() and inspect results through read(), user and busyLog.
 */
#pragma once

#include "federation_export/export_run.h"
#include "platform/ini/ini.h"
#include "platform/net/http_client.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::test {

// A program folder with a CONFIG.INI, a diskette folder, a scripted user and a busy counter that
// notes how many questions had been asked each time the busy state changed.
class ExportFixture : public ::testing::Test {
protected:
    ExportFixture()
    {
        disk = QDir(program.path()).filePath(QStringLiteral("diskette"));
        QDir().mkpath(disk);
        config(QStringLiteral("Diskette"), QStringLiteral("Folder"), disk);
        // defaultTimeouts() returns a reference to a shared value, so the old one is saved before
        // it is overwritten.
        savedTimeouts_ = net::defaultTimeouts();
        net::defaultTimeouts() = patientTimeouts();
        context.appPath = program.path() + QLatin1Char('/');
        context.setBusy = [this](bool on) {
            busy += on ? 1 : -1;
            // "+@0" means busy went on before any question; "-@1" means it ended after one.
            busyLog << QStringLiteral("%1@%2").arg(on ? '+' : '-').arg(user.calls().size());
            EXPECT_GE(busy, 0);
        };
    }
    ~ExportFixture() override
    {
        net::defaultTimeouts() = savedTimeouts_;
        fedexport::forgetMailPassword();
    }

    void config(const QString& section, const QString& key, const QString& value)
    {
        ini::writeString(program.filePath(QStringLiteral("CONFIG.INI")), section, key, value);
    }
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so content checks fail instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void touch(const QString& path, const QByteArray& bytes = "x")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ProgramFolder program;
    QString disk;
    ScriptedInteraction user;
    fedexport::ExportContext context;
    int busy = 0;
    QStringList busyLog;

private:
    net::Timeouts savedTimeouts_;
};

} // namespace pv::test
