/*
 * Extends the race club with what the championship tests need: new championships, pigeons in the
 * inventory, the distance class of a race, and a way to make inserts fail. The keys returned by
 * addChampionship() are what races() and the functions under test take.
 */
#pragma once

#include "tests/races/race_fixture.h"

#include <sqlite3.h>

namespace pv::test {

// A club with championships, their races, lofts and pigeons.
class ChampionshipClub : public RaceClub {
public:
    int addChampionship(const QString& kode, const QString& type = QStringLiteral("Point"))
    {
        // After update() the recordset is not on the new row, so it is moved there through
        // lastModified() before the automatically given key is read.
        dao::Recordset rs = db.openRecordset(QStringLiteral("Mesterskaber"), dao::RecordsetType::Dynaset);
        rs.addNew();
        rs.setValue(QStringLiteral("Kode"), Variant(kode));
        rs.setValue(QStringLiteral("Type"), Variant(type));
        rs.update();
        rs.setBookmark(rs.lastModified());
        return static_cast<int>(rs.value(QStringLiteral("Recordcounter")).numberValue());
    }
    void addPigeon(const QString& ring, const QString& slag = QStringLiteral("Hansen"))
    {
        exec(QStringLiteral("INSERT INTO Duebestand ([Ring nummer], SlagREF) VALUES (?, ?)"), {Variant(ring), Variant(slag)});
    }
    void setRaceKind(int race, const QString& lmu)
    {
        exec(QStringLiteral("UPDATE Kapflyvninger SET LMU = ? WHERE RecordCounter = ?"), {Variant(lmu), Variant(race)});
    }
    // Makes every insert into `table` fail until the trigger is dropped.
    void refuseInserts(const char* table)
    {
        // The trigger has a fixed name, so it can be set up for only one table in each database. A
        // failed ASSERT leaves this method but not the calling test.
        const QByteArray sql = QByteArray("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                               " BEGIN SELECT RAISE(ABORT, 'nej'); END";
        ASSERT_EQ(sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The championship's races as "week/colour code", in that order.
    QStringList races(int key)
    {
        QStringList out;
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT Uge, Farvekode FROM Mesterskabsdeltagere WHERE MesterskabsREF = ? ORDER BY Uge, Farvekode"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(key)});
        // Week 17 with colour code 95 becomes "17/95".
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1/%2").arg(rs.value(0).numberValue()).arg(rs.value(1).rawText());
        return out;
    }
};

} // namespace pv::test
