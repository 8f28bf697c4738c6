/*
 * Creates, marks, reads and deletes races, lofts and championships in the database passed in, and
 * keeps nothing between calls. The delete functions do not ask whether a record may go, so
 * loftDeletionRefusal has to be asked before deleteLoft. The values that place a race or
 * championship in its list must be read before its deletion, because the functions that find the
 * next row take them as arguments. Some tables refer to a loft by number and others by name, so
 * deleting one needs both.
 */
#include "core/record_commands.h"

#include "core/helpers.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/operators.h"

namespace pv {

namespace {

// Deletes the rows of `table` whose `field` equals `value`.
void deleteWhere(dao::Database& db, const QString& table, const QString& field, const Variant& value)
{
    // Parameters bind values only, so table and field names go into the text and must be fixed
    // names from this code. The brackets allow a name with a space, such as "Slag Ref".
    // dbFailOnError makes a failed delete raise, which lets the transaction around it be undone.
    db.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(table, field), dao::dbFailOnError,
               {value});
}

bool anyRow(dao::Database& db, const QString& table, const QString& field, const Variant& value)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, field),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {value});
    return !rs.eof();
}

// The first row's values of a read-only select, or none.
std::optional<dao::Recordset> firstRow(dao::Database& db, const QString& sql, const dao::Parameters& parameters)
{
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
    if (rs.eof())
        return std::nullopt;
    return rs;
}

// The key of the first row of `sql`, else of the first row of `lastSql` (the same order
// reversed), else nothing.
std::optional<int> firstKey(dao::Database& db, const QString& sql, const dao::Parameters& parameters,
                            const QString& lastSql)
{
    // The key must be the first column of both statements. The second gets no parameters, so it
    // can hold no placeholder.
    if (auto rs = firstRow(db, sql, parameters))
        return static_cast<int>(rs->value(0).numberValue());
    if (auto rs = firstRow(db, lastSql, {}))
        return static_cast<int>(rs->value(0).numberValue());
    return std::nullopt;
}

} // namespace

// Tries to save instead of looking for a free number first, so a loft added meanwhile by another
// writer only costs one more round. With number 1 taken and another loft named "Slag 2", n = 1
// fails on the number, n = 2 on the name, and n = 3 is saved as "Slag 3". The loop ends only by
// that return or by an error other than a duplicate.
NewLoft createNewLoft(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Slag"), dao::RecordsetType::Dynaset);
    for (int n = 1;; ++n) {
        const QString navn = QStringLiteral("Slag %1").arg(n);
        // A row still being edited after a duplicate is filled again, not added a second time.
        if (!rs.editing())
            rs.addNew();
        rs.setValue(QStringLiteral("Kodenr"), Variant(n));
        rs.setValue(QStringLiteral("Navn"), Variant(navn));
        rs.setValue(QStringLiteral("Temp"), Variant(true));
        try {
            rs.update();
            return NewLoft{n, navn};
        } catch (const dao::DaoError& e) {
            if (e.number() != dao::jet::DuplicateKey) {
                if (rs.editing())
                    rs.cancelUpdate();
                throw;
            }
            // The number or the name is taken: try the next number with the same row.
        }
    }
}

int createNewChampionship(dao::Database& db)
{
    const bool mpm = isTrue(GetMarkering(db, QStringLiteral("Anvend_mpm")));
    dao::Recordset rs = db.openRecordset(QStringLiteral("Mesterskaber"), dao::RecordsetType::Dynaset);
    rs.addNew();
    rs.setValue(QStringLiteral("Type"), Variant(mpm ? QStringLiteral("Mpm") : QStringLiteral("Point")));
    rs.update();
    // After update the recordset does not stand on the added row. The bookmark moves it there, so
    // that the key, which is not set here, can be read.
    rs.setBookmark(rs.lastModified());
    return static_cast<int>(rs.value(QStringLiteral("Recordcounter")).numberValue());
}

// A key without a race updates no row and raises nothing.
void markRaceForRecalculation(dao::Database& db, int raceKey)
{
    try {
        db.execute(QStringLiteral("UPDATE Kapflyvninger SET Beregn = True WHERE RecordCounter = ?"),
                   dao::dbFailOnError, {Variant(raceKey)});
    } catch (const RuntimeError& e) {
        // A club file opened read-only changes no race, so none needs its result computed again:
        // the race opens to be looked at.
        if (!dao::isReadOnlyRefusal(e))
            throw;
    }
}

