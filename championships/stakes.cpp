/*
 * Reads and writes the stakes rows, the settings row and each loft's championship picks through
 * recordsets and SQL with bound values. Stored values reach the caller as plain text, Null and
 * empty both as an empty text, and go back as text, Null or "0". For the championship, loadDmRaces
 * builds the list, loadDmChoice adds one loft's distances and marks, calcDmTotals and
 * confirmDmMinimums judge the marks, and saveDmChoice replaces what is stored. The callers hold
 * the state between these calls; only the constant field and code lists are kept here.
 */
#include "championships/stakes.h"

#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <algorithm>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Null and an empty value both become an empty text, so callers can compare stored and typed
// values as strings without a separate Null case.
QString plain(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// The way back from plain(): an empty text is stored as Null, so a field that was read as empty
// and not touched is not turned into a value.
Variant textOrNull(const QString& text)
{
    return text.isEmpty() ? Variant::null() : Variant(text);
}

void run(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    db.execute(sql, dao::dbFailOnError, parameters);
}

} // namespace

// ---- stakes -------------------------------------------------------------------------------------

const QStringList& stakeFields()
{
    // Built once, on the first call, as A_Klasse1 to A_Klasse6, B_Klasse1 to B_Klasse6 and then
    // the five single fields, 17 in all. The names are used directly as column names of Indskud.
    static const QStringList fields = [] {
        QStringList f;
        for (const char* game : {"A_Klasse", "B_Klasse"})
            for (int i = 1; i <= 6; ++i)
                f << QString::fromUtf8(game) + QString::number(i);
        f << u("KL_P") << u("KL_E") << u("Slagspil") << u("KL_Z") << u("KL_R");
        return f;
    }();
    return fields;
}

// No row and a row of blanks are different answers: the first gives nullopt, the second a hash
// that holds each stake field with an empty text.
std::optional<QHash<QString, QString>> readStakes(dao::Database& db, const QString& regi)
{
    dao::Recordset rs = db.openRecordset(u("SELECT * FROM Indskud WHERE Regi = ?"), dao::RecordsetType::Snapshot,
                                         dao::dbReadOnly, {Variant(regi)});
    if (rs.eof())
        return std::nullopt;
    QHash<QString, QString> texts;
    for (const QString& field : stakeFields())
        texts.insert(field, plain(rs.value(field)));
    return texts;
}

void saveSectionStakes(dao::Database& db, const QHash<QString, QString>& texts)
{
    dao::transact(db, [&] {
        // Opened without the snapshot and read-only arguments the reading functions pass, because
        // this row is edited.
        dao::Recordset rs = db.openRecordset(u("SELECT * FROM Indskud WHERE Regi = 'Sektion'"));
        if (rs.eof())
            return;
        rs.edit();
        for (const QString& field : stakeFields()) {
            // A field missing from texts keeps its stored value, so a caller may pass just the
            // stakes that changed.
            if (texts.contains(field)) {
                // Spaces pass the box's leave check; stored, they are a blank stake.
                const QString text = texts.value(field);
                // Trimming only decides whether the text is blank: three spaces become "0", while
                // " 25" is handed on with its space. The test is needed here because blankStake
                // itself takes no more than one space as blank.
                rs.setValue(field, Variant(blankStake(text.trimmed().isEmpty() ? QString() : text)));
            }
        }
        rs.update();
    });
}

QString blankStake(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(" ") ? u("0") : text;
}

// ---- prize templates ----------------------------------------------------------------------------

Variant nextTemplateRow(dao::Database& db, const QString& table)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Max(Række) FROM [%1]").arg(table),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // Max over an empty table still returns one row, holding Null, so no eof() test is needed:
    // Null gives 1, a highest row of 7 gives 8. The number is not reserved, so a second call
    // before the new line is stored returns the same one.
    const Variant highest = rs.value(0);
    return Variant(highest.isNull() || highest.isEmpty() ? 1 : CLng(highest) + 1);
}

