/*
 * Builds club databases on disk for start-up tests and runs start-up on them. createClubDatabase
 * copies an empty database and adjusts its settings row; addPigeons then adds rows through an open
 * handle, while setFilePassword opens and closes the file itself. StartupTest installs a recording
 * UI for its lifetime, and start() turns a program end into an exit code.
 */
#include "tests/core/club_fixture.h"

#include "platform/value/dates.h"
#include "schema/club_files.h"

#include <QFile>
#include <QTemporaryDir>

namespace pv::test {

Variant dateValue(int year, int month, int day)
{
    return Variant::date(serialFromDate(QDate(year, month, day)));
}

namespace {
// Made once per test run and copied: writing the whole schema takes a while.
QString emptyClubDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("empty.mdb");
        schema::createCurrentDatabase(p);
        return p;
    }();
    return path;
}
} // namespace

void createClubDatabase(const QString& path, const ClubRow& row)
{
    // QFile::copy does not overwrite, so path must not exist yet. A failed assertion leaves only
    // this function; the caller carries on.
    ASSERT_TRUE(QFile::copy(emptyClubDatabase(), path));
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    if (row.generelt) {
        db.execute("Update Generelt Set Forening = ?, appPassword = ?, DataImporteret = ? Where ID = 1", dao::dbFailOnError,
                   {Variant(row.forening), row.appPassword, row.dataImporteret});
    } else {
        // The row stays but moves to ID 2, so a lookup of ID = 1 finds nothing.
        db.execute("Update Generelt Set ID = 2", dao::dbFailOnError);
    }
    db.close();
}

void addPigeons(dao::Database& db, const QList<Pigeon>& pigeons)
{
    dao::Recordset rs = db.openRecordset("Duebestand", dao::RecordsetType::Table);
    for (const Pigeon& p : pigeons) {
        rs.addNew();
        rs.setValue("Ring nummer", p.ring);
        rs.setValue("SlagRef", "Slag 1");
        rs.setValue(QString::fromUtf8("Køn"), p.koen);
        rs.setValue("Aktiv", p.aktiv);
        rs.setValue("VaccDato1", p.vacc1);
        // A vaccination without a date gets no inspector either, so the two fields are null
        // together.
        rs.setValue("VaccKontrollant1", p.vacc1.isNull() ? Variant::null() : Variant("Jensen"));
        rs.setValue("VaccDato2", p.vacc2);
        rs.setValue("VaccKontrollant2", p.vacc2.isNull() ? Variant::null() : Variant("Hansen"));
        rs.update();
    }
}

void setFilePassword(const QString& path, const QString& oldPassword, const QString& newPassword)
{
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(
        path, true, false, oldPassword.isEmpty() ? QString() : ";PWD=" + oldPassword);
    db.newPassword(oldPassword, newPassword);
    db.close();
}

StartupTest::StartupTest()
{
    savedUi_ = setSessionUi(&ui);
}

StartupTest::~StartupTest()
{
    // This body runs before the members are destroyed, so the session's database is closed while
    // folder still exists, and the shared UI pointer is put back before ui goes.
    closeSessionDatabase(s);
    setSessionUi(savedUi_);
    QDir::setCurrent(savedCwd_);
}

void StartupTest::writeConfig(const QString& land, const QString& secretariatUrl)
{
    QByteArray text = "[Generelt]\r\nLand=" + land.toLatin1() + "\r\n";
    // Without a URL the whole Qvn section is left out, not written with an empty value.
    if (!secretariatUrl.isEmpty())
        text += "[Qvn]\r\nSekretariatURL=" + secretariatUrl.toLatin1() + "\r\n";
    folder.write("CONFIG.INI", text);
}

std::optional<int> StartupTest::start()
{
    return ProgramEndTrap::endCodeOf([this] { Start_Application(s, ui); });
}

} // namespace pv::test