// The first reason that holds is returned. Entries hold the loft's name and loft games its number,
// so both arguments must describe the same loft. A loft that no longer exists passes the first
// test and is still checked for entries and games.
std::optional<QString> loftDeletionRefusal(dao::Database& db, int kodenr, const QString& navn)
{
    {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Temp FROM Slag WHERE Kodenr = ?"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(kodenr)});
        // A Temp of Null is not refused: only a loft known to come from the federation is.
        if (!rs.eof()) {
            const Variant temp = rs.value(0);
            if (!temp.isNull() && !isTrue(temp))
                return QStringLiteral("Slaget er indlæst fra sekretariatet og kan derfor ikke slettes.");
        }
    }
    if (anyRow(db, QStringLiteral("Deltagere"), QStringLiteral("SlagRef"), Variant(navn)))
        return QStringLiteral("Slaget er tilmeldt kapflyvninger og kan derfor ikke slettes.");
    if (anyRow(db, QStringLiteral("Slagspil"), QStringLiteral("SlagRef"), Variant(kodenr)))
        return QStringLiteral("Slaget er tilmeldt slagspil og kan derfor ikke slettes.");
    return std::nullopt;
}

RaceRow readRace(dao::Database& db, int raceKey)
{
    // value(0) and value(1) follow the column order of this SELECT, so the two must be changed
    // together.
    const auto rs = firstRow(db, QStringLiteral("SELECT Uge, Farvekode FROM Kapflyvninger WHERE RecordCounter = ?"),
                             {Variant(raceKey)});
    return rs ? RaceRow{rs->value(0), rs->value(1)} : RaceRow{};
}

LoftRow readLoft(dao::Database& db, int kodenr)
{
    const auto rs = firstRow(db, QStringLiteral("SELECT Navn, Temp FROM Slag WHERE Kodenr = ?"), {Variant(kodenr)});
    return rs ? LoftRow{CStr(rs->value(0)), rs->value(1)} : LoftRow{};
}

ChampionshipRow readChampionship(dao::Database& db, int championshipKey)
{
    const auto rs = firstRow(db, QStringLiteral("SELECT Kode, Tittel FROM Mesterskaber WHERE Recordcounter = ?"),
                             {Variant(championshipKey)});
    return rs ? ChampionshipRow{rs->value(0), rs->value(1)} : ChampionshipRow{};
}

// With (20, A), (20, C) and (21, A) left after (20, B) is deleted, the second half of the
// condition finds (20, C). Call it after the deletion: `>=` would otherwise find the race itself.
// A Null `uge` matches no row, which leads to the last race.
std::optional<int> raceKeyAfterDeletion(dao::Database& db, const Variant& uge, const Variant& farvekode)
{
    return firstKey(db,
                    QStringLiteral("SELECT RecordCounter FROM Kapflyvninger WHERE Uge > ? Or (Uge = ? And Farvekode >= ?) "
                                   "ORDER BY Uge, Farvekode"),
                    {uge, uge, farvekode},
                    QStringLiteral("SELECT RecordCounter FROM Kapflyvninger ORDER BY Uge DESC, Farvekode DESC"));
}

// Numbers are unique, so `>` is enough here. With lofts 3 and 9 left, deleting 7 gives 9, while
// deleting 12 finds nothing higher and falls back to 9 as the last.
std::optional<int> loftKeyAfterDeletion(dao::Database& db, int kodenr)
{
    return firstKey(db, QStringLiteral("SELECT Kodenr FROM Slag WHERE Kodenr > ? ORDER BY Kodenr"), {Variant(kodenr)},
                    QStringLiteral("SELECT Kodenr FROM Slag ORDER BY Kodenr DESC"));
}

// `>=` also finds another championship with the same Kode, so the deleted one must already be
// gone.
std::optional<int> championshipKeyAfterDeletion(dao::Database& db, const Variant& kode)
{
    return firstKey(db, QStringLiteral("SELECT Recordcounter FROM Mesterskaber WHERE Kode >= ? ORDER BY Kode"), {kode},
                    QStringLiteral("SELECT Recordcounter FROM Mesterskaber ORDER BY Kode DESC"));
}

