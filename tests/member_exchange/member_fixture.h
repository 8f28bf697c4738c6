/*
 * Fills a test club by running SQL against its database, so a case can set up its lofts, pigeons,
 * stations and races in short calls. Rows are tied together by values the caller passes on:
 * pigeons and entries name their loft by its name, and an entry takes the key that addRace
 * returned, so the race has to come first. Columns the helpers leave out are reached through the
 * public database member.
 */
#pragma once

#include "platform/dao/database.h"
#include "tests/support/club_database.h"
#include "tests/support/row_text.h"
#include "tests/support/scripted_interaction.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pv::test {

// A club database with helpers to add the lofts, pigeons, stations and races of a case.
class MemberClub {
public:
    MemberClub() { setClub(QStringLiteral("123")); }

    void setClub(const Variant& forening) { club.exec(QStringLiteral("UPDATE Generelt SET Forening = ?"), {forening}); }
    void addLoft(int kodenr, const QString& navn, const Variant& chr = Variant::null())
    {
        club.exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, CHR) VALUES (?, ?, ?)"),
                  {Variant::integer(std::int16_t(kodenr)), Variant(navn), chr});
    }
    void addPigeon(const QString& ring, const QString& loft, const Variant& aktiv = Variant("X"),
                   const Variant& koen = Variant("U"))
    {
        // Lnr comes from the last four characters of the ring: "012-24-0815" gives "0815" and so
        // 815.
        club.exec(QStringLiteral("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn, Lnr) VALUES (?, ?, ?, ?, ?)"),
                  {Variant(ring), Variant(loft), aktiv, koen, Variant::longValue(ring.right(4).toInt())});
    }
    void addStation(const QString& nr, const QString& navn)
    {
        club.exec(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)"), {Variant(nr), Variant(navn)});
    }
    // A race; returns its key. An empty station is none. `fields` are further "name=value" pairs
    // set after the insert.
    int addRace(int uge, const QString& farvekode, const QString& station = QStringLiteral("101"),
                const QList<QPair<QString, Variant>>& fields = {})
    {
        club.exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Station, Regi) VALUES (?, ?, ?, 'Qvn')"),
                  {Variant::integer(std::int16_t(uge)), Variant(farvekode), station.isEmpty() ? Variant::null() : Variant(station)});
        // The key is read back as the highest RecordCounter, which is right only while a new race
        // gets the highest one in the table.
        dao::Recordset rs = club.db.openRecordset(QStringLiteral("SELECT Max(RecordCounter) FROM Kapflyvninger"),
                                                  dao::RecordsetType::Snapshot);
        const int key = int(rs.value(0).numberValue());
        // Running after the insert, a pair can also replace a column set there, such as Regi.
        for (const auto& f : fields)
            club.exec(QStringLiteral("UPDATE Kapflyvninger SET [%1] = ? WHERE RecordCounter = ?").arg(f.first),
                      {f.second, Variant::longValue(key)});
        return key;
    }
    void addEntry(const QString& ring, int race, const QString& loft, const Variant& sportsdue = Variant::null())
    {
        // Key and week are copied from the race row, so the two tables agree. A key without a race
        // selects nothing and adds no entry.
        club.exec(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Sportsdue) "
                                 "SELECT ?, RecordCounter, Uge, ?, ? FROM Kapflyvninger WHERE RecordCounter = ?"),
                  {Variant(ring), Variant(loft), sportsdue, Variant::longValue(race)});
    }

    // Every row of a query, each as its fields joined by "|".
    QStringList rows(const QString& sql) { return test::joinedRows(club.db, sql); }
    // The tables an import may change, whole, for before-and-after comparisons.
    QStringList snapshot()
    {
        // The "--" after each table keeps its rows apart from the next table's, and the sorting
        // makes two snapshots comparable.
        QStringList all;
        for (const char* sql : {"SELECT * FROM Deltagere ORDER BY KapflyvningREF, [Ring nummer]",
                                "SELECT KapRef, SlagRef, Slagspil_S, Slagspil_A FROM Slagspil ORDER BY KapRef, SlagRef",
                                "SELECT * FROM BrugereMedlProg ORDER BY Slag"})
            all << rows(QString::fromUtf8(sql)) << QStringLiteral("--");
        return all;
    }

    ClubDatabase club;
};

} // namespace pv::test
