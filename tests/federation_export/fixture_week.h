/*
 * Fills a club database with data whose results the tests can predict. The small helpers turn
 * dates, times and UTF-8 text into Variants, and insert() writes them as one row.
 * fillFixtureWeek() first replaces the settings tables, then adds lofts, stations, distances and
 * clocks, and after that the races. The order matters at the end: addRace() returns the new race's
 * key, and the entries and loft games need that key to refer to their race.
 */
#pragma once

// One race week of a small club (week 25 of 2024, club 042 of section 05) that every export
// reads: federation races of codes 88, 91 (a national flight), 92 and 94, section races 95 and
// 96, a private race 97, clocks started in June and October, member-program lofts, Forfald rows,
// loft games, fees in øre and Danish letters in names and club marks.

#include "platform/dao/database.h"
#include "platform/value/dates.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include "platform/value/conversions.h"

#include <tuple>

namespace pv::test {

using Row = QList<QPair<const char*, Variant>>;

// Names, question marks and values grow in the same loop, so the nth mark receives the nth value.
// {{"Uge", 25}, {"Slag", 7}} for Forfald becomes INSERT INTO [Forfald] ([Uge], [Slag]) VALUES (?,
// ?). The brackets are needed for columns such as "Ring nummer" and "Fejlgang/sek". The row must
// not be empty.
inline void insert(dao::Database& db, const char* table, const Row& row)
{
    QStringList names, marks;
    dao::Parameters p;
    for (const auto& [name, value] : row) {
        names << QStringLiteral("[%1]").arg(QString::fromUtf8(name));
        marks << QStringLiteral("?");
        p.add(value);
    }
    // With dbFailOnError a rejected row raises an error instead of being left out silently.
    db.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                   .arg(QString::fromUtf8(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               dao::dbFailOnError, p);
}

inline Variant day(int y, int m, int d) { return Variant::date(DateSerial(y, m, d)); }
// A time is a fraction of a day with no date part: 6:00:00 gives 21600 / 86400 = 0.25.
inline Variant time(int h, int m, int s) { return Variant::date((h * 3600 + m * 60 + s) / 86400.0); }
inline Variant at(int y, int mo, int d, int h, int mi, int s = 0)
{
    // The whole part is the day and the fraction the time, so both fit in one value.
    return Variant::date(DateSerial(y, mo, d) + (h * 3600 + mi * 60 + s) / 86400.0);
}
inline Variant u(const char* text) { return Variant(QString::fromUtf8(text)); }

// Race keys of the fixture by colour code.
struct FixtureRaces {
    int r88, r91, r92, r94, r95, r96, r97, other;
};

// The highest key is the newest race only while keys ascend, so this must be called straight after
// the insert, before another race is added.
inline int lastRace(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select Max(RecordCounter) From Kapflyvninger"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    return int(CDbl(rs.value(0)));
}

// A null lmu is stored as Null, not as empty text. maxSport is Null unless given, which is
// different from the 0 used for code 94. The release is 8 June 2024 at 7:00 whatever week is
// passed.
inline int addRace(dao::Database& db, int week, const char* farvekode, const char* regi, const char* lmu,
                   const char* station, const Variant& maxSport = Variant::null())
{
    insert(db, "Kapflyvninger",
           {{"Uge", week}, {"Farvekode", u(farvekode)}, {"Regi", u(regi)}, {"LMU", lmu ? u(lmu) : Variant::null()},
            {"Station", u(station)}, {"SlipDato", day(2024, 6, 8)}, {"Sliptid", time(7, 0, 0)},
            {"Gebyr", 150}, {"GebyrSlag", Variant(500.0)}, {"Tillæg_Due", 25}, {"Tillæg_Fast", 100},
            {"MaxAntSport", maxSport}, {"Beregn", false}});
    return lastRace(db);
}

// Uge is fixed at 25, so this fits only races of that week. The columns in more are appended to
// the four basic ones and must not repeat them, or the INSERT would name a column twice.
inline void addEntry(dao::Database& db, int race, const char* ring, const char* loft, const Row& more = {})
{
    Row row{{"Ring nummer", u(ring)}, {"KapflyvningREF", race}, {"Uge", 25}, {"SlagRef", u(loft)}};
    row += more;
    insert(db, "Deltagere", row);
}

inline FixtureRaces fillFixtureWeek(dao::Database& db)
{
    db.execute(QStringLiteral("DELETE FROM Generelt"), dao::dbFailOnError);
    // Forening is stored as "42" without the leading zero, while export names and mail subjects
    // carry 042.
    insert(db, "Generelt", {{"ID", 1}, {"Navn", u("Brevdueforeningen Ørnen")}, {"Forening", u("42")},
                            {"Sektion", u("5")}, {"Version", 117}});
    db.execute(QStringLiteral("DELETE FROM Markering"), dao::dbFailOnError);
    insert(db, "Markering", {{"Id", 1}, {"Hastighed_9192", 700}, {"Hastighed_Andre", 800}, {"Sport_Qvn", 2},
                             {"Sport_Qvn_L", 2}, {"Sport_Qvn_M", 1}, {"Sport_Sektion", 1}, {"Sport_Privat", 1}});
    db.execute(QStringLiteral("DELETE FROM Indskud"), dao::dbFailOnError);
    insert(db, "Indskud", {{"Regi", u("Qvn")}});
    insert(db, "Indskud", {{"Regi", u("Sektion")}});
    // There is no WHERE, so both rows just inserted get the same fees. The Sektion row gets its
    // own Slagspil of 12 afterwards; in the reverse order this statement would set it back to 25.
    db.execute(QStringLiteral("UPDATE Indskud SET A_Klasse1 = 10, A_Klasse2 = 5, A_Klasse3 = 4, A_Klasse4 = 3, A_Klasse5 = 2, "
                              "A_Klasse6 = 1, B_Klasse1 = 8, B_Klasse2 = 6, B_Klasse3 = 4, B_Klasse4 = 0, B_Klasse5 = 0, "
                              "B_Klasse6 = 0, KL_P = 20, KL_E = 15, KL_Z = 4, KL_R = 3, Slagspil = 25"),
               dao::dbFailOnError);
    db.execute(QStringLiteral("UPDATE Indskud SET Slagspil = 12 WHERE Regi = 'Sektion'"), dao::dbFailOnError);

    // The three lofts differ in which optional columns they fill: one has no Sektion and no
    // Markering, and only one is a beginner. Kodenr is the number that the other tables refer to
    // as SlagRef or Slag.
    insert(db, "Slag", {{"Kodenr", 7}, {"Navn", u("Søren Østergård")}, {"Sektion", u("03")}, {"Markering", u("J")},
                        {"Begynder", false}, {"Kode1", u("A")}, {"Område", u("Fyn")}});
    insert(db, "Slag", {{"Kodenr", 12}, {"Navn", u("Åse Ærtebjerg")}, {"Begynder", true}, {"Område", u("Sjæl")}});
    insert(db, "Slag", {{"Kodenr", 3}, {"Navn", u("Bjørn Kjær")}, {"Sektion", u("05")}, {"Markering", u("P")},
                        {"Kode2", u("B")}, {"Kode3", u("C")}});
    for (const auto& [nr, name] : QList<QPair<const char*, const char*>>{{"101", "Købehavn"}, {"102", "Ålborg"}, {"103", "Hamborg"}})
        insert(db, "Stationer", {{"Stationsnr", u(nr)}, {"Navn", u(name)}});
    // Adding the loft number makes each distance unique, so a mix-up of lofts shows: station 101
    // is 157.5 for loft 7, 162.5 for loft 12 and 153.5 for loft 3.
    for (int loft : {7, 12, 3}) {
        insert(db, "Afstandsliste", {{"SlagRef", loft}, {"Stationsnr", u("101")}, {"Afstand", 150.5 + loft}});
        insert(db, "Afstandsliste", {{"SlagRef", loft}, {"Stationsnr", u("102")}, {"Afstand", 412.123 + loft}});
    }
    // Loft 3 has no distance to Hamborg.
    insert(db, "Afstandsliste", {{"SlagRef", 7}, {"Stationsnr", u("103")}, {"Afstand", 1234.5678}});
    insert(db, "Afstandsliste", {{"SlagRef", 12}, {"Stationsnr", u("103")}, {"Afstand", 987.001}});

    // This clock shows 19:00:03 at the 19:00:00 control, three seconds ahead, and its rate is
    // positive.
    insert(db, "Uroplysninger", {{"Slag", u("Søren Østergård")}, {"Ur nr", u("01")}, {"UgeRef", 25},
                                 {"Start dato", day(2024, 6, 5)}, {"Start tid", time(6, 30, 0)},
                                 {"Kontrol dato", day(2024, 6, 9)}, {"Kontrol tid", time(19, 0, 0)},
                                 {"Udvisen", time(19, 0, 3)}, {"Fejlgang_OK", true}, {"Fejlgang/sek", 1.0 / 7200}});
    // This one shows 18:29:50 at 18:30:15, 25 seconds behind, with a negative rate. Its dates lie
    // in October although UgeRef is 25, so rows are tied to the week by UgeRef and not by date.
    insert(db, "Uroplysninger", {{"Slag", u("Åse Ærtebjerg")}, {"Ur nr", u("2")}, {"UgeRef", 25},
                                 {"Start dato", day(2024, 10, 5)}, {"Start tid", time(6, 0, 0)},
                                 {"Kontrol dato", day(2024, 10, 12)}, {"Kontrol tid", time(18, 30, 15)},
                                 {"Udvisen", time(18, 29, 50)}, {"Fejlgang_OK", true}, {"Fejlgang/sek", -0.00001}});
    // No Udvisen: no clock record.
    insert(db, "Uroplysninger", {{"Slag", u("Bjørn Kjær")}, {"Ur nr", u("11")}, {"UgeRef", 25},
                                 {"Start dato", day(2024, 6, 7)}, {"Start tid", time(6, 0, 0)},
                                 {"Kontrol dato", day(2024, 6, 9)}, {"Kontrol tid", time(20, 0, 0)},
                                 {"Fejlgang_OK", true}, {"Fejlgang/sek", 0.0}});

    // Loft 7 is left out here, so both kinds of loft occur.
    insert(db, "BrugereMedlProg", {{"Slag", 12}});
    insert(db, "BrugereMedlProg", {{"Slag", 3}});
    insert(db, "Forfald", {{"Uge", 25}, {"Slag", 7}});
    // This row belongs to the following week and must not turn up in an export of week 25.
    insert(db, "Forfald", {{"Uge", 26}, {"Slag", 3}});

    FixtureRaces r{};
    // Code 91 is added before 88, so key order and code order differ, and a result sorted by the
    // wrong one can be told apart.
    r.r91 = addRace(db, 25, "91 - Landsflyvning", "Qvn", "O", "103");
    r.r88 = addRace(db, 25, "88 - Lang", "Qvn", "L", "102");
    r.r92 = addRace(db, 25, "92", "Qvn", "M", "102");
    r.r94 = addRace(db, 25, "94", "Qvn", "M", "101", Variant(0));
    r.r95 = addRace(db, 25, "95", "Sektion", "L", "101");
    r.r96 = addRace(db, 25, "96", "Sektion", nullptr, "102");
    r.r97 = addRace(db, 25, "97 - Klub", "Privat", nullptr, "101");
    // It has the same code, Regi and station as r91 but lies in week 26, so a query that lacks its
    // week condition would pick it up.
    r.other = addRace(db, 26, "91", "Qvn", "O", "103");

    // These columns are joined to loft 7's arrivals below. "01" matches that loft's clock row
    // above, and rows that add them must not name the same columns themselves.
    const Row arrived7{{"Ur nr", u("01")}, {"Døgn", 1}, {"Anlægstype", 2}};
    // The national flight: loft 7 arrives, loft 12 does not; no sport marks at all.
    addEntry(db, r.r91, "042-23-0101", "Søren Østergård",
             Row{{"Køn", u("A")}, {"Hjemkomst", time(19, 10, 5)}, {"Sektion A", 2}, {"Pulje", u("X")},
                 {"Forening", u("Ærø")}, {"RgnIndlæst", at(2024, 6, 20, 18, 5)}, {"ResIndlæst", at(2024, 6, 23, 9, 41)},
                 {"RgnKilde", u("W")}, {"ResKilde", u("K")}, {"ResManÆndret", true}, {"Indleveret", at(2024, 6, 21, 19, 2, 33)},
                 {"DueMarkering", u("M")}}
                 + arrived7);
    // Without Hjemkomst and Døgn the pigeon counts as entered but not home.
    addEntry(db, r.r91, "042-23-0777", "Åse Ærtebjerg", {{"Køn", u("U")}, {"Ur nr", u("2")}});
    // Code 88 (long): loft 7 at the minimum 700 and below it.
    addEntry(db, r.r88, "042-22-0033", "Søren Østergård",
             Row{{"Hjemkomst", time(16, 45, 0)}, {"Sportsdue", u("s")}, {"Elite", u("X")}, {"Z_spil", u("X")}}
                 + arrived7);
    addEntry(db, r.r88, "042-22-0034", "Søren Østergård",
             Row{{"Hjemkomst", time(23, 59, 59)}, {"Sportsdue", u("X")}} + arrived7);
    // Code 92 (middle): loft 3 without a clock row for the arrival.
    addEntry(db, r.r92, "042-24-1000", "Bjørn Kjær",
             {{"Ur nr", u("11")}, {"Døgn", 2}, {"Hjemkomst", time(6, 15, 0)}, {"Sportsdue", u("X")},
              {"Sektion B", 1}, {"Gruppe B", 3}, {"R_spil", u("X")}});
    // Code 94 with MaxAntSport 0: never reported.
    addEntry(db, r.r94, "042-24-2000", "Bjørn Kjær", {{"Gruppe A", 1}});
    // Section races.
    addEntry(db, r.r95, "042-23-0102", "Søren Østergård",
             Row{{"Hjemkomst", time(10, 1, 2)}, {"Sportsdue", u("X")}, {"Forening", u("Bælt")}} + arrived7);
    // The sport marks vary on purpose between "X", "S" and "s".
    addEntry(db, r.r96, "042-23-0888", "Åse Ærtebjerg",
             {{"Ur nr", u("2")}, {"Døgn", 1}, {"Hjemkomst", time(12, 0, 0)}, {"Sportsdue", u("S")}});
    // Private race; an entry whose loft is unknown drops out of every record.
    addEntry(db, r.r97, "042-21-0005", "Bjørn Kjær", {{"Sportsdue", u("X")}, {"Sektion A", 6}, {"Gruppe A", 6}});
    addEntry(db, r.r97, "042-21-0006", "Ukendt Slag", {{"Sportsdue", u("X")}});

    for (const auto& [race, loft, s, a] : QList<std::tuple<int, int, bool, bool>>{
             {r.r88, 7, true, false}, {r.r91, 12, false, true}, {r.r95, 7, true, true}, {r.r97, 3, false, false}}) {
        // Slagspil_X is set only when neither S nor A is: of the four rows, that is the one for
        // loft 3 in the private race. Loft 7 in race 95 has both.
        insert(db, "Slagspil", {{"KapRef", race}, {"SlagRef", loft}, {"Slagspil_S", s}, {"Slagspil_A", a},
                                {"Slagspil_U", false}, {"Slagspil_X", !s && !a}});
    }
    // The larger distance goes in first, so a lookup cannot rely on the rows being stored in
    // ascending order.
    insert(db, "KM_faktorer", {{"KM", 100}, {"Faktor", 1.25}});
    insert(db, "KM_faktorer", {{"KM", 50}, {"Faktor", 0.9999}});
    return r;
}

} // namespace pv::test
