#pragma once

#include "platform/dao/database.h"
#include "platform/text/codepage.h"
#include "tests/support/club_database.h"
#include "tests/support/program_folder.h"
#include "tests/support/row_text.h"
#include "tests/support/scripted_interaction.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::test {

// A program folder whose CONFIG.INI points drive A at a temporary folder (and the secretariat at
// `secretariat` when given), an empty club database and a scripted user.
class ImportFixture : public ::testing::Test {
protected:
    ImportFixture() { writeConfig(); }

    void writeConfig(const QString& secretariat = QString())
    {
        QByteArray ini = "[Diskette]\r\nFolder=" + text::toAnsi(driveA()) + "\r\n";
        if (!secretariat.isEmpty())
            ini += "[Qvn]\r\nSekretariatURL=" + secretariat.toUtf8() + "\r\n";
        program.write(QStringLiteral("CONFIG.INI"), ini);
    }

    QString driveA() const { return disk.filePath(QStringLiteral("A")); }
    void insertDiskette() const { QDir().mkpath(driveA()); }
    // Writes a file on drive A (or into `folder`) as Windows-1252 bytes.
    void writeFile(const QString& name, const QString& text, const QString& folder = QString()) const
    {
        const QString dir = folder.isEmpty() ? driveA() : folder;
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::toAnsi(text));
    }
    void setClub(const QString& forening)
    {
        club.exec(QStringLiteral("UPDATE [Generelt] SET [Forening] = ?"), {forening.isNull() ? Variant::null() : Variant(forening)});
    }
    Variant generelt(const QString& column)
    {
        dao::Recordset rs = club.db.openRecordset(QStringLiteral("SELECT * FROM [Generelt]"), dao::RecordsetType::Snapshot);
        return rs.eof() ? Variant::null() : rs.value(column);
    }

    ProgramFolder program;
    QTemporaryDir disk;
    ClubDatabase club;
    ScriptedInteraction ui;
};

} // namespace pv::test

