/*
 * Builds the folder and club database that the print tests run on and fills them in layers. The
 * constructor copies the templates and an empty database, opens the copy and adds the numbered
 * lofts; addRaceWeek lays stations, distances, races, entries and stakes over them, and addClocks
 * gives three of the lofts a clock. All of it goes through the one open `db`. Entries name their
 * race by the key the database hands out, so addRaceWeek counts on a database without earlier
 * races, and lofts 3, 7 and 12 have to exist before either method runs.
 */
#include "print_fixture.h"

#include "tests/support/club_database.h"
#include "tests/support/club_fixture.h"
#include "platform/dao/transaction.h"
#include "platform/value/dates.h"
#include "printing/print_kinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pv::test {

PrintFixture::PrintFixture(int lofts)
{
    printing::installPrintKinds(installed);
    for (const QString& name : QDir(QStringLiteral(PEL_SOURCE_DIR "/reports")).entryList({"*.rpt"}))
        QFile::copy(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name, folder.filePath(name));
    // The tests write to their own copy, so the empty database it comes from stays as it was.
    QFile::copy(emptyClubDatabaseFile(), folder.filePath("data.mdb"));
    db = dao::Workspace::defaultWorkspace().openDatabase(folder.filePath("data.mdb"));
    db.execute("UPDATE Generelt SET Navn = ?, Forening = ? WHERE ID = 1", dao::dbFailOnError,
               dao::Parameters{Variant(QString::fromUtf8("Brevdueforeningen Ørnen")), Variant("123")});

    pv::dao::Transaction tx(db);
    addLofts(db, memberListFixture(lofts));
    tx.commit();
}

QString PrintFixture::quotedLoft()
{
    // Holds double quotes, an apostrophe and a letter outside ASCII, so a name pasted into SQL
    // text instead of passed as a parameter shows up as a failing print.
    return QString::fromUtf8("Bent \"Bjørn\" O'Hara");
}

QString PrintFixture::loftName(int kodenr)
{
    dao::Recordset rs = db.openRecordset("SELECT Navn FROM Slag WHERE Kodenr = ?", dao::RecordsetType::Snapshot, 0,
                                         dao::Parameters{Variant(kodenr)});
    // No loft with that number leaves the recordset at its end, and the caller gets an empty name
    // instead of an error.
    return rs.eof() ? QString() : rs.value(0).rawText();
}

void PrintFixture::addRaceWeek()
{
    pv::dao::Transaction tx(db);
    db.execute("INSERT INTO Markering (Id) VALUES (1)", dao::dbFailOnError);
    // Loft 41 goes in before the station loop, which reads the lofts from the table; added later
    // it would have no distances.
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (41, ?)", dao::dbFailOnError,
               dao::Parameters{Variant(quotedLoft())});
    const struct {
        const char* nr;
        const char* name;
        bool hidden;
    } stations[] = {{"1", "Hamborg", false}, {"2", "Bremen", false}, {"3", "Skjult", true}};
    for (const auto& st : stations) {
        db.execute("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES (?, ?, ?)", dao::dbFailOnError,
                   dao::Parameters{Variant(st.nr), Variant(st.name), Variant(st.hidden)});
        dao::Recordset lofts = db.openRecordset("SELECT Kodenr FROM Slag", dao::RecordsetType::Snapshot);
        for (; !lofts.eof(); lofts.moveNext()) {
            const int nr = int(lofts.value(0).numberValue());
            // The distance is 300 + 1.5 per loft number + 100 per station number: loft 7 gets
            // 410.5 to station 1 and 510.5 to station 2, so the value tells which pair it belongs
            // to.
            db.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)",
                       dao::dbFailOnError,
                       dao::Parameters{Variant(nr), Variant(st.nr), Variant(300.0 + nr * 1.5 + QString(st.nr).toInt() * 100)});
        }
    }
    const struct {
        const char* code;
        const char* regi;
        const char* lmu;
        const char* station;
    } races[] = {{"88", "QVN", "L", "1"}, {"91", "QVN", "M", "2"}, {"95", "Sektion", "M", "1"}, {"97", "Privat", "M", "3"}};
    // The order of the array decides the keys 1 to 4 that the entries and the fee update below
    // rely on. 16 May 2026 lies in ISO week 20, in step with kWeek.
    for (const auto& r : races)
        db.execute(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, Sliptid, "
                                     "Beregn, Ærespræmier, Kommentarer) VALUES (?, ?, ?, ?, ?, ?, ?, False, ?, '')"),
                   dao::dbFailOnError,
                   dao::Parameters{Variant(kWeek), Variant(r.code), Variant(r.regi), Variant(r.lmu), Variant(r.station),
                                   Variant::date(DateSerial(2026, 5, 16)), Variant::date(TimeSerial(7, 0, 0)),
                                   Variant(QString::fromUtf8("Pokal til nr. 1"))});
    // An entry stores the loft's name in SlagRef, not its number, hence the look-ups first.
    const QString l7 = loftName(7), l12 = loftName(12), l3 = loftName(3), l41 = quotedLoft();
    addEntry(1, "123-25-0701", l7, 1, 1, 1234.567, 100, 0, 7, 1);
    addEntry(1, "123-25-1201", l12, 2, 1, 1200.004, 80, 0, 7, 2);
    addEntry(1, "123-25-0702", l7, 3, 2, 1100.5, 60, 0, 7);
    addEntry(1, "123-25-0301", l3, 4, 1, 900, 40, 25, 7, 3);
    addEntry(1, "123-25-0703", l7, 0, 0, 0, 0, 0, 7);
    addEntry(1, "123-25-1202", l12, 0, 0, 0, 0, 0, 7);
    addEntry(1, "123-25-4101", l41, 0, 0, 0, 0, 0, 7);
    // Stakes in kroner per registry; race 88's fees in øre; loft 7 plays the loft game S in it.
    for (const char* regi : {"QVN", "Sektion"})
        db.execute("INSERT INTO Indskud (Regi, A_Klasse1, A_Klasse2, A_Klasse3, B_Klasse1, KL_P, KL_E, KL_Z, KL_R, "
                   "Slagspil) VALUES (?, 5, 10, 20, 3, 7, 8, 2, 1, 50)",
                   dao::dbFailOnError, dao::Parameters{Variant(regi)});
    db.execute(QString::fromUtf8("UPDATE Kapflyvninger SET Gebyr = 250, Tillæg_Due = 150, Tillæg_Fast = 505, "
                                 "GebyrSlag = 1000 WHERE RecordCounter = 1"),
               dao::dbFailOnError);
    // Matches on the ring alone, which is enough because this ring is entered in race 1 only; the
    // loop further down uses other rings.
    db.execute("UPDATE Deltagere SET [Sektion A] = 2, [Gruppe A] = 1, Pulje = 'X', Anlægstype = 1 "
               "WHERE [Ring nummer] = '123-25-0701'",
               dao::dbFailOnError);
    db.execute("UPDATE Deltagere SET [Sektion B] = 1, Elite = 'X', Sportsdue = 'X' WHERE [Ring nummer] = '123-25-0702'",
               dao::dbFailOnError);
    db.execute("INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) VALUES (1, 7, True)", dao::dbFailOnError);
    for (int race = 2; race <= 4; ++race) {
        addEntry(race, "123-25-0711", l7, 1, 1, 1300 - race, 100, 0, 2, 1);
        addEntry(race, "123-25-1211", l12, 2, 1, 1250 - race, 50, 0, 2, 2);
    }
    tx.commit();
}