// ---- settings -----------------------------------------------------------------------------------

const QList<int>& pointColourCodes()
{
    static const QList<int> codes{81, 82, 83, 84, 85, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};
    return codes;
}

QString maxPointField(int cc)
{
    return u("MestPoint") + QString::number(cc);
}

QString stepPigeonsField(int cc)
{
    return u("SE_PointPrSlag") + QString::number(cc);
}

QString stepField(int cc)
{
    return u("SE_PointStep") + QString::number(cc);
}

// Works on a copy and returns the pair with both boxes filled or both empty. Pigeons "3" with an
// empty step gives step "1"; empty pigeons with step "5" clears the step. A space counts as
// filled, since only isEmpty() is tested.
StepPoints afterLeavingPigeons(StepPoints boxes)
{
    if (boxes.pigeons.isEmpty())
        boxes.step.clear();
    else if (boxes.step.isEmpty())
        boxes.step = u("1");
    return boxes;
}

// The mirror of afterLeavingPigeons, with "2" as the filled-in value: here the step box just left
// decides and the pigeons box follows.
StepPoints afterLeavingStep(StepPoints boxes)
{
    if (boxes.step.isEmpty())
        boxes.pigeons.clear();
    else if (boxes.pigeons.isEmpty())
        boxes.pigeons = u("2");
    return boxes;
}

