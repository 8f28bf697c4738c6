/*
 * Builds one race week twice over, as rows in the database and as the raw lines of three timing
 * systems, so that the lines name lofts, rings and colour codes the rows also hold. The index p
 * decides a pigeon's loft, ring, race and times. The last loop works these out from p again with
 * the same formulas, so a change in one place must be made in the other. The inserts run in a
 * single transaction, committed just before the lines are returned.
 */
#include "tests/support/timing_week.h"

#include "platform/dao/transaction.h"
#include "platform/value/dates.h"

namespace pv::test {

namespace {

// Pads with zeros on the left but never cuts: digits(7, 3) is "007", while digits(1000, 3) keeps
// four characters and would shift the fields after it, so loft numbers must stay below 1000.
QByteArray digits(int n, int width) { return QByteArray::number(n).rightJustified(width, '0'); }

const char* const kCodes[] = {"88", "91", "95", "97"};

} // namespace

TimingWeekLines buildTimingWeek(dao::Database db, const TimingWeek& size)
{
    TimingWeekLines lines;
    dao::Transaction tx(db);
    db.execute(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('1', 'Padborg')"), dao::dbFailOnError);
    for (int k = 1; k <= size.lofts; ++k) {
        db.execute(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, CHR) VALUES (?, ?, ?)"), dao::dbFailOnError,
                   {Variant(k), Variant(QString::fromUtf8("Søren Østergård %1").arg(k)), Variant(QString::number(100000 + k))});
        db.execute(QStringLiteral("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, '1', ?)"),
                   dao::dbFailOnError, {Variant(k), Variant(300.0 + k * 0.25)});
        // Started Friday 1 May 20:00, controlled Sunday 3 May 20:00, five seconds slow.
        lines.clockLines << "2001" + digits(k, 3) + "1" + "0105200000" + "0305200000" + "195955";
    }
    for (int r = 0; r < 4; ++r)
        db.execute(QStringLiteral("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, LMU, Station, SlipDato, "
                                  "Sliptid, Beregn) VALUES (?, ?, ?, 'L', '1', ?, ?, False)"),
                   dao::dbFailOnError,
                   {Variant(r + 1), Variant(size.week), Variant(kCodes[r]), Variant::date(DateSerial(2026, 5, 2)),
                    Variant::date(TimeSerial(7, 0, 0))});
    for (int p = 0; p < size.pigeons; ++p) {
        const int loft = p % size.lofts + 1;
        // A club number covers 9000 serials, which keeps a serial within four digits: p = 8999
        // gives 100 and 9000, p = 9000 gives 101 and 1.
        const int club = 100 + p / 9000;
        const int serial = p % 9000 + 1;
        db.execute(QStringLiteral("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv) VALUES (?, ?, 'H', 'X')"),
                   dao::dbFailOnError,
                   {Variant(QStringLiteral("%1-26-%2").arg(club).arg(serial, 4, 10, QLatin1Char('0'))),
                    Variant(QString::fromUtf8("Søren Østergård %1").arg(loft))});
        const QByteArray head = "3001" + digits(loft, 3) + "DK" + "26" + " " + QByteArray::number(club)
                                + digits(serial, 6) + "H" + kCodes[p % 4];
        // Wraps after an hour, so the times stay within one hour: p = 3690 gives 90, written as
        // "0130".
        const int second = p % 3600;
        lines.entryLines << head + "0" + "0105" + "19" + digits(second / 60, 2) + digits(second % 60, 2);
        lines.resultLines << head + "1" + "0205" + "12" + digits(second / 60, 2) + digits(second % 60, 2);
        // Each replacement is as long as the gap it fills, so the later offsets stay valid.
        QByteArray tipes(45, ' ');
        tipes.replace(3, 3, QByteArray::number(club));
        tipes.replace(7, 2, "26");
        tipes.replace(11, 4, digits(serial, 4));
        tipes.replace(24, 6, "19" + digits(second / 60, 2) + digits(second % 60, 2));
        tipes.replace(30, 2, "01");
        tipes.replace(34, 2, kCodes[p % 4]);
        lines.tipesEntryLines << tipes.left(44);
    }
    for (int k = 1; k <= size.lofts; ++k) {
        QByteArray header(62, ' ');
        header.replace(4, 3, "007");
        header.replace(7, 3, digits(k, 3));
        header.replace(18, 12, "010526200000");
        header.replace(30, 12, "030526200000");
        header.replace(42, 12, "000000195955");
        // Agrees with the entry lines' p % 4 only if the number of lofts is a multiple of 4, as
        // 200 is; p and k - 1 then leave the same remainder.
        header.replace(54, 2, kCodes[(k - 1) % 4]);
        header.replace(57, 5, "03/05");
        lines.unikonRecords << header;
        // Steps through exactly the pigeons that p % lofts + 1 gave to loft k: with 200 lofts,
        // loft 1 takes 0, 200, 400 and so on.
        for (int p = k - 1; p < size.pigeons; p += size.lofts) {
            const int second = p % 3600;
            QByteArray record(34, ' ');
            record.replace(0, 1, "a");
            record.replace(1, 2, "26");
            record.replace(5, 3, QByteArray::number(100 + p / 9000));
            record.replace(8, 4, digits(p % 9000 + 1, 4));
            record.replace(24, 10, "12" + digits(second / 60, 2) + digits(second % 60, 2) + "0205");
            lines.unikonRecords << record;
        }
    }
    tx.commit();
    return lines;
}

} // namespace pv::test
