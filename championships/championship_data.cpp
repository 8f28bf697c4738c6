/*
 * Moves championships between the database and the dialog, along with the races, lofts and pigeons
 * enrolled in them. A row travels from readChampionshipRow through shownChampionship into a
 * ChampionshipEdits, and saveChampionship writes such edits back. Enrolments lie in three tables,
 * Mesterskabsdeltagere for races, MesterskaberSlag for lofts and MesterskaberDuer for pigeons, and
 * each row there carries the championship's Recordcounter value. Methods that enrol something
 * first check, inside their transaction, that the championship is still stored; removals need no
 * such check, since deleting rows cannot leave orphans. Between calls nothing is remembered except
 * constant field lists.
 */
#include "championships/championship_data.h"

#include "championships/championship_rules.h"
#include "platform/dao/database.h"
#include "platform/dao/stored_record.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"

namespace pv::champs {

namespace {

// Field names such as "Kun årgang" and the messages hold Danish letters, so the literals are
// decoded as UTF-8; this source must stay saved in that encoding or the names no longer match
// their fields.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The parameters fill the "?" marks of the SQL in order. A snapshot is a static set of rows, so
// copyChampionship can keep reading its source row while it adds another row to the same table.
dao::Recordset snapshot(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

void run(dao::Database& db, const QString& sql, const dao::Parameters& parameters)
{
    // With dbFailOnError a failing statement raises an error and undoes its own changes. Without
    // it the engine would pass over rows it cannot write, and the surrounding transaction would
    // commit a partial result.
    db.execute(sql, dao::dbFailOnError, parameters);
}

// A write for the championship, asked inside its transaction: another program may have deleted
// the championship (or a loft a list still offers) since the window read it, and rows naming it
// would be orphans that a championship made later under the same key would take over.
void requireChampionship(dao::Database& db, int key)
{
    dao::requireStored(db, u("Mesterskaber"), u("Recordcounter"), Variant(key));
}

// The fields a copy takes over, in the order they are copied.
const QStringList& copiedFields()
{
    // Each name is read from the source row and set in the new one. A new criterion column has to
    // be entered here to survive a copy, and separately in unboundFields or checkFields to reach
    // the dialog.
    static const QStringList fields{
        u("Kun junior duer"), u("Kun sportsduer"), u("Medtag duer"), u("Design"), u("Kun årgang"),
        u("Antal_flyvninger"), u("Køn"), u("Anvend_mpm"), u("Medtag duer under min-mpm"), u("Type"),
        u("Kun_Begyndere"), u("Kun_Pensionister"), u("Kun_kode1"), u("Kun_kode2"), u("Kun_kode3"),
        u("Ekskl_Årgang"), u("Antal_L_flyvninger"), u("Antal_M_flyvninger"), u("Antal_S_flyvninger"),
        u("Antal_P_flyvninger"), u("Foreningsmarkering"), u("Ekskl_sportsduer"), u("TopProc")};
    return fields;
}

QString shown(const Variant& v)
{
    // Null and Empty are caught before the conversion, so a field without a value becomes an empty
    // text in the dialog and in the list items.
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

int keyOfRow(const dao::Recordset& rs, const char* field)
{
    return static_cast<int>(rs.value(QString::fromUtf8(field)).numberValue());
}

} // namespace

QString championshipListSource()
{
    // The computed columns carry names unlike the stored ones, such as XKun_Begyndere beside
    // Kun_begyndere, because Mesterskaber.* already brings every stored name into the result.
    // Names with spaces need the square brackets.
    return u("SELECT Mesterskaber.*, IIf([Kun junior duer], 'X', '') AS KunJuniorDuer, "
             "IIf([Kun_begyndere], 'X', '') AS XKun_Begyndere, IIf([Kun_pensionister], 'X', '') AS XKun_Pensionister, "
             "IIf([Kun sportsduer], 'X', '') AS KunSportsduer, IIf([Ekskl_Sportsduer], 'X', '') AS EksSportsduer, "
             "IIf([Kun_DM_Duer], 'X', '') AS KunDM, IIf([Anvend_mpm], 'X', '') AS Mpm, "
             "IIf([Medtag duer under min-mpm], 'X', '') AS AlleDuer FROM Mesterskaber ORDER BY Kode");
}

std::optional<int> copyChampionship(dao::Database& db, int sourceKey)
{
    // Read before the transaction starts, so a source that is gone ends the call with nothing
    // written.
    dao::Recordset source = snapshot(db, u("SELECT * FROM Mesterskaber WHERE Recordcounter = ?"), {Variant(sourceKey)});
    if (source.eof())
        return std::nullopt;
    return dao::transact(db, [&] {
        dao::Recordset rs = db.openRecordset(u("Mesterskaber"), dao::RecordsetType::Dynaset);
        rs.addNew();
        for (const QString& field : copiedFields())
            rs.setValue(field, source.value(field));
        rs.update();
        // After an update that follows addNew, the current record is not the added one. Moving to
        // lastModified makes the next line read the new row's key, which the code never sets
        // itself, instead of some other row's.
        rs.setBookmark(rs.lastModified());
        const int copy = keyOfRow(rs, "Recordcounter");
        // The order matters: in each of the three statements the first "?" is the new key in the
        // select list and the second is the old key in the WHERE clause. Copying 7 to 12 selects
        // the rows of 7 and inserts them with 12.
        const dao::Parameters keys{Variant(copy), Variant(sourceKey)};
        // Recordcounter in this table is the race's key, not the championship's, and is carried
        // over unchanged; only MesterskabsREF changes.
        run(db,
            u("INSERT INTO Mesterskabsdeltagere (Uge, Farvekode, Regi, Station, SlipDato, Sliptid, Recordcounter, "
              "MesterskabsREF, Design) SELECT Uge, Farvekode, Regi, Station, SlipDato, Sliptid, Recordcounter, ?, "
              "Design FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?"),
            keys);
        run(db,
            u("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) SELECT ?, Ringnummer FROM MesterskaberDuer "
              "WHERE Mesterskab = ?"),
            keys);
        run(db, u("INSERT INTO MesterskaberSlag (Mesterskab, Slag) SELECT ?, Slag FROM MesterskaberSlag WHERE Mesterskab = ?"),
            keys);
        return copy;
    });
}

// This one list drives both directions: shownChampionship fills the texts from it and
// saveChampionship writes back only texts whose field is in it.
const QStringList& unboundFields()
{
    static const QStringList fields{
        u("Foreningsmarkering"), u("Foreningsmarkering1"), u("Kun_kode1"), u("Kun_kode2"), u("Kun_kode3"),
        u("Kun årgang"), u("Ekskl_Årgang"), u("Køn"), u("Medtag duer"), u("TopProc"), u("Antal_flyvninger"),
        u("Antal_L_flyvninger"), u("Antal_M_flyvninger"), u("Antal_S_flyvninger"), u("Antal_P_flyvninger")};
    return fields;
}

// Only shownChampionship walks this list. saveChampionship writes whatever keys the checks hold,
// so they should come from here.
const QStringList& checkFields()
{
    static const QStringList fields{u("Kun junior duer"), u("Kun sportsduer"), u("Ekskl_sportsduer"),
                                    u("Kun_DM_Duer"), u("Medtag duer under min-mpm"), u("Kun_pensionister"),
                                    u("Kun_begyndere")};
    return fields;
}

// A field the row lacks reads as Null, so a row that does not exist gives empty texts, unticked
// boxes and the type "Point" rather than an error.
ChampionshipEdits shownChampionship(const ChampionshipRow& row)
{
    ChampionshipEdits shownRow;
    shownRow.kode = shown(row.value(u("Kode")));
    shownRow.tittel = shown(row.value(u("Tittel")));
    // A stored type that is Null or unknown already becomes "Point" here, so saving the shown
    // edits unchanged writes "Point" into the row.
    shownRow.type = normalisedType(shown(row.value(u("Type"))));
    for (const QString& field : checkFields()) {
        const Variant v = row.value(field);
        // The test is for non-zero, not for 1, because the engine stores a yes as -1.
        shownRow.checks.insert(field, !v.isNull() && v.numberValue() != 0);
    }
    for (const QString& field : unboundFields())
        shownRow.texts.insert(field, shown(row.value(field)));
    return shownRow;
}

// Copies every column out of the recordset, so the result stays usable after the recordset is
// closed. When no row has the key, nothing is set and exists() gives false.
ChampionshipRow readChampionshipRow(dao::Database& db, int key)
{
    ChampionshipRow row;
    dao::Recordset rs = snapshot(db, u("SELECT * FROM Mesterskaber WHERE Recordcounter = ?"), {Variant(key)});
    if (rs.eof())
        return row;
    for (int i = 0; i < rs.fieldCount(); ++i)
        row.set(rs.fieldName(i), rs.value(i));
    return row;
}

// Fields outside the edits, such as Anvend_mpm and Design, keep their stored values. An error on
// any field leaves the transaction by exception, before the update or the deletion can take
// effect.
void saveChampionship(dao::Database& db, int key, const ChampionshipEdits& edits)
{
    auto text = [](const QString& t) { return t.isEmpty() ? Variant::null() : Variant(t); };
    dao::transact(db, [&] {
        dao::Recordset rs = db.openRecordset(u("SELECT * FROM Mesterskaber WHERE Recordcounter = ?"),
                                             dao::RecordsetType::Dynaset, 0, {Variant(key)});
        // The row is looked up inside the transaction; if it was deleted while the dialog was
        // open, the save stops here instead of creating it anew.
        if (rs.eof())
            throw dao::DaoError::of(dao::jet::RecordDeleted);
        rs.edit();
        rs.setValue(u("Kode"), text(edits.kode));
        rs.setValue(u("Tittel"), text(edits.tittel));
        rs.setValue(u("Type"), text(edits.type));
        for (auto it = edits.checks.cbegin(); it != edits.checks.cend(); ++it)
            rs.setValue(it.key(), Variant(it.value()));
        // A field missing from the texts is left as stored, whereas one present with an empty text
        // is set to Null.
        for (const QString& field : unboundFields())
            if (edits.texts.contains(field))
                rs.setValue(field, text(edits.texts.value(field)));
        rs.update();
        // This runs at every save with the type "DM", not only when the type changes to it. It
        // comes after the update, so a row the database refuses keeps its races.
        if (isDmType(edits.type))
            run(db, u("DELETE FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?"), {Variant(key)});
    });
}

// The ID column has the form parseRaceItem takes apart: week, " - ", colour code, then the station
// in brackets. The & operator treats Null as empty text, so a race without a station still gets an
// item, ending in "()".
QString possibleRacesSource(int key)
{
    return u("SELECT Kapflyvninger.*, Kapflyvninger.Uge & ' - ' & Kapflyvninger.Farvekode & ' (' & "
             "Trim(Stationer.Navn) & ')' AS ID FROM Kapflyvninger LEFT JOIN Stationer ON Kapflyvninger.Station = "
             "Stationer.Stationsnr WHERE Kapflyvninger.RecordCounter NOT IN (SELECT Recordcounter FROM "
             "Mesterskabsdeltagere WHERE MesterskabsREF = %1) ORDER BY Kapflyvninger.Uge, Kapflyvninger.Farvekode")
        .arg(key);
}

// The inner join keeps only races enrolled under this key, while the left join still admits those
// without a station.
QString enrolledRacesSource(int key)
{
    // The enrolment's own field makes its row one the grid's record is read from, so that a look
    // in the file finds the record gone when the enrolment went, the race still there.
    return u("SELECT Kapflyvninger.*, Kapflyvninger.Station & ' - ' & Stationer.Navn AS Station2, "
             "Mesterskabsdeltagere.MesterskabsREF FROM "
             "(Kapflyvninger LEFT JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr) INNER JOIN "
             "Mesterskabsdeltagere ON Kapflyvninger.RecordCounter = Mesterskabsdeltagere.Recordcounter WHERE "
             "Mesterskabsdeltagere.MesterskabsREF = %1 ORDER BY Kapflyvninger.Uge, Kapflyvninger.Farvekode")
        .arg(key);
}

namespace {

// Adds one enrolment from the race's current row. Six fields are copied, and the race's own key
// goes into Recordcounter, which ties the enrolment to the race; enrolledRacesSource and
// removeRace depend on it.
void addChampionshipRace(dao::Recordset& target, const dao::Recordset& race, int key)
{
    target.addNew();
    for (const char* field : {"Uge", "Farvekode", "Regi", "Station", "SlipDato", "Sliptid"})
        target.setValue(QString::fromUtf8(field), race.value(QString::fromUtf8(field)));
    target.setValue(u("MesterskabsREF"), Variant(key));
    target.setValue(u("Recordcounter"), race.value(u("RecordCounter")));
    target.update();
}

} // namespace

namespace {
// A week that reads as a whole number is passed as a number, so " 17 " finds week 17; any other
// text is passed as it stands. The colour code must match in full, as parseRaceItem returns it.
dao::Recordset raceOfWeek(dao::Database& db, const QString& uge, const QString& farvekode)
{
    bool weekOk = false;
    const int week = uge.trimmed().toInt(&weekOk);
    return snapshot(db, u("SELECT * FROM Kapflyvninger WHERE Uge = ? AND Farvekode = ?"),
                    {weekOk ? Variant(week) : Variant(uge), Variant(farvekode)});
}
} // namespace

bool raceOfWeekStored(dao::Database& db, const QString& uge, const QString& farvekode)
{
    return !raceOfWeek(db, uge, farvekode).eof();
}

int enrolRace(dao::Database& db, int key, const QString& uge, const QString& farvekode)
{
    // The race is looked up before the transaction, so a missing race raises its error before
    // anything is written. The snapshot stays on this row, which supplies both the copied fields
    // and the returned key.
    dao::Recordset race = raceOfWeek(db, uge, farvekode);
    if (race.eof())
        throw dao::DaoError(3021, u("Der er ingen aktuel post."));
    dao::transact(db, [&] {
        requireChampionship(db, key);
        dao::Recordset target = db.openRecordset(u("SELECT * FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?"),
                                                 dao::RecordsetType::Dynaset, 0, {Variant(key)});
        addChampionshipRace(target, race, key);
    });
    return keyOfRow(race, "RecordCounter");
}

// Both keys are needed: the race key alone would take the race out of other championships too. A
// pair that is not enrolled deletes nothing and raises no error.
void removeRace(dao::Database& db, int key, int raceKey)
{
    run(db, u("DELETE FROM Mesterskabsdeltagere WHERE MesterskabsREF = ? AND Recordcounter = ?"),
        {Variant(key), Variant(raceKey)});
}

void generateRaces(dao::Database& db, int key, int button)
{
    static const char* const kinds[] = {"LMU = 'L' AND ", "LMU = 'M' AND ", "(LMU = 'L' OR LMU = 'M') AND ", ""};
    // The two comparisons together drop 91 and 92: "90" passes the second, "95" the first, "91"
    // and "92" neither. A race without a colour code compares as Null and is dropped too, even for
    // button 3. A button outside 0 to 3 is taken as the nearest of them.
    const QString sql = u("SELECT * FROM Kapflyvninger WHERE %1(Left(Farvekode, 2) > '92' OR Left(Farvekode, 2) < '91') "
                          "ORDER BY Uge, Farvekode")
                            .arg(QString::fromUtf8(kinds[qBound(0, button, 3)]));
    dao::transact(db, [&] {
        requireChampionship(db, key);
        // Emptying and refilling share one transaction, so an error halfway brings the former
        // races back. Deleting first also keeps the new rows from clashing with old enrolments of
        // the same race.
        run(db, u("DELETE FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?"), {Variant(key)});
        dao::Recordset target = db.openRecordset(u("SELECT * FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?"),
                                                 dao::RecordsetType::Dynaset, 0, {Variant(key)});
        for (dao::Recordset races = snapshot(db, sql); !races.eof(); races.moveNext())
            addChampionshipRace(target, races, key);
    });
}

// The left join keeps an entry whose loft is gone; its name is Null, which gives an item such as
// "12 - ". removeLofts relies on that empty name.
QStringList participatingLofts(dao::Database& db, int key)
{
    QStringList items;
    dao::Recordset rs = snapshot(db,
                                 u("SELECT MesterskaberSlag.Slag, Slag.Navn FROM MesterskaberSlag LEFT JOIN Slag ON "
                                   "MesterskaberSlag.Slag = Slag.Kodenr WHERE Mesterskab = ? ORDER BY MesterskaberSlag.Slag"),
                                 {Variant(key)});
    for (; !rs.eof(); rs.moveNext())
        items << QStringLiteral("%1 - %2").arg(shown(rs.value(0)), shown(rs.value(1)));
    return items;
}

// The complement of participatingLofts, in the same item form, but read from the register, so a
// loft that is gone cannot appear.
QStringList otherLofts(dao::Database& db, int key)
{
    QStringList items;
    dao::Recordset rs = snapshot(db,
                                 u("SELECT Kodenr, Navn FROM Slag WHERE Kodenr NOT IN (SELECT Slag FROM MesterskaberSlag "
                                   "WHERE Mesterskab = ?) ORDER BY Kodenr"),
                                 {Variant(key)});
    for (; !rs.eof(); rs.moveNext())
        items << QStringLiteral("%1 - %2").arg(shown(rs.value(0)), shown(rs.value(1)));
    return items;
}

// The first loft that fails its check ends the loop by exception and takes back those inserted
// before it.
void addLofts(dao::Database& db, int key, const QList<LoftAsRead>& lofts)
{
    dao::transact(db, [&] {
        requireChampionship(db, key);
        for (const LoftAsRead& loft : lofts) {
            // The loft chosen, not another one that took its number meanwhile.
            requireLoftAsRead(db, loft);
            run(db, u("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (?, ?)"), {Variant(key), Variant(loft.kodenr)});
        }
    });
}

// One statement picks the lofts as they are stored at that moment, so no list items need checking.
// The subquery leaves out those already entered, and both marks take the same key.
void addAllLofts(dao::Database& db, int key)
{
    dao::transact(db, [&] {
        requireChampionship(db, key);
        run(db,
            u("INSERT INTO MesterskaberSlag (Mesterskab, Slag) SELECT ?, Kodenr FROM Slag WHERE Kodenr NOT IN "
              "(SELECT Slag FROM MesterskaberSlag WHERE Mesterskab = ?)"),
            {Variant(key), Variant(key)});
    });
}

void removeLofts(dao::Database& db, int key, const QList<LoftAsRead>& lofts)
{
    dao::transact(db, [&] {
        for (const LoftAsRead& loft : lofts) {
            // The entry the person chose, not another loft that took its number meanwhile.
            dao::requireAsRead(db, {u("MesterskaberSlag"), {{u("Mesterskab"), Variant(key)}, {u("Slag"), Variant(loft.kodenr)}}});
            // A named item must still match its loft. An item with an empty name passes only while
            // no loft has the number: "12 - " is refused once a loft 12 is stored.
            if (!loft.navn.isEmpty())
                requireLoftAsRead(db, loft);
            else if (dao::recordStored(db, u("Slag"), u("Kodenr"), Variant(loft.kodenr)))
                throw dao::DaoError::of(dao::jet::RecordDeleted);
            run(db, u("DELETE FROM MesterskaberSlag WHERE Mesterskab = ? AND Slag = ?"), {Variant(key), Variant(loft.kodenr)});
        }
    });
}

void removeAllLofts(dao::Database& db, int key)
{
    run(db, u("DELETE FROM MesterskaberSlag WHERE Mesterskab = ?"), {Variant(key)});
}

// Carries out what loftChange decided. The chosen lofts matter only for Add and Remove; the two
// moves for all lofts work from the tables.
void changeLofts(dao::Database& db, int key, const LoftChange& change)
{
    switch (change.move) {
    case LoftMove::AddAll:
        addAllLofts(db, key);
        break;
    case LoftMove::Add:
        addLofts(db, key, change.chosen);
        break;
    case LoftMove::Remove:
        removeLofts(db, key, change.chosen);
        break;
    case LoftMove::RemoveAll:
        removeAllLofts(db, key);
        break;
    }
}

// Sorting by the last four characters puts 123-95-0042 before 045-94-0100; the whole number
// decides only between equal serials.
QStringList championshipRings(dao::Database& db, int key)
{
    QStringList rings;
    dao::Recordset rs = snapshot(db,
                                 u("SELECT Ringnummer FROM MesterskaberDuer WHERE Mesterskab = ? "
                                   "ORDER BY Right(Ringnummer, 4), Ringnummer"),
                                 {Variant(key)});
    for (; !rs.eof(); rs.moveNext())
        rings << shown(rs.value(0));
    return rings;
}

// The checks run from cheapest to most specific and the first that fails gives the answer: form,
// then inventory, then enrolment. A refusal is a return value and writes nothing, while a
// championship that is gone raises an error.
RingAddition addRing(dao::Database& db, int key, const QString& ring)
{
    if (!isRingNumber(ring))
        return RingAddition::NotARingNumber;
    if (snapshot(db, u("SELECT [Ring nummer] FROM Duebestand WHERE [Ring nummer] = ?"), {Variant(ring)}).eof())
        return RingAddition::NotInInventory;
    if (!snapshot(db, u("SELECT Ringnummer FROM MesterskaberDuer WHERE Mesterskab = ? AND Ringnummer = ?"),
                  {Variant(key), Variant(ring)})
             .eof())
        return RingAddition::AlreadyEnrolled;
    dao::transact(db, [&] {
        requireChampionship(db, key);
        run(db, u("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) VALUES (?, ?)"), {Variant(key), Variant(ring)});
    });
    return RingAddition::Added;
}

QString ringAdditionMessage(RingAddition outcome)
{
    switch (outcome) {
    case RingAddition::NotARingNumber:
        return u("Angiv ringnummer.");
    case RingAddition::NotInInventory:
        return u("Ringnummer er ikke oprettet i duebestanden.");
    case RingAddition::AlreadyEnrolled:
        return u("Ringnummer er allerede tilmeldt mesterskabet.");
    case RingAddition::Added:
        break;
    }
    return {};
}

// All the rings go or none does. A ring no longer enrolled matches no row and does not stop the
// others.
void removeRings(dao::Database& db, int key, const QStringList& rings)
{
    dao::transact(db, [&] {
        for (const QString& ring : rings)
            run(db, u("DELETE FROM MesterskaberDuer WHERE Mesterskab = ? AND Ringnummer = ?"),
                {Variant(key), Variant(ring)});
    });
}

void removeAllRings(dao::Database& db, int key)
{
    run(db, u("DELETE FROM MesterskaberDuer WHERE Mesterskab = ?"), {Variant(key)});
}

} // namespace pv::champs
