#include "print_fixture.h"

#include "platform/dao/tabledef.h"
#include "tests/support/club_fixture.h"

#include <QDir>
#include <QFile>

namespace pv::test {

using dao::FieldType;

PrintFixture::PrintFixture(int lofts)
{
    for (const QString& name : QDir(QStringLiteral(PEL_SOURCE_DIR "/reports")).entryList({"*.rpt"}))
        QFile::copy(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name, folder.filePath(name));
    db = dao::Workspace::defaultWorkspace().createDatabase(folder.filePath("data.mdb"));

    dao::TableDef slag = db.createTableDef("Slag");
    const struct {
        const char* name;
        FieldType type;
        int size;
    } fields[] = {{"Kodenr", FieldType::Integer, 0}, {"Navn", FieldType::Text, 50}, {"Sektion", FieldType::Text, 2},
                  {"Adreese", FieldType::Text, 50}, {"Postnummer", FieldType::Text, 10}, {"By", FieldType::Text, 50},
                  {"Telefon", FieldType::Text, 20}, {"Fax", FieldType::Text, 20}, {"Email", FieldType::Text, 50},
                  {"Markering", FieldType::Text, 1}, {"Begynder", FieldType::Boolean, 0}, {"CHR", FieldType::Text, 10}};
    for (const auto& f : fields)
        slag.appendField(slag.createField(f.name, f.type, f.size));
    db.appendTableDef(slag);

    dao::TableDef generelt = db.createTableDef("Generelt");
    generelt.appendField(generelt.createField("ID", FieldType::Long));
    generelt.appendField(generelt.createField("Navn", FieldType::Text, 50));
    generelt.appendField(generelt.createField("Forening", FieldType::Text, 3));
    db.appendTableDef(generelt);
    db.execute(QString::fromUtf8("INSERT INTO Generelt (ID, Navn, Forening) VALUES (1, 'Brevdueforeningen Ørnen', '123')"));

    const ClubFixture club = memberListFixture(lofts);
    db.beginTrans();
    dao::Recordset rs = db.openRecordset("Slag", dao::RecordsetType::Dynaset);
    for (const auto& row : club.rows) {
        rs.addNew();
        for (const auto& f : fields)
            rs.setValue(f.name, row[club.columns.indexOf(f.name)]);
        rs.update();
    }
    db.commitTrans();
    db.createQueryDef("Q_Print_MedlListe", "SELECT * FROM Slag");
}

PrintFixture::~PrintFixture()
{
    db.close();
}

} // namespace pv::test
