#include "tests/core/club_fixture.h"

#include "platform/value/dates.h"

namespace pv::test {

namespace {

using dao::FieldType;

void table(dao::Database& db, const QString& name, const QList<std::pair<QString, std::pair<FieldType, int>>>& fields)
{
    dao::TableDef t = db.createTableDef(name);
    for (const auto& [field, type] : fields)
        t.appendField(t.createField(field, type.first, type.second));
    db.appendTableDef(t);
}

} // namespace

Variant dateValue(int year, int month, int day)
{
    return Variant::date(serialFromDate(QDate(year, month, day)));
}

void createClubDatabase(const QString& path, const ClubRow& row)
{
    dao::Database db = dao::Workspace::defaultWorkspace().createDatabase(path);
    table(db, "Generelt", {{"ID", {FieldType::Long, 0}}, {"Navn", {FieldType::Text, 50}},
                           {"Forening", {FieldType::Text, 3}}, {"Version", {FieldType::Long, 0}},
                           {"appPassword", {FieldType::Text, 50}}, {"DataImporteret", {FieldType::Text, 14}}});
    db.tableDef("Generelt").field("appPassword").setAllowZeroLength(true);
    table(db, "Duebestand", {{"Ring nummer", {FieldType::Text, 11}}, {QString::fromUtf8("Køn"), {FieldType::Text, 1}},
                             {"Aktiv", {FieldType::Text, 1}}, {"VaccDato1", {FieldType::Date, 0}},
                             {"VaccKontrollant1", {FieldType::Text, 30}}, {"VaccDato2", {FieldType::Date, 0}},
                             {"VaccKontrollant2", {FieldType::Text, 30}}});
    table(db, "Kapflyvninger", {{"RecordCounter", {FieldType::Long, 0}}, {"Uge", {FieldType::Integer, 0}},
                                {"Farvekode", {FieldType::Text, 10}}});
    table(db, "Deltagere", {{"Ring nummer", {FieldType::Text, 11}}});
    table(db, "UrOplysninger", {{"Ur nr", {FieldType::Text, 10}}});
    table(db, "MesterskabsDeltagere", {{"Uge", {FieldType::Integer, 0}}});
    table(db, "Slag", {{"Kodenr", {FieldType::Long, 0}}, {"Navn", {FieldType::Text, 30}}});
    table(db, "Mesterskaber", {{"Recordcounter", {FieldType::Long, 0}}});
    if (row.generelt) {
        dao::Recordset rs = db.openRecordset("Generelt", dao::RecordsetType::Table);
        rs.addNew();
        rs.setValue("ID", 1);
        rs.setValue("Forening", row.forening);
        rs.setValue("Version", 117);
        rs.setValue("appPassword", row.appPassword);
        rs.setValue("DataImporteret", row.dataImporteret);
        rs.update();
    }
    db.close();
}

void addPigeons(dao::Database& db, const QList<Pigeon>& pigeons)
{
    dao::Recordset rs = db.openRecordset("Duebestand", dao::RecordsetType::Table);
    for (const Pigeon& p : pigeons) {
        rs.addNew();
        rs.setValue("Ring nummer", p.ring);
        rs.setValue(QString::fromUtf8("Køn"), p.koen);
        rs.setValue("Aktiv", p.aktiv);
        rs.setValue("VaccDato1", p.vacc1);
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
    closeSessionDatabase(s);
    setSessionUi(savedUi_);
    QDir::setCurrent(savedCwd_);
}

void StartupTest::writeConfig(const QString& land, const QString& secretariatUrl)
{
    QByteArray text = "[Generelt]\r\nLand=" + land.toLatin1() + "\r\n";
    if (!secretariatUrl.isEmpty())
        text += "[Qvn]\r\nSekretariatURL=" + secretariatUrl.toLatin1() + "\r\n";
    folder.write("CONFIG.INI", text);
}

std::optional<int> StartupTest::start()
{
    return ProgramEndTrap::endCodeOf([this] { Start_Application(s, ui); });
}

} // namespace pv::test
