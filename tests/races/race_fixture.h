/*
 * Gives race tests a club database that they can fill with races, stations, lofts and entries in
 * one line each. The helpers write straight to the tables, so a test can also set up states that
 * the program's own checks would refuse.
 */
#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "tests/support/club_database.h"

#include <QString>

namespace pv::test {

// A club database with races, lofts and stations added through small helpers.
class RaceClub : public ClubDatabase {
public:
    // Adds a race and returns its key.
    int addRace(int uge, const QString& farvekode, const Variant& station = Variant::null(),
                const QString& regi = QStringLiteral("Privat"))
    {
        // A recordset is used instead of an INSERT because the caller needs the key that the
        // database assigns.
        dao::Recordset rs = db.openRecordset(QStringLiteral("Kapflyvninger"), dao::RecordsetType::Dynaset);
        rs.addNew();
        rs.setValue(QStringLiteral("Uge"), Variant(uge));
        rs.setValue(QStringLiteral("Farvekode"), Variant(farvekode));
        rs.setValue(QStringLiteral("Regi"), Variant(regi));
        rs.setValue(QStringLiteral("Station"), station);
        // Overrides the table default, which marks a new race for calculation.
        rs.setValue(QStringLiteral("Beregn"), Variant(false));
        rs.update();
        // After update() the new row isn't the current one, so it must be selected before its key
        // is read.
        rs.setBookmark(rs.lastModified());
        return static_cast<int>(rs.value(QStringLiteral("RecordCounter")).numberValue());
    }
    void addStation(const QString& nr, const QString& navn)
    {
        exec(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)"), {Variant(nr), Variant(navn)});
    }
    void addLoft(int kodenr, const QString& navn, const Variant& chr = Variant("12345"), bool temp = false)
    {
        exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, CHR, Temp) VALUES (?, ?, ?, ?)"),
             {Variant(kodenr), Variant(navn), chr, Variant(temp)});
    }
    // Week and race day are not set here.
    void addEntry(int race, const QString& ring, const QString& koen, const QString& slag = QStringLiteral("Hansen"))
    {
        exec(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, SlagRef, [Køn]) VALUES (?, ?, ?, ?)"),
             {Variant(ring), Variant(race), Variant(slag), Variant(koen)});
    }
};

} // namespace pv::test
