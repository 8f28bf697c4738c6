/*
 * Fills a new club database with made-up lofts, stations, distances, pigeons, races, entries and
 * statistics for the print benchmarks. The values are fixed or computed from the loop counters, so
 * the same sizes give the same rows on each run. Later rows refer to lofts, stations and races by
 * recomputing their names or numbers, not by looking them up, so a formula changed in one loop
 * must be changed in the others too. The inserts share one transaction, committed just before the
 * open database is returned.
 */
#include "big_club.h"

#include "bench/bench_main.h"

#include "platform/dao/transaction.h"
#include "platform/value/dates.h"
#include "schema/club_files.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace pv::bench {

dao::Database buildBigClub(const QString& folder, const BigClub& fullSize)
{
    // A smoke run makes a small club of the same shape.
    BigClub size = fullSize;
    // The default 200 lofts and 2,000 entries become 5 and 20. The lower bounds keep the loft
    // count, a divisor below, above zero. Pigeons and statistics may drop to 0, while races,
    // stations and placedPercent keep their full values.
    if (smoke()) {
        size.lofts = std::max(2, size.lofts / 40);
        size.entries = std::max(10, size.entries / 100);
        size.pigeons /= 100;
        size.statistics /= 100;
    }
    // QFile::copy does not replace an existing file, so a template already in the folder stays as
    // it is.
    for (const QString& name : QDir(QStringLiteral(PEL_SOURCE_DIR "/reports")).entryList({"*.rpt"}))
        QFile::copy(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name, folder + QLatin1Char('/') + name);
    const QString path = folder + QStringLiteral("/data.mdb");
    schema::createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    dao::Transaction tx(db);
    db.execute("INSERT INTO Markering (Id) VALUES (1)", dao::dbFailOnError);
    for (const char* regi : {"QVN", "Sektion"})
        db.execute("INSERT INTO Indskud (Regi, A_Klasse1, A_Klasse2, KL_P, KL_E, Slagspil) VALUES (?, 5, 10, 7, 8, 50)",
                   dao::dbFailOnError, {Variant(regi)});
    for (int k = 1; k <= size.lofts; ++k)
        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                   {Variant(k), Variant(QString::fromUtf8("Søren Østergård %1").arg(k))});
    for (int s = 1; s <= size.stations; ++s) {
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                   {Variant(QString::number(s)), Variant(QStringLiteral("Station %1").arg(s))});
        for (int k = 1; k <= size.lofts; ++k)
            db.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)", dao::dbFailOnError,
                       {Variant(k), Variant(QString::number(s)), Variant(200.0 + s * 100 + k * 0.25)});
    }
    for (int i = 0; i < size.pigeons; ++i) {
        const int loft = i % size.lofts + 1;
        const bool vaccinated = i % 2 == 0;
        // The running number restarts after 9999 and the prefix moves on: i = 9998 gives
        // 100-24-9999, i = 9999 gives 101-24-0001.
        db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr, VaccDato1, "
                                     "VaccKontrollant1) VALUES (?, ?, ?, 'J', ?, ?, ?)"),
                   dao::dbFailOnError,
                   {Variant(QStringLiteral("%1-24-%2").arg(100 + i / 9999).arg(i % 9999 + 1, 4, 10, QLatin1Char('0'))),
                    Variant(QString::fromUtf8("Søren Østergård %1").arg(loft)), Variant(i % 5 == 0 ? "X" : "A"),
                    Variant(i % 9999 + 1),
                    vaccinated ? Variant::date(DateSerial(2026, 3, 1 + i % 3)) : Variant::null(),
                    vaccinated ? Variant(i % 7 == 0 ? "Ole" : "Ib") : Variant::null()});
    }
    static const char* const codes[] = {"88", "91", "95", "97"};
    static const char* const regier[] = {"QVN", "QVN", "Sektion", "Privat"};
    for (int r = 0; r < size.races; ++r) {
        // Four races share a week and a date. Race r = 29 falls in week 25 on day 2 + 49 = 51 of
        // May, so DateSerial has to carry the days over, to 20 June.
        db.execute(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, "
                                     "Sliptid, Beregn, Gebyr, Tillæg_Due, Tillæg_Fast) VALUES (?, ?, ?, 'L', ?, ?, "
                                     "?, False, 250, 150, 500)"),
                   dao::dbFailOnError,
                   {Variant(18 + r / 4), Variant(codes[r % 4]), Variant(regier[r % 4]),
                    Variant(QString::number(r % 3 + 1)), Variant::date(DateSerial(2026, 5, 2 + 7 * (r / 4))),
                    Variant::date(TimeSerial(7, 0, 0))});
        // Relies on the new table's counter starting at 1 and rising by one per insert; a race
        // inserted before this loop would shift the entries to other races.
        const int key = r + 1;
        int placing = 0;
        for (int e = 0; e < size.entries; ++e) {
            const int loft = e % size.lofts + 1;
            // Works on blocks of 100 entries. With 200 lofts and 20 percent, only lofts 1 to 20
            // and 101 to 120 have placed entries, ten each, 400 in a race. A smoke run's 20
            // entries are all placed at that setting.
            const bool placed = e % 100 < size.placedPercent;
            const int place = placed ? ++placing : 0;
            // Speed and points fall as the place rises: place 1 gets 1499.9 and 99.99. Slagnr
            // counts within the loft: with 200 lofts, e = 200 is loft 1 again with number 2. These
            // rings have 25 in the middle where the inventory has 24, so no entry matches a
            // Duebestand row.
            db.execute(QString::fromUtf8(
                           "INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Døgn, Hjemkomst, "
                           "[Korrigeret hjemkomst], [Meter / min], Placering, SlagPlac, Slagnr, Slagialt, Point, "
                           "Præmie, ForeningIalt, [Sektion A], Pulje) VALUES (?, ?, ?, ?, 'H', 1, ?, ?, ?, ?, ?, ?, 10, ?, ?, "
                           "?, ?, ?)"),
                       dao::dbFailOnError,
                       {Variant(QStringLiteral("%1-25-%2").arg(100 + e / 9999).arg(e % 9999 + 1, 4, 10, QLatin1Char('0'))),
                        Variant(key), Variant(18 + r / 4), Variant(QString::fromUtf8("Søren Østergård %1").arg(loft)),
                        Variant::date(TimeSerial(11, e / 60 % 60, e % 60)), Variant::date(TimeSerial(11, e / 60 % 60, e % 60)),
                        Variant(placed ? 1500.0 - place * 0.1 : 0.0), Variant(place),
                        Variant(placed && e < size.lofts ? loft : 0), Variant(placed ? e / size.lofts + 1 : 0),
                        Variant(placed ? 100.0 - place * 0.01 : 0.0), Variant(place > 0 && place <= 50 ? 20.0 : 0.0),
                        Variant(size.entries), Variant(e % 3), e % 2 ? Variant("X") : Variant::null()});
        }
    }
    for (int i = 0; i < size.statistics; ++i) {
        // The same arithmetic as in the race loop, so week, code and station agree with a race
        // made there. The qMax guards keep the modulo from dividing by zero; with no pigeons, each
        // line gets ring 100-24-0001.
        const int race = i % qMax(1, size.races);
        db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, "
                                     "Station, År, [Nr sektion], [Antal sektion], Sektionspoint) VALUES (?, ?, ?, ?, ?, "
                                     "?, ?, 2026, ?, 5000, ?)"),
                   dao::dbFailOnError,
                   {Variant(i % 3 == 0 ? "9" : (i % 3 == 1 ? "1" : "2")),
                    Variant(QString::number(18 + race / 4)), Variant(codes[race % 4]), Variant(1000.0 + i % 500),
                    Variant(QStringLiteral("%1-24-%2")
                                .arg(100 + i % qMax(1, size.pigeons) / 9999)
                                .arg(i % qMax(1, size.pigeons) % 9999 + 1, 4, 10, QLatin1Char('0'))),
                    Variant(i % size.lofts + 1), Variant(QString::number(race % 3 + 1)), Variant(i % 5000 + 1),
                    Variant(double(i % 100))});
    }
    tx.commit();
    return db;
}

} // namespace pv::bench
