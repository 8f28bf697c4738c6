#include "print_fixture.h"

#include "tests/support/club_database.h"
#include "tests/support/club_fixture.h"
#include "platform/dao/transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pv::test {

PrintFixture::PrintFixture(int lofts)
{
    for (const QString& name : QDir(QStringLiteral(PEL_SOURCE_DIR "/reports")).entryList({"*.rpt"}))
        QFile::copy(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name, folder.filePath(name));
    QFile::copy(emptyClubDatabaseFile(), folder.filePath("data.mdb"));
    db = dao::Workspace::defaultWorkspace().openDatabase(folder.filePath("data.mdb"));
    db.execute("UPDATE Generelt SET Navn = ?, Forening = ? WHERE ID = 1", dao::dbFailOnError,
               dao::Parameters{Variant(QString::fromUtf8("Brevdueforeningen Ørnen")), Variant("123")});

    const ClubFixture club = memberListFixture(lofts);
    pv::dao::Transaction tx(db);
    dao::Recordset rs = db.openRecordset("Slag", dao::RecordsetType::Dynaset);
    for (const auto& row : club.rows) {
        rs.addNew();
        for (int c = 0; c < club.columns.size(); ++c)
            if (rs.fieldIndex(club.columns[c]) >= 0)
                rs.setValue(club.columns[c], row[c]);
        rs.update();
    }
    tx.commit();
}

PrintFixture::~PrintFixture()
{
    db.close();
}

} // namespace pv::test