// The race row goes last, after the rows that refer to it, so that an enforced relation has
// nothing left to refuse. In Mesterskabsdeltagere the field RecordCounter holds the race's key;
// the championship is in MesterskabsREF.
void deleteRace(dao::Database& db, int raceKey)
{
    const Variant k(raceKey);
    dao::transact(db, [&] {
        deleteWhere(db, QStringLiteral("Mesterskabsdeltagere"), QStringLiteral("RecordCounter"), k);
        deleteWhere(db, QStringLiteral("Deltagere"), QStringLiteral("KapflyvningREF"), k);
        deleteWhere(db, QStringLiteral("Slagspil"), QStringLiteral("KapRef"), k);
        deleteWhere(db, QStringLiteral("Kontantpræmier"), QStringLiteral("KapRef"), k);
        deleteWhere(db, QStringLiteral("Slagpræmier"), QStringLiteral("KapRef"), k);
        // A later race with the same key must not inherit the lofts' national-championship choice.
        deleteWhere(db, QStringLiteral("DMKapflyvningerSlag"), QStringLiteral("Kapflyvning"), k);
        deleteWhere(db, QStringLiteral("Kapflyvninger"), QStringLiteral("RecordCounter"), k);
    });
}

// `n` matches the tables that hold the loft's number and `m` those that hold its name, so a table
// added here needs the right one of the two. A `navn` that belongs to another loft would take that
// loft's rows. With the default options entries and loft games stay, which suits only a loft that
// has none.
void deleteLoft(dao::Database& db, int kodenr, const QString& navn, const LoftDeletion& options)
{
    const Variant n(kodenr), m(navn);
    dao::transact(db, [&] {
        if (!options.keepDistances)
            deleteWhere(db, QStringLiteral("Afstandsliste"), QStringLiteral("SlagRef"), n);
        if (options.withEntriesAndLoftGames) {
            deleteWhere(db, QStringLiteral("Deltagere"), QStringLiteral("SlagRef"), m);
            deleteWhere(db, QStringLiteral("Slagspil"), QStringLiteral("SlagRef"), n);
        }
        deleteWhere(db, QStringLiteral("Duebestand"), QStringLiteral("SlagRef"), m);
        deleteWhere(db, QStringLiteral("Fodringsserier"), QStringLiteral("SlagRef"), m);
        deleteWhere(db, QStringLiteral("Fodserier"), QStringLiteral("SlagRef"), m);
        deleteWhere(db, QStringLiteral("MesterskaberSlag"), QStringLiteral("Slag"), n);
        deleteWhere(db, QStringLiteral("Ure"), QStringLiteral("Slag Ref"), m);
        deleteWhere(db, QStringLiteral("Uroplysninger"), QStringLiteral("Slag"), m);
        // A new loft that later gets this number must inherit nothing.
        deleteWhere(db, QStringLiteral("DMKapflyvningerSlag"), QStringLiteral("Slag"), n);
        deleteWhere(db, QStringLiteral("Forfald"), QStringLiteral("Slag"), n);
        deleteWhere(db, QStringLiteral("BrugereMedlProg"), QStringLiteral("Slag"), n);
        deleteWhere(db, QStringLiteral("Mesterskabsresultat"), QStringLiteral("Kodenr"), n);
        deleteWhere(db, QStringLiteral("Slag"), QStringLiteral("Kodenr"), n);
    });
}

// Mesterskabsresultat needs the key as text, so 12 is bound as "12"; the other tables get the
// number.
void deleteChampionship(dao::Database& db, int championshipKey)
{
    const Variant k(championshipKey);
    dao::transact(db, [&] {
        deleteWhere(db, QStringLiteral("Mesterskabsdeltagere"), QStringLiteral("MesterskabsREF"), k);
        deleteWhere(db, QStringLiteral("MesterskaberSlag"), QStringLiteral("Mesterskab"), k);
        deleteWhere(db, QStringLiteral("MesterskaberDuer"), QStringLiteral("Mesterskab"), k);
        // The standings name their championship by its key as text.
        deleteWhere(db, QStringLiteral("Mesterskabsresultat"), QStringLiteral("MesterskabID"),
                    Variant(QString::number(championshipKey)));
        deleteWhere(db, QStringLiteral("Mesterskaber"), QStringLiteral("Recordcounter"), k);
    });
}

} // namespace pv