QHash<QString, QString> readSettings(dao::Database& db)
{
    QHash<QString, QString> texts;
    dao::Recordset rs = db.openRecordset(u("Markering"), dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (rs.eof())
        return texts;
    // Takes whatever columns the table has, so a new settings column appears here under its own
    // name without a change to this code.
    for (int i = 0; i < rs.fieldCount(); ++i)
        texts.insert(rs.fieldName(i), plain(rs.value(i)));
    return texts;
}

QList<int> saveSettings(dao::Database& db, const QHash<QString, QString>& typed, const QHash<QString, bool>& checks)
{
    return dao::transact(db, [&] {
        QList<int> marked;
        // Every settings box holds a number, and its leave check lets spaces pass: they are
        // stored as none, as an emptied box is, and alter no race.
        QHash<QString, QString> texts = typed;
        // Iterating a QHash by reference visits its values. The first write access detaches this
        // copy, so the caller's typed texts stay as they were.
        for (QString& text : texts)
            if (text.trimmed().isEmpty())
                text.clear();
        dao::Recordset rs = db.openRecordset(u("Markering"));
        if (rs.eof())
            return marked;
        // Must run before rs.edit() and the writes below, because it compares the typed texts with
        // what the row still holds. The comparison is by text, so another spelling of the same
        // number also counts as a change.
        for (int cc : pointColourCodes()) {
            for (const QString& field : {maxPointField(cc), stepPigeonsField(cc), stepField(cc)}) {
                if (texts.contains(field) && texts.value(field) != plain(rs.value(field))) {
                    // Races are matched on the first two characters of their colour code: a
                    // changed MestPoint81 marks each race whose code begins with 81.
                    run(db, u("UPDATE Kapflyvninger SET Beregn = True WHERE Left(Farvekode, 2) = ?"),
                        {Variant(QString::number(cc))});
                    marked << cc;
                    // One differing box is enough. Stopping here runs the update once per colour
                    // code and keeps the code from being listed twice in the result.
                    break;
                }
            }
        }
        rs.edit();
        // The keys are used as column names, so each must be a field of Markering. Fields that are
        // in neither hash are left alone.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            rs.setValue(it.key(), textOrNull(it.value()));
        for (auto it = checks.cbegin(); it != checks.cend(); ++it)
            rs.setValue(it.key(), Variant(it.value()));
        rs.update();
        return marked;
    });
}

void markEveryRace(dao::Database& db)
{
    run(db, u("UPDATE Kapflyvninger SET Beregn = True"));
}

// ---- national-championship choice ---------------------------------------------------------------

QStringList dmLoftEntries(dao::Database& db)
{
    QStringList entries;
    dao::Recordset rs = db.openRecordset(u("SELECT Kodenr, Navn FROM Slag WHERE NOT Temp ORDER BY Kodenr"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // The number is padded to two digits, so loft 7 reads "07 - " and its name. findDmLoft relies
    // on this when it compares the first two characters, and dmLoftNumber on the " - ".
    for (; !rs.eof(); rs.moveNext())
        entries << QStringLiteral("%1 - %2")
                       .arg(static_cast<int>(rs.value(0).numberValue()), 2, 10, QLatin1Char('0'))
                       .arg(plain(rs.value(1)));
    return entries;
}

// Two searches share one pass. A number match returns at once, even when earlier entries contained
// the text; the contained-text search has to see the whole list before it can tell one hit from
// several.
QString findDmLoft(const QStringList& entries, const QString& text, bool numberMatch)
{
    QString remembered;
    int found = 0;
    for (const QString& entry : entries) {
        if (numberMatch && (text.size() == 1 || text.size() == 2) && entry.size() >= 2) {
            // One typed character is compared with the entry's second, so "7" takes "07 - ...";
            // two are compared with the first two. The first fitting entry wins, which makes the
            // order of the list matter.
            const QString head = text.size() == 1 ? entry.mid(1, 1) : entry.left(2);
            if (head.compare(text, Qt::CaseInsensitive) == 0)
                return entry;
        }
        // found counts each hit, but only the first is remembered; a second hit makes the result
        // empty. An empty text is contained in every entry, so callers should deal with it
        // beforehand.
        if (entry.contains(text, Qt::CaseInsensitive) && found++ == 0)
            remembered = entry;
    }
    return found == 1 ? remembered : QString();
}

// "07 - Navn" and a typed "7" both give 7. A text whose leading part is not a whole number gives
// 0, as toInt() does on failure.
int dmLoftNumber(const QString& text)
{
    const int dash = text.indexOf(QStringLiteral(" - "));
    return (dash < 0 ? text : text.left(dash)).trimmed().toInt();
}

QList<DmRace> loadDmRaces(dao::Database& db)
{
    QList<DmRace> races;
    // LMU is tested for Null separately because in SQL Null <> 'U' is not true and would drop
    // those races. The left join keeps a race whose station is not in Stationer; its station name
    // is then empty.
    dao::Recordset rs = db.openRecordset(
        u("SELECT Kapflyvninger.Recordcounter, Uge, Farvekode, Station, Stationer.Navn, LMU FROM Kapflyvninger "
          "LEFT JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr WHERE Regi = 'Qvn' AND "
          "(LMU IS NULL OR LMU <> 'U') ORDER BY Uge, Farvekode"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        DmRace race;
        race.recordcounter = static_cast<int>(rs.value(0).numberValue());
        race.uge = static_cast<int>(rs.value(1).numberValue());
        race.farvekode = plain(rs.value(2)).left(2);
        race.stationNavn = plain(rs.value(4));
        race.lmu = plain(rs.value(5));
        // afstand and valgt still have their defaults here; loadDmChoice fills them for a loft.
        races << race;
    }
    return races;
}

// Uses the same Regi and LMU conditions as loadDmRaces. The two must change together, or
// saveDmChoice would refuse races the list offers.
bool dmRaceOffered(dao::Database& db, int recordcounter)
{
    return !db.openRecordset(u("SELECT RecordCounter FROM Kapflyvninger WHERE RecordCounter = ? AND Regi = 'Qvn' AND "
                               "(LMU IS NULL OR LMU <> 'U')"),
                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(recordcounter)})
                .eof();
}

void loadDmChoice(dao::Database& db, QList<DmRace>& races, std::optional<int> loft)
{
    // Cleared before the test for a loft, so nothing of the previously shown loft remains when
    // none is chosen or when the new one lacks a distance.
    for (DmRace& race : races) {
        race.afstand = 0;
        race.valgt = false;
    }
    if (!loft)
        return;
    // Returns a pointer into races, valid because the list is not resized while it is in use. A
    // stored race that is no longer in the list gives nullptr and is passed over.
    auto first = [&races](int key) -> DmRace* {
        for (DmRace& race : races)
            if (race.recordcounter == key)
                return &race;
        return nullptr;
    };
    dao::Recordset distances = db.openRecordset(
        u("SELECT Kapflyvninger.RecordCounter, Afstand FROM Kapflyvninger INNER JOIN Afstandsliste ON "
          "Kapflyvninger.Station = Afstandsliste.Stationsnr WHERE SlagRef = ? AND Regi = 'Qvn' AND "
          "(LMU IS NULL OR LMU <> 'U')"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(*loft)});
    for (; !distances.eof(); distances.moveNext())
        if (DmRace* race = first(static_cast<int>(distances.value(0).numberValue())))
            race->afstand = distances.value(1).numberValue(); // Null reads 0
    dao::Recordset chosen = db.openRecordset(
        u("SELECT Kapflyvning FROM DMKapflyvningerSlag WHERE Mesterskab = 'DM' AND Slag = ?"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(*loft)});
    for (; !chosen.eof(); chosen.moveNext())
        if (DmRace* race = first(static_cast<int>(chosen.value(0).numberValue())))
            race->valgt = true;
}

// Unmarked races count for nothing. Marked races L 1200, O 1000 and M 600 give two long races and
// a distance of 2800, which is below both minimums.
DmTotals calcDmTotals(const QList<DmRace>& races)
{
    DmTotals totals;
    for (const DmRace& race : races) {
        if (!race.valgt)
            continue;
        if (race.lmu == QLatin1String("L") || race.lmu == QLatin1String("O"))
            ++totals.longRaces;
        totals.distance += race.afstand;
    }
    return totals;
}

bool confirmDmMinimums(const QList<DmRace>& races)
{
    const bool any = std::any_of(races.cbegin(), races.cend(), [](const DmRace& r) { return r.valgt; });
    if (!any)
        return true;
    const DmTotals totals = calcDmTotals(races);
    auto ask = [](const char* text) {
        return msgBox(QString::fromUtf8(text), Buttons::OkCancel, Icon::Critical, QStringLiteral("Fejl"), 2) == Answer::Ok;
    };
    // The questions come in turn, and Cancel at the first skips the second. Exactly three long
    // races or exactly 4500 km asks nothing, since both limits are strict comparisons.
    if (totals.tooFewLongRaces() && !ask("Mindst tre langflyvninger skal vælges."))
        return false;
    if (totals.tooShort() && !ask("Samlet afstand skal mindst være 4500 km."))
        return false;
    return true;
}

void saveDmChoice(dao::Database& db, int loft, const QList<DmRace>& races)
{
    dao::transact(db, [&] {
        // Deleting first lets the inserts start from an empty choice, and with no race marked it
        // simply clears the loft. It shares the transaction with the inserts, so the exception
        // below also brings the old choice back.
        run(db, u("DELETE FROM DMKapflyvningerSlag WHERE Mesterskab = 'DM' AND Slag = ?"), {Variant(loft)});
        for (const DmRace& race : races) {
            if (!race.valgt)
                continue;
            // The list may have been read before the race was deleted or made a 'U' race.
            if (!dmRaceOffered(db, race.recordcounter))
                throw RuntimeError(kRaceGone, u("Kapflyvningen i uge %1 med farvekode %2 findes ikke længere. "
                                                "Valget er ikke gemt.")
                                                  .arg(race.uge, 2, 10, QLatin1Char('0'))
                                                  .arg(race.farvekode));
            run(db, u("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', ?, ?)"),
                {Variant(loft), Variant(race.recordcounter)});
        }
    });
}

} // namespace pv::champs
