/*
 * Finds which pigeons a loft can enter in a race, enters them, and works out the limits and locks
 * that govern the entry grid. A limit comes from the race's own text if it has one and otherwise,
 * for sport and DM, from Markering; entryLocks combines these with the stakes in Indskud to close
 * columns. Pigeons are offered by availablePigeons or serialCandidates, which leave out those
 * already entered that week, and enterPigeons writes the chosen rings together or not at all. The
 * rest judges single cells and counts marks, ending with the review that may lead to markAllSport.
 */
#include "races/entries.h"

#include "core/helpers.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/dialect.h"
#include "platform/dao/stored_record.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/operators.h"

namespace pv::races {

namespace {

dao::Recordset snapshot(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

// The order of the tests matters: numberValue is reached only for a value that is neither blank
// nor text. A text "0" is therefore not counted as zero.
bool zeroOrNull(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty()) || (!v.isText() && v.numberValue() == 0);
}

// The first row of Markering's field, or nothing (no row, or Null).
std::optional<int> markering(dao::Database& db, const char* field)
{
    const Variant v = GetMarkering(db, QString::fromUtf8(field));
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    return static_cast<int>(v.numberValue());
}

// A Select Count without grouping gives exactly one row, so the first value is read without a test
// for the end.
int count(dao::Database& db, const QString& sql, const dao::Parameters& parameters)
{
    return CLng(snapshot(db, sql, parameters).value(0));
}

// Compares the first two characters as text: 87 and 97 are private, 88 and 96 are not. qDeltSql
// writes the same bounds into its SQL, so the two must change together.
bool isPrivateCode(const QString& farvekode)
{
    const QString kk = farvekode.left(2);
    return kk < QLatin1String("88") || kk >= QLatin1String("97");
}

} // namespace

// Skips leading blanks and reads digits up to the first other character: " 25 duer" gives 25. A
// text without leading digits, the empty one included, gives 0.
int leadingNumber(const QString& text)
{
    int n = 0;
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    for (; i < text.size() && text[i].isDigit(); ++i)
        n = n * 10 + text[i].digitValue();
    return n;
}

// The race's own text wins, even when it reads as 0. Nothing means that no limit is set, which
// differs from 0: entryLocks closes the sport column on 0 and leaves it open on nothing.
std::optional<int> sportLimit(dao::Database& db, const RaceHeader& race)
{
    if (!race.maxAntSport.isEmpty())
        return leadingNumber(race.maxAntSport);
    if (race.regi == QLatin1String("Qvn")) {
        if (race.lmu == QLatin1String("L"))
            return markering(db, "Sport_Qvn_L");
        if (race.lmu == QLatin1String("M"))
            return markering(db, "Sport_Qvn_M");
        return markering(db, "Sport_Qvn");
    }
    return markering(db, race.regi == QLatin1String("Sektion") ? "Sport_Sektion" : "Sport_Privat");
}

// Outside "Qvn" there is no DM limit unless the race gives one itself. Unlike for sport,
// entryLocks treats the missing limit as closed.
std::optional<int> dmLimit(dao::Database& db, const RaceHeader& race)
{
    if (!race.maxAntDM.isEmpty())
        return leadingNumber(race.maxAntDM);
    if (race.regi != QLatin1String("Qvn"))
        return std::nullopt;
    if (race.lmu == QLatin1String("O"))
        return markering(db, "Max_DM_marathon");
    if (race.lmu == QLatin1String("L"))
        return markering(db, "Max_DM_lang");
    if (race.lmu == QLatin1String("M"))
        return markering(db, "Max_DM_mellem");
    return std::nullopt;
}

int markLimit(const RaceHeader& race)
{
    return leadingNumber(race.maxAntMark);
}

// Each lock is true when its column is closed. Without a stakes row for the race's kind, the locks
// set inside the block keep their initial values.
EntryLocks entryLocks(dao::Database& db, const RaceHeader& race)
{
    EntryLocks locks;
    const bool qvn = race.regi == QLatin1String("Qvn");
    locks.headerEnabled = !qvn;
    // Just two kinds of stakes are looked up: a race that is not "Qvn" uses the row for "Sektion".
    dao::Recordset stakes = snapshot(db, QStringLiteral("Select * From Indskud Where Regi = ?"),
                                     {Variant(qvn ? QStringLiteral("Qvn") : QStringLiteral("Sektion"))});
    if (!stakes.eof()) {
        // Looks through the fields numbered 1 to 6 behind the prefix, A_Klasse1 to A_Klasse6 for
        // instance, and is true at the first stake that is not zero or blank.
        auto anyClass = [&](const char* prefix) {
            for (int k = 1; k <= 6; ++k)
                if (!zeroOrNull(stakes.value(QString::fromUtf8(prefix) + QString::number(k))))
                    return true;
            return false;
        };
        const bool marathon = race.lmu.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0;
        // One stake among the six opens sekA, while grpA also needs the race to be of type "O".
        // With a stake in A_Klasse3 alone, a race of type "M" has sekA open and grpA closed.
        locks.sekA = !anyClass("A_Klasse");
        locks.grpA = locks.sekA || !marathon;
        locks.sekB = !anyClass("B_Klasse");
        locks.grpB = locks.sekB || !marathon;
        // Closed when the race does not offer it, and also when it does but has no stake to
        // charge.
        locks.pulje = !race.klp || zeroOrNull(stakes.value(QStringLiteral("KL_P")));
        // The elite stake locks only when missing: 0 keeps the column open.
        locks.elite = !race.kle || stakes.value(QStringLiteral("KL_E")).isNull();
        locks.zone = !race.klz || zeroOrNull(stakes.value(QStringLiteral("KL_Z")));
    }
    const std::optional<int> sport = sportLimit(db, race);
    locks.sport = sport && *sport == 0;
    const std::optional<int> dm = dmLimit(db, race);
    locks.dm = !dm || *dm == 0;
    locks.mark = race.maxAntMark.isEmpty() || race.maxAntMark == QLatin1String("0");
    return locks;
}

// Builds the query as finished text with its values written in as literals, because it is saved as
// Q_Delt and run from there without parameters.
QString qDeltSql(const QString& slag, int week, const QString& farvekode)
{
    QString sql = QStringLiteral("Select [Ring nummer] FROM Kapflyvninger INNER JOIN Deltagere ON "
                                 "Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF Where SlagREF = %1 And "
                                 "Deltagere.Uge = %2")
                      .arg(dao::jetLiteral(Variant(slag)))
                      .arg(week);
    // A private race sets aside the pigeons entered under the same first two characters of the
    // code. The codes 88 to 96 form one group, so an entry under 90 also rules the pigeon out for
    // 92.
    if (isPrivateCode(farvekode))
        sql += QStringLiteral(" And Left(Farvekode, 2) = %1").arg(dao::jetLiteral(Variant(farvekode.left(2))));
    else
        sql += QStringLiteral(" And Left(Farvekode, 2) < '97' And Left(Farvekode, 2) >= '88'");
    return sql;
}

bool pigeonStillActive(dao::Database& db, const QString& ring, const QString& slag)
{
    return !snapshot(db, QStringLiteral("SELECT [Ring nummer] FROM Duebestand WHERE [Ring nummer] = ? AND SlagREF = ? AND Aktiv = 'X'"),
                     {Variant(ring), Variant(slag)})
                .eof();
}

// Lists the loft's active pigeons that have no match among the entered rings. Q_Delt is rewritten
// at each call and keeps that selection afterwards, so it must be set before the list is opened.
QStringList availablePigeons(dao::Database& db, const QString& slag, int week, const QString& farvekode, bool young,
                             bool old)
{
    const QString text = qDeltSql(slag, week, farvekode);
    // The entered rings are the saved query Q_Delt; a club file opened read-only keeps the one it
    // has, and the list reads the same rows through the query's text.
    QString entered = QStringLiteral("Q_Delt");
    try {
        if (db.hasQueryDef(QStringLiteral("Q_Delt")))
            db.queryDef(QStringLiteral("Q_Delt")).setSql(text);
        else
            db.createQueryDef(QStringLiteral("Q_Delt"), text);
    } catch (const RuntimeError& e) {
        // Only a refusal to write leads to the other way of reading; other errors go on to the
        // caller.
        if (!dao::isReadOnlyRefusal(e))
            throw;
        // The alias has the name of the saved query, so the list's SQL fits both cases unchanged.
        entered = QStringLiteral("(%1) AS Q_Delt").arg(text);
    }
    QString filter;
    // The value 'X' in KØN tells the two choices apart: without young it is left out, without old
    // it alone is kept. With neither, the two conditions exclude each other and the list is empty.
    // Where a filter applies, a pigeon with Null in KØN drops out, since a comparison with Null is
    // not true.
    if (!young)
        filter += QStringLiteral(" And [KØN] <> 'X'");
    if (!old)
        filter += QStringLiteral(" And [KØN] = 'X'");
    QStringList rings;
    for (dao::Recordset rs = snapshot(
             db,
             QStringLiteral("SELECT Duebestand.* FROM Duebestand LEFT JOIN %1 ON Duebestand.[Ring nummer] = "
                            "Q_Delt.[Ring nummer] WHERE Duebestand.SlagREF = ? And Duebestand.Aktiv = 'X' And "
                            "Q_delt.[Ring nummer] Is Null%2 Order By Duebestand.Lnr, Duebestand.[Ring nummer]")
                 .arg(entered, filter),
             {Variant(slag)});
         !rs.eof(); rs.moveNext())
        rings << CStr(rs.value(QStringLiteral("Ring nummer")));
    return rings;
}

// Groups the race's entries by Køn and by whether they are the loft's, so one query yields both
// sets of counts. With 3 of the loft's in A and 10 of others, raceA ends at 13 and loftA at 3.
EntryCounts countEntries(dao::Database& db, int raceKey, const QString& slag)
{
    EntryCounts c;
    for (dao::Recordset rs = snapshot(
             db, QStringLiteral("Select [Køn], SlagRef = ? As Egen, Count(*) As Antal From Deltagere Where "
                                "KapflyvningRef = ? Group By [Køn], SlagRef = ?"),
             {Variant(slag), Variant(raceKey), Variant(slag)});
         !rs.eof(); rs.moveNext()) {
        const Variant koen = rs.value(0);
        const bool own = isTrue(rs.value(1));
        const int n = CLng(rs.value(2));
        const QString k = koen.isNull() ? QString() : CStr(koen);
        // Counts the loft's entries whatever their Køn, so loft can be larger than loftA, loftU
        // and loftX together.
        if (own)
            c.loft += n;
        if (k == QLatin1String("A")) {
            c.raceA += n;
            c.loftA += own ? n : 0;
        } else if (k == QLatin1String("U")) {
            c.raceU += n;
            c.loftU += own ? n : 0;
        } else if (k == QLatin1String("X")) {
            c.raceX += n;
            c.loftX += own ? n : 0;
        }
    }
    return c;
}

// With a limit of 20 and 18 entered, two more are allowed and three are refused. An empty text
// sets no limit.
std::optional<QString> limitRefusal(const QString& maxAntDuer, int loftCount, int adding)
{
    if (maxAntDuer.isEmpty() || loftCount + adding <= leadingNumber(maxAntDuer))
        return std::nullopt;
    return QStringLiteral("Der kan kun anmeldes %1 duer på den valgte flyvning.").arg(maxAntDuer);
}

void requireRaceStored(dao::Database& db, int raceKey)
{
    dao::requireStored(db, QStringLiteral("Kapflyvninger"), QStringLiteral("RecordCounter"), Variant(raceKey));
}

// Writes one Deltagere row per ring in a single transaction. A refusal for a ring already sent
// returns before the commit, so the rings before it in the list are not kept either.
std::optional<QString> enterPigeons(dao::Database& db, const EntryTarget& target, const QString& slag,
                                    const QStringList& rings)
{
    dao::Transaction transaction(db);
    // The race shown, or the loft chosen, may have been deleted by another program meanwhile:
    // entries naming either would be orphans.
    requireRaceStored(db, target.raceKey);
    dao::requireStored(db, QStringLiteral("Slag"), QStringLiteral("Navn"), Variant(slag));
    dao::Recordset rs = db.openRecordset(QStringLiteral("Deltagere"), dao::RecordsetType::Dynaset);
    for (const QString& ring : rings) {
        dao::Recordset pigeon = snapshot(db, QStringLiteral("Select * From Duebestand Where [Ring nummer] = ?"),
                                         {Variant(ring)});
        rs.addNew();
        rs.setValue(QStringLiteral("Ring nummer"), Variant(ring));
        rs.setValue(QStringLiteral("KapflyvningREF"), Variant(target.raceKey));
        rs.setValue(QStringLiteral("Uge"), Variant(target.week));
        rs.setValue(QStringLiteral("SlagRef"), Variant(slag));
        // Entries in a race of type "O" start with day 2, others with day 1. The clock number
        // starts as 01 for each of them.
        rs.setValue(QStringLiteral("Døgn"), Variant(target.lmu == QLatin1String("O") ? 2 : 1));
        rs.setValue(QStringLiteral("Ur nr"), Variant("01"));
        // A ring missing from Duebestand is still entered, but without Lnr and Køn, and
        // countEntries then adds it to the loft's total alone.
        if (!pigeon.eof()) {
            rs.setValue(QStringLiteral("Lnr"), pigeon.value(QStringLiteral("Lnr")));
            rs.setValue(QStringLiteral("Køn"), pigeon.value(QStringLiteral("Køn")));
        }
        rs.setValue(QStringLiteral("RgnManÆndret"), Variant(true));
        try {
            rs.update();
        } catch (const dao::DaoError& e) {
            rs.cancelUpdate();
            // A duplicate key is the user's matter and becomes a message naming the ring; other
            // errors are raised again once the pending row has been dropped.
            if (e.number() == dao::jet::DuplicateKey)
                return QStringLiteral("Ring nummer %1 er allerede afsendt!").arg(ring);
            throw;
        }
    }
    transaction.commit();
    return std::nullopt;
}

// Matches the serial against the last four characters of the ring, so it has to be given with all
// four, as in 0042. More than one pigeon can answer to it.
QList<SerialCandidate> serialCandidates(dao::Database& db, const QString& slag, const QString& serial, int week,
                                        const QString& regi, const QString& farvekode)
{
    const bool privat = regi == QLatin1String("Privat");
    // For "Privat" a pigeon is ruled out by an entry that week under the same Farvekode; otherwise
    // by an entry in a race that is not "Privat".
    const QString group = privat ? QStringLiteral(" And Kapflyvninger.Farvekode = ?") : QStringLiteral(" And Regi <> 'Privat'");
    dao::Parameters parameters{Variant(slag), Variant(serial), Variant(week)};
    // The fourth value is added only when the SQL has a fourth question mark, and last, since
    // values are bound by position.
    if (privat)
        parameters.add(Variant(farvekode));
    QList<SerialCandidate> out;
    for (dao::Recordset rs = snapshot(
             db,
             QStringLiteral("Select * From Duebestand Where [SlagRef] = ? And Right([Ring nummer],4) = ? And Aktiv = 'X' "
                            "And [Ring nummer] Not In (Select [Ring nummer] From Deltagere Inner Join Kapflyvninger On "
                            "Deltagere.KapflyvningRef = Kapflyvninger.Recordcounter Where Kapflyvninger.[Uge] = ?%1) "
                            "Order By [Ring nummer]")
                 .arg(group),
             parameters);
         !rs.eof(); rs.moveNext())
        out << SerialCandidate{CStr(rs.value(QStringLiteral("Ring nummer"))), CStr(rs.value(QStringLiteral("SlagRef")))};
    return out;
}

bool enteredInRace(dao::Database& db, int raceKey, const QString& ring)
{
    return !snapshot(db, QStringLiteral("Select * From Deltagere Where [Ring nummer] = ? AND [KapflyvningREF] = ?"),
                     {Variant(ring), Variant(raceKey)})
                .eof();
}

// Compares whole texts, so "01" or "1 " is refused although it reads as a number in the range.
std::optional<QString> classCellRefusal(const QString& text)
{
    static const QStringList allowed = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    if (text.isEmpty() || allowed.contains(text))
        return std::nullopt;
    return QStringLiteral("Den indtastede værdi skal være i intervallet (1-6) eller være tom.");
}

// Reduces what is typed to the stored marks: X and J in either case become X, and S counts in the
// sport column alone. Other text becomes a single blank rather than a refusal.
QString flagCell(const QString& text, bool sport)
{
    if (text == QLatin1String("X") || text == QLatin1String("x") || text == QLatin1String("J")
        || text == QLatin1String("j"))
        return QStringLiteral("X");
    if (sport && (text == QLatin1String("S") || text == QLatin1String("s")))
        return QStringLiteral("S");
    return QStringLiteral(" ");
}

// Leaves out the ring itself, so a caller can compare the others with a limit whether or not this
// pigeon is marked already. The condition is one of three fixed texts; the values are bound.
int otherMarked(dao::Database& db, int raceKey, const QString& slag, const QString& ring, Mark mark)
{
    const QString condition = mark == Mark::Sport ? QStringLiteral("([Sportsdue] = 'X' Or [Sportsdue] = 'S')")
                              : mark == Mark::DM  ? QStringLiteral("[R_spil] = 'X'")
                                                  : QStringLiteral("[DueMarkering] = 'X'");
    return count(db,
                 QStringLiteral("Select Count(*) From Deltagere Where [KapflyvningREF] = ? And [SlagRef] = ? And %1 "
                                "And [Ring nummer] <> ?")
                     .arg(condition),
                 {Variant(raceKey), Variant(slag), Variant(ring)});
}

QString SportReview::question() const
{
    const QString text = QStringLiteral("Der er kun markeret %1 sportsduer. Det er tilladt at tilmelde %2").arg(sport).arg(limit);
    return offerMarking ? text + QStringLiteral(". Skal alle duer automatisk markeres som sportsduer.")
                        : text + QLatin1Char('.');
}

// Compares the loft's sport marks with its entries and the limit. Without a limit the review goes
// back as it was created.
SportReview reviewSport(dao::Database& db, int raceKey, const QString& slag, const RaceHeader& race)
{
    SportReview review;
    const std::optional<int> limit = sportLimit(db, race);
    if (!limit)
        return review;
    review.limit = *limit;
    dao::Recordset rs = snapshot(db,
                                 QStringLiteral("Select Count(*), Sum(IIf([Sportsdue] = 'X' Or [Sportsdue] = 'S', 1, 0)) "
                                                "From Deltagere Where KapflyvningREF = ? And SlagRef = ?"),
                                 {Variant(raceKey), Variant(slag)});
    review.entries = CLng(rs.value(0));
    // Sum over no rows is Null, while Count gives 0, so only the second value needs the test.
    review.sport = rs.value(1).isNull() ? 0 : CLng(rs.value(1));
    // Asks when there are entries, not all of them are marked, and the limit has room. With limit
    // 10, 8 entries and 5 marked it asks and offers to mark them all; with 12 entries it still
    // asks but makes no offer, because 12 marks would exceed 10. A limit of 0 never asks.
    review.ask = review.entries > 0 && review.sport != review.entries && review.sport < review.limit;
    review.offerMarking = review.limit >= review.entries;
    return review;
}

// Does not look at the limit, so it belongs after a review with offerMarking set. Entries marked S
// keep their mark, and Null is tested by itself because a comparison with Null would leave those
// rows out.
void markAllSport(dao::Database& db, int raceKey, const QString& slag)
{
    db.execute(QStringLiteral("UPDATE Deltagere SET Sportsdue = 'X' WHERE KapflyvningREF = ? AND SlagRef = ? AND "
                              "(Sportsdue Is Null Or (Sportsdue <> 'X' And Sportsdue <> 'S'))"),
               dao::dbFailOnError, {Variant(raceKey), Variant(slag)});
}

} // namespace pv::races