void PrintFixture::addClocks()
{
    // The clock runs from the evening before the release to the evening after the arrivals, so
    // both fall within its time.
    for (const QString& loft : {loftName(7), loftName(12), loftName(3)})
        db.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                   "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES (?, '1', ?, #2026-05-15#, #20:00#, #2026-05-16#, "
                   "#22:00#, True, 0)",
                   dao::dbFailOnError, dao::Parameters{Variant(loft), Variant(kWeek)});
}

void PrintFixture::addEntry(int race, const QString& ring, const QString& loft, int placing, int loftRank,
                            double speed, double points, double prize, int clubTotal, int loftPlacing)
{
    // An unplaced entry gets Null for clock, day, arrival and time, but still 0 as its placing and
    // whatever speed and points were passed.
    const bool placed = placing > 0;
    // The parameters follow the column list, so loftPlacing (SlagPlac) comes before loftRank
    // (Slagnr), the reverse of the argument order. Placing 3 arrives at 11:00:21, corrected
    // 11:00:24, with the time 04:00:21 since the release at 7:00. Placings up to 8 keep the
    // seconds below 60; 9 would give the text 04:00:63.
    db.execute(QString::fromUtf8(
                   "INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Sportsdue, [Ur nr], Døgn, "
                   "Hjemkomst, [Korrigeret hjemkomst], Tid, [Meter / min], Placering, SlagPlac, Slagnr, Slagialt, Point, "
                   "Præmie, ForeningIalt, Forening) VALUES (?, ?, ?, ?, ?, Null, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, 'X')"),
               dao::dbFailOnError,
               dao::Parameters{Variant(ring), Variant(race), Variant(kWeek), Variant(loft),
                               Variant(ring.right(1).toInt() % 2 ? "A" : "U"), // cocks on odd rings, hens on even
                               placed ? Variant("1") : Variant::null(), placed ? Variant(1) : Variant::null(),
                               placed ? Variant::date(TimeSerial(11, 0, placing * 7)) : Variant::null(),
                               placed ? Variant::date(TimeSerial(11, 0, placing * 7 + 3)) : Variant::null(),
                               placed ? Variant(QString("04:00:%1").arg(placing * 7, 2, 10, QChar('0'))) : Variant::null(),
                               Variant(speed), Variant(placing), Variant(loftPlacing), Variant(loftRank),
                               Variant(points), Variant(prize), Variant(clubTotal)});
}

PrintFixture::~PrintFixture()
{
    // Closes the file before the members go, in reverse order of declaration: `db`, then `folder`
    // with the database in it, then `installed`.
    db.close();
}

} // namespace pv::test
