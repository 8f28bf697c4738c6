/*
 * Reads a federation file divided into [SECTION] blocks and stores its fixed-width lines in the
 * club database. storeSectionedFile walks the text line by line: a header picks a SectionReader
 * through readerFor and starts it, and the lines up to the next header go to that reader's
 * record(). The readers map positions to columns through the layout tables and applyLayout,
 * choosing between tables by line length where a format varies. PassState carries the database,
 * the kind of data, the defaults for new races and the collected messages from one reader to the
 * next.
 */
#include "federation_import/sectioned_file.h"

#include "core/helpers.h"
#include "federation_import/fetch.h"
#include "federation_import/field_rules.h"
#include "federation_import/import_items.h"
#include "federation_import/record_layout.h"
#include "platform/dao/database.h"
#include "platform/dao/dao_error.h"
#include "platform/files/disk_full.h"

#include <map>
#include <memory>

namespace pv::fedimport {

namespace {

// ---- [SLAG] ------------------------------------------------------------------------------------

// Loft record: the columns after number, name, marking and beginner flag, as the line grows.
const Layout kLoftLayout = {
    {"Længde_grader", 22, 24, Rule::NumberUnlessBlank, 45},
    {"Længde_min", 25, 27, Rule::NumberUnlessBlank, 45},
    {"Længde_sek", 28, 30, Rule::NumberUnlessBlank, 45},
    {"Længde_100_dele_sek", 31, 33, Rule::NumberUnlessBlank, 45},
    {"Bredde_grader", 34, 36, Rule::NumberUnlessBlank, 45},
    {"Bredde_min", 37, 39, Rule::NumberUnlessBlank, 45},
    {"Bredde_sek", 40, 42, Rule::NumberUnlessBlank, 45},
    {"Bredde_100_dele_sek", 43, 45, Rule::NumberUnlessBlank, 45},
    {"Sektion", 46, 47, Rule::TextNullIfBlank, 47},
    {"Område", 48, 52, Rule::TrimmedNullIfBlank, 52},
    {"CHR", 53, 62, Rule::TrimmedNullIfBlank, 62},
};

// ---- [AFSTANDE], [STATIONER], [NATTIDER], [KM-FAKTORER] -----------------------------------------

const Layout kDistanceLayout = {
    {"SlagRef", 1, 2, Rule::Number},
    {"Stationsnr", 3, 5, Rule::Text},
    {"Afstand", 6, 12, Rule::Thousandths},
};

// The eight coordinate fields share the minimum 44, the last position of the group, so a shorter
// line stores number and name but no partial coordinates.
const Layout kStationLayout = {
    {"Stationsnr", 1, 3, Rule::Text},
    {"Navn", 4, 20, Rule::Text},
    {"Længde_grader", 21, 23, Rule::NumberUnlessBlank, 44},
    {"Længde_min", 24, 26, Rule::NumberUnlessBlank, 44},
    {"Længde_sek", 27, 29, Rule::NumberUnlessBlank, 44},
    {"Længde_100_dele_sek", 30, 32, Rule::NumberUnlessBlank, 44},
    {"Bredde_grader", 33, 35, Rule::NumberUnlessBlank, 44},
    {"Bredde_min", 36, 38, Rule::NumberUnlessBlank, 44},
    {"Bredde_sek", 39, 41, Rule::NumberUnlessBlank, 44},
    {"Bredde_100_dele_sek", 42, 44, Rule::NumberUnlessBlank, 44},
};

// The fields differ in width: Start takes four positions, Slut and Total three each.
const Layout kNightLayout = {
    {"Uge", 1, 2, Rule::Number},
    {"Start", 3, 6, Rule::Number},
    {"Slut", 7, 9, Rule::Number},
    {"Total", 10, 12, Rule::Number},
};

// Faktor is spelled in thousandths, so 0001250 at positions 5 to 11 is stored as 1.25.
const Layout kFactorLayout = {
    {"KM", 1, 4, Rule::Number},
    {"Faktor", 5, 11, Rule::Thousandths},
};

// ---- [INDSKUD] ---------------------------------------------------------------------------------

const Layout kClassStakes = {
    {"A_Klasse1", 1, 2, Rule::Number},   {"A_Klasse2", 3, 4, Rule::Number},
    {"A_Klasse3", 5, 6, Rule::Number},   {"A_Klasse4", 7, 8, Rule::Number},
    {"A_Klasse5", 9, 10, Rule::Number},  {"A_Klasse6", 11, 12, Rule::Number},
    {"B_Klasse1", 13, 14, Rule::Number}, {"B_Klasse2", 15, 16, Rule::Number},
    {"B_Klasse3", 17, 18, Rule::Number}, {"B_Klasse4", 19, 20, Rule::Number},
    {"B_Klasse5", 21, 22, Rule::Number}, {"B_Klasse6", 23, 24, Rule::Number},
};

// Section data: always the long layout through position 39.
const Layout kSectionGameStakes = {
    {"KL_P", 25, 27, Rule::Number}, {"KL_E", 28, 30, Rule::Number}, {"Slagspil", 31, 33, Rule::Number},
    {"KL_Z", 34, 36, Rule::Number}, {"KL_R", 37, 39, Rule::Number},
};

// Federation data: long layout from 36 characters, zone and DM game from 39.
const Layout kFederationGameStakesLong = {
    {"KL_P", 25, 27, Rule::Number}, {"KL_E", 28, 30, Rule::Number}, {"Slagspil", 31, 33, Rule::Number},
    {"KL_Z", 34, 36, Rule::Number, 39}, {"KL_R", 37, 39, Rule::Number, 39},
};
// Each amount has two positions here instead of three, so Slagspil sits at 29-30 rather than
// 31-33. KL_Z and KL_R are not listed and keep their values.
const Layout kFederationGameStakesShort = {
    {"KL_P", 25, 26, Rule::Number}, {"KL_E", 27, 28, Rule::Number}, {"Slagspil", 29, 30, Rule::Number},
};

// Federation limits into the first Markering row, from 59 characters.
const Layout kSportLimits = {
    {"Sport_Qvn_L", 40, 41, Rule::Number}, {"Sport_Qvn_M", 42, 43, Rule::Number}, {"Sport_Qvn", 44, 45, Rule::Number},
};
// The three Max_DM columns take positions 46 to 51, which moves both speeds six positions to the
// right compared with the short form.
const Layout kLimitsLong = { // 65 characters or more
    {"Max_DM_marathon", 46, 47, Rule::Number}, {"Max_DM_lang", 48, 49, Rule::Number},
    {"Max_DM_mellem", 50, 51, Rule::Number},   {"Hastighed_9192", 52, 58, Rule::ThousandthsOrZero},
    {"Hastighed_Andre", 59, 65, Rule::ThousandthsOrZero},
};
// The same two speed columns as in the long form, starting at 46 instead of 52. The Max_DM columns
// are left as they are.
const Layout kLimitsShort = { // 59 to 64 characters
    {"Hastighed_9192", 46, 52, Rule::ThousandthsOrZero}, {"Hastighed_Andre", 53, 59, Rule::ThousandthsOrZero},
};

// ---- [KAPFLYVNINGER] ---------------------------------------------------------------------------

const Layout kRaceFixed = {
    {"Station", 5, 7, Rule::Text},
    {"Gebyr", 8, 12, Rule::Number},
    {"Kl_P", 14, 14, Rule::Flag},
    {"Kl_E", 15, 15, Rule::Flag},
};
// Kl_Z and Kl_R have no position in this form, so an existing race keeps its values for them.
const Layout kRaceFlagsShort = { // fewer than 20 characters
    {"Slagspil_S", 16, 16, Rule::Flag}, {"Slagspil_A", 17, 17, Rule::Flag},
    {"Slagspil_U", 18, 18, Rule::Flag}, {"Slagspil_X", 19, 19, Rule::Flag},
};
// Position 16 is Kl_Z here but Slagspil_S in the short form, so the two tables must not be mixed.
// A line of exactly 20 characters has no position 21, and Slagspil_X is then stored as false.
const Layout kRaceFlagsLong = { // 20 characters or more
    {"Kl_Z", 16, 16, Rule::Flag},       {"Kl_R", 17, 17, Rule::Flag},
    {"Slagspil_S", 18, 18, Rule::Flag}, {"Slagspil_A", 19, 19, Rule::Flag},
    {"Slagspil_U", 20, 20, Rule::Flag}, {"Slagspil_X", 21, 21, Rule::Flag},
};
// MaxAntDuer and MaxAntSport share the minimum 27, so a line sets both or neither.
const Layout kRaceLimits = {
    {"MaxAntDuer", 22, 24, Rule::NullIfBlank, 27},
    {"MaxAntSport", 25, 27, Rule::NullIfBlank, 27},
    {"MaxAntMark", 28, 30, Rule::NullIfBlank, 30},
};
// From position 31 the record's length alone decides the layout.
const Layout kRaceTail33 = {{"MaxAntDM", 31, 33, Rule::NullIfBlank}};  // 33 or 34
// These positions overlap the ones MaxAntDM has in the neighbouring forms, which is why the tail
// is chosen as a whole and not field by field.
const Layout kRaceTail35 = {{"GebyrSlag", 31, 35, Rule::Number}};      // 35 to 37
const Layout kRaceTail38 = {{"MaxAntDM", 31, 33, Rule::NullIfBlank}, {"GebyrSlag", 34, 38, Rule::Number}};

// Picks the columns from position 31 on by line length, testing the longest form first because
// each test is a lower bound. A length of 36 fails 38, passes 35 and gives GebyrSlag at 31-35.
// Below 33 the layout is empty and applyLayout sets nothing.
const Layout& raceTail(int length)
{
    // Static because the function returns a reference, which must outlive the call.
    static const Layout none;
    if (length >= 38)
        return kRaceTail38;
    if (length >= 35)
        return kRaceTail35;
    if (length >= 33)
        return kRaceTail33;
    return none;
}

// Expands a two-digit code to the text stored in Farvekode, and returns an unlisted code
// unchanged. Each text begins with its own code; RaceReader::findRace depends on that when it
// looks for "88" and has to find "88 - QVN".
QString colourCodeText(const QString& code)
{
    static const std::map<QString, const char*> texts = {
        {"81", "81 - Privat"},       {"82", "82 - Privat"},     {"83", "83 - Privat"},
        {"84", "84 - Privat"},       {"85", "85 - Privat"},     {"88", "88 - QVN"},
        {"89", "89 - Grå skema"},    {"90", "90 - Sport"},      {"91", "91 - Orange skema"},
        {"92", "92 - Grøn skema"},   {"93", "93 - Hvid skema"}, {"94", "94 - Rød skema"},
        {"95", "95 - Blå skema"},    {"96", "96 - Gul skema"},  {"97", "97 - Privat"},
        {"98", "98 - Privat"},       {"99", "99 - Privat"},
    };
    const auto it = texts.find(code);
    return it == texts.end() ? code : QString::fromUtf8(it->second);
}

// Any other character, or a missing position, gives an empty Variant, which the caller takes as a
// sign to leave LMU alone.
Variant raceKind(QStringView digit)
{
    if (digit == QStringLiteral("1")) return Variant("L");
    if (digit == QStringLiteral("2")) return Variant("M");
    if (digit == QStringLiteral("3")) return Variant("U");
    if (digit == QStringLiteral("4")) return Variant("O");
    return Variant();
}

// ---- the readers -------------------------------------------------------------------------------

struct PassState {
    // Borrowed for the length of the pass; the readers open their recordsets on it.
    dao::Database& db;
    bool sectionData;
    // This value and the next are read from Markering once before the first line and copied into
    // newly added races. They stay Null when that table has no row.
    Variant fastTillaeg = Variant::null();
    Variant tillaegPerDue = Variant::null();
    MainPassResult result;
};

// One reader serves one section: start() runs once at the header, then record() once per line
// until the next header replaces the reader. A section that appears twice gets a fresh reader and
// a second start().
class SectionReader {
public:
    // The readers are destroyed through a pointer to this base, so the destructor has to be
    // virtual.
    virtual ~SectionReader() = default;
    virtual void start(PassState&) {}
    virtual void record(PassState& state, const RecordReader& record) = 0;
};

// Opens a table recordset, keyed by its primary key when `indexed`.
dao::Recordset openTable(dao::Database& db, const QString& table, bool indexed)
{
    dao::Recordset rs = db.openRecordset(table, dao::RecordsetType::Table);
    // seek() works on the current index, so a caller that means to seek must pass true for
    // `indexed`.
    if (indexed)
        rs.setIndex(QStringLiteral("PrimaryKey"));
    return rs;
}

// Edits the first row of a table, or adds one (with `key` set) when it has none.
void editFirstRow(dao::Recordset& rs, const QString& keyColumn, const Variant& key)
{
    // Both ends being true at once is how a recordset shows that it has no rows; moveFirst would
    // have nothing to move to.
    if (rs.eof() && rs.bof()) {
        rs.addNew();
        // The key is set for a new row only; an existing first row keeps the key it has.
        rs.setValue(keyColumn, key);
    } else {
        rs.moveFirst();
        rs.edit();
    }
}

// Updates or adds one loft per line and sends the record numbered 99 to the club's own row. It is
// more forgiving than the other readers: unreadable fields after the beginner flag are listed and
// skipped, and a loft that causes a duplicate key is passed over while the pass goes on.
class LoftReader : public SectionReader {
public:
    void start(PassState& state) override { slag_ = openTable(state.db, QStringLiteral("Slag"), true); }

    void record(PassState& state, const RecordReader& r) override
    {
        const auto number = spelledNumber(r.text(1, 2));
        if (!number)
            return; // no record number: not a record
        // 99 marks the club record, so it must be sorted out before the seek, or it would be
        // stored as a loft.
        if (*number == 99) {
            clubRecord(state, r);
            return;
        }
        const QStringView rawName = r.text(3, 19);
        if (rawName.isEmpty() || *number <= 0)
            return;
        const QString name = trimBlanks(rawName).toString();
        // A known loft is edited in place rather than replaced, so columns this line is too short
        // to supply keep their values.
        slag_.seek(QStringLiteral("="), {Variant(int(*number))});
        if (slag_.noMatch())
            slag_.addNew();
        else
            slag_.edit();
        try {
            slag_.setValue(QStringLiteral("Kodenr"), Variant(int(*number)));
            slag_.setValue(QStringLiteral("Navn"), Variant(name));
            const QStringView marking = r.text(20, 20);
            // A digit or a missing position leaves Markering as it was.
            if (!marking.isEmpty() && !marking[0].isDigit())
                slag_.setValue(QStringLiteral("Markering"), Variant(marking.toString()));
            const QStringView beginner = r.text(21, 21);
            // Unlike the marking, this flag is written each time: anything but B or b, a missing
            // position included, stores false.
            slag_.setValue(QStringLiteral("Begynder"), Variant(beginner.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0));
            // Being named in the file ends a loft's status as a purely local one.
            slag_.setValue(QStringLiteral("Temp"), Variant(false));
            // A field the column will not take is skipped and the rest of the loft still stored.
            applyLayout(slag_, r, kLoftLayout, &state.result.skippedFields);
            slag_.update();
        } catch (const dao::DaoError& e) {
            // The recordset serves the whole section, so a pending edit must be dropped before the
            // next line uses it. An edit that is no longer open needs no cancelling.
            if (slag_.editing())
                slag_.cancelUpdate();
            // A duplicate key is the one database error tolerated here. Others travel on to
            // storeSectionedFile, which ends the pass.
            if (e.number() != dao::jet::DuplicateKey)
                throw;
            // A clash with local data (a name another loft holds): the loft is passed over.
            state.result.passedOver << QStringLiteral("Slag %1 (%2) blev ikke gemt: %3")
                                           .arg(*number).arg(name, e.text());
        } catch (...) {
            // Exceptions that are not database errors must not leave a pending edit behind either.
            if (slag_.editing())
                slag_.cancelUpdate();
            throw;
        }
    }

private:
    // Stores the club record in the first row of Generelt. The positions after the name mean
    // something else than in a loft line: 20 to 22 hold the club number, where a loft has its
    // marking and beginner flag.
    static void clubRecord(PassState& state, const RecordReader& r)
    {
        dao::Recordset rs = openTable(state.db, QStringLiteral("Generelt"), false);
        editFirstRow(rs, QStringLiteral("ID"), Variant(1));
        rs.setValue(QStringLiteral("Forening"), Variant(r.text(20, 22).toString()));
        rs.setValue(QStringLiteral("Navn"), Variant(r.text(3, 19).toString()));
        // Shorter lines end before the section or version, and the columns then keep their values.
        if (!r.text(23, 24).isEmpty())
            rs.setValue(QStringLiteral("Sektion"), Variant(r.text(23, 24).toString()));
        const QStringView version = r.text(25, 25);
        // The explicit range admits just the ASCII digits, so the subtraction gives 0 to 9: the
        // character 7 is stored as the number 7.
        if (!version.isEmpty() && version[0] >= QLatin1Char('0') && version[0] <= QLatin1Char('9'))
            rs.setValue(QStringLiteral("KelvorVersion"), Variant(version[0].unicode() - u'0'));
        rs.update();
    }

    dao::Recordset slag_;
};

// The four sections that replace a whole table: emptied at the header, one new row per record.
class TableReader : public SectionReader {
public:
    using Skip = bool (*)(const RecordReader&);
    // The layout is kept by reference and must outlive the reader, which the file-level tables do.
    // A null `skip` means that no record is passed over.
    TableReader(const char* table, const Layout& layout, Skip skip) : table_(table), layout_(layout), skip_(skip) {}

    void start(PassState& state) override
    {
        // The table is emptied as soon as the header is met, so a section without records leaves
        // it empty. dbFailOnError makes a failed delete raise an error instead of going unnoticed.
        state.db.execute(QStringLiteral("DELETE FROM [%1]").arg(QString::fromUtf8(table_)), dao::dbFailOnError);
        rs_ = openTable(state.db, QString::fromUtf8(table_), false);
    }

    void record(PassState&, const RecordReader& r) override
    {
        if (skip_ && skip_(r))
            return;
        rs_.addNew();
        try {
            // No list for skipped fields is passed, so one unreadable field raises and ends the
            // pass, unlike in LoftReader.
            applyLayout(rs_, r, layout_);
            rs_.update();
        } catch (...) {
            rs_.cancelUpdate();
            throw;
        }
    }

private:
    const char* table_;
    const Layout& layout_;
    Skip skip_;
    dao::Recordset rs_;
};

// Keeps one Indskud row per value of Regi, Sektion or Qvn, so data from one source does not
// overwrite the other's. A long enough federation line also fills the limits in Markering.
class StakesReader : public SectionReader {
public:
    void record(PassState& state, const RecordReader& r) override
    {
        if (r.text(1, 2).isEmpty())
            return;
        const QString regi = state.sectionData ? QStringLiteral("Sektion") : QStringLiteral("Qvn");
        dao::Recordset indskud = openTable(state.db, QStringLiteral("Indskud"), true);
        // Regi is the lookup key, so reading the same kind of file again edits its row instead of
        // adding another.
        indskud.seek(QStringLiteral("="), {Variant(regi)});
        if (indskud.noMatch()) {
            indskud.addNew();
            indskud.setValue(QStringLiteral("Regi"), Variant(regi));
        } else {
            indskud.edit();
        }
        applyLayout(indskud, r, kClassStakes);
        // Section lines have one form. For federation lines, 36 characters or more select the
        // three-position amounts, but KL_Z and KL_R are set only from 39, so a line of 37 leaves
        // those two unchanged.
        if (state.sectionData)
            applyLayout(indskud, r, kSectionGameStakes);
        else
            applyLayout(indskud, r, r.length() >= 36 ? kFederationGameStakesLong : kFederationGameStakesShort);
        indskud.update();
        // Section data never changes the limits, however long its line is.
        if (state.sectionData || r.length() < 59)
            return;
        dao::Recordset markering = openTable(state.db, QStringLiteral("Markering"), false);
        editFirstRow(markering, QStringLiteral("Id"), Variant(1));
        applyLayout(markering, r, kSportLimits);
        // A line of 62 characters takes the short form, with speeds at 46-52 and 53-59; at 65 the
        // Max_DM columns come first and the speeds follow from 52.
        applyLayout(markering, r, r.length() >= 65 ? kLimitsLong : kLimitsShort);
        markering.update();
    }
};

// Matches each line to a race by week and colour code, then adds or updates it. A new race also
// gets the defaults held in PassState and its own copy of the prize templates, while an existing
// race keeps what it has of these.
class RaceReader : public SectionReader {
public:
    void start(PassState& state) override { races_ = openTable(state.db, QStringLiteral("Kapflyvninger"), true); }

    void record(PassState& state, const RecordReader& r) override
    {
        if (r.text(1, 2).isEmpty())
            return;
        const int week = int(r.number(1, 2, QStringLiteral("Uge")));
        const QString code = r.text(3, 4).toString();
        // Null means that no race matches. The result is remembered in `created`, because the
        // prize rows may be copied only after the race has been stored.
        const Variant key = findRace(state.db, week, code);
        const bool created = key.isNull();
        if (created) {
            races_.addNew();
            races_.setValue(QStringLiteral("Uge"), Variant(week));
            races_.setValue(QStringLiteral("Kun_en_kontpræmie_pr_slag"),
                            GetMarkering(state.db, QStringLiteral("Kun_en_kontpræmie_pr_slag")));
            races_.setValue(QStringLiteral("Tillæg_Fast"), state.fastTillaeg);
            races_.setValue(QStringLiteral("Tillæg_Due"), state.tillaegPerDue);
        } else {
            // The key has just been read from this table, so the seek goes straight to the row.
            races_.seek(QStringLiteral("="), {key});
            races_.edit();
        }
        try {
            // Written for existing races too, so a race stored with the bare code 90 becomes "90 -
            // Sport".
            races_.setValue(QStringLiteral("Farvekode"), Variant(colourCodeText(code)));
            applyLayout(races_, r, kRaceFixed);
            const Variant kind = raceKind(r.text(13, 13));
            if (!kind.isEmpty())
                races_.setValue(QStringLiteral("LMU"), kind);
            // The length picks the meaning of position 16 onwards; the fields before it are the
            // same in both forms.
            applyLayout(races_, r, r.length() >= 20 ? kRaceFlagsLong : kRaceFlagsShort);
            races_.setValue(QStringLiteral("Regi"), Variant(state.sectionData ? QStringLiteral("Sektion") : QStringLiteral("Qvn")));
            applyLayout(races_, r, kRaceLimits);
            // kRaceLimits ends at position 30, and the tail chosen here takes over from 31.
            applyLayout(races_, r, raceTail(r.length()));
            races_.update();
        } catch (...) {
            if (races_.editing())
                races_.cancelUpdate();
            throw;
        }
        // An existing race already went through the copying when it was added here; copying again
        // would add a second set of prize rows.
        if (!created)
            return;
        // After update() the recordset does not stand on the row just added. Its bookmark has to
        // be followed before RecordCounter can be read, and the prize rows need that key.
        races_.setBookmark(races_.lastModified());
        const Variant newKey = races_.value(QStringLiteral("RecordCounter"));
        copyPrizes(state.db, QStringLiteral("KontantPræmieInit"), QStringLiteral("KontantPræmier"), newKey);
        copyPrizes(state.db, QStringLiteral("SlagPræmieInit"), QStringLiteral("SlagPræmier"), newKey);
    }

private:
    // The key of the first race of the week whose colour-code text begins with the code, or Null.
    static Variant findRace(dao::Database& db, int week, const QString& code)
    {
        // The order by RecordCounter makes the choice predictable: with several matches in the
        // week, the lowest key wins.
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT [RecordCounter], [Farvekode] FROM [Kapflyvninger] WHERE [Uge] = ? ORDER BY [RecordCounter]"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
        for (; !rs.eof(); rs.moveNext()) {
            const Variant text = rs.value(1);
            // Compares by prefix because the column holds the code followed by its description. A
            // Farvekode that is not text is passed over.
            if (text.isText() && text.rawText().startsWith(code, Qt::CaseInsensitive))
                return rs.value(0);
        }
        return Variant::null();
    }

    // Copies each template row to the target table and ties it to the race through KapRef. Both
    // prize tables share the column names Række, Antal and Værdi, so one function serves them. An
    // empty template table adds nothing.
    static void copyPrizes(dao::Database& db, const QString& from, const QString& to, const Variant& raceKey)
    {
        dao::Recordset templ = db.openRecordset(from, dao::RecordsetType::Table);
        if (templ.eof())
            return;
        dao::Recordset rows = db.openRecordset(to, dao::RecordsetType::Table);
        for (; !templ.eof(); templ.moveNext()) {
            rows.addNew();
            rows.setValue(QStringLiteral("KapRef"), raceKey);
            for (const char* column : {"Række", "Antal", "Værdi"})
                rows.setValue(QString::fromUtf8(column), templ.value(QString::fromUtf8(column)));
            rows.update();
        }
    }

    dao::Recordset races_;
};

// Passes over distances for loft 0. A number that cannot be read is not skipped: it goes on to the
// Number rule, which raises MalformedLine.
bool skipDistance(const RecordReader& r)
{
    const auto loft = spelledNumber(r.text(1, 2));
    return loft && *loft == 0;
}
// A station needs both number and name; a line that ends before position 4 is passed over.
bool skipStation(const RecordReader& r) { return r.text(1, 3).isEmpty() || r.text(4, 20).isEmpty(); }
bool skipNight(const RecordReader& r) { return r.text(1, 2).isEmpty() || r.text(3, 6).isEmpty(); }

// Expects the upper-case name that sectionName returns. An unknown section gives null, and
// storeSectionedFile then ignores its lines until the next header.
std::unique_ptr<SectionReader> readerFor(const QString& section)
{
    if (section == QStringLiteral("SLAG"))
        return std::make_unique<LoftReader>();
    if (section == QStringLiteral("AFSTANDE"))
        return std::make_unique<TableReader>("Afstandsliste", kDistanceLayout, &skipDistance);
    if (section == QStringLiteral("STATIONER"))
        return std::make_unique<TableReader>("Stationer", kStationLayout, &skipStation);
    if (section == QStringLiteral("NATTIDER"))
        return std::make_unique<TableReader>("Nattid", kNightLayout, &skipNight);
    if (section == QStringLiteral("KM-FAKTORER"))
        return std::make_unique<TableReader>("KM_faktorer", kFactorLayout, nullptr);
    if (section == QStringLiteral("INDSKUD"))
        return std::make_unique<StakesReader>();
    if (section == QStringLiteral("KAPFLYVNINGER"))
        return std::make_unique<RaceReader>();
    return nullptr;
}

} // namespace

// Takes off the first and last characters without looking at them, so the line must end with its
// bracket: [Slag] becomes SLAG. Upper case lets headers match however they are written.
QString sectionName(const QString& headerLine)
{
    return headerLine.mid(1, headerLine.size() - 2).toUpper();
}

// Hands over the lines of the first [SLAG] section and stores nothing. Lines before it are
// ignored.
void forEachFirstSlagLine(const QString& text, const std::function<void(const QString&)>& record)
{
    QString section;
    for (int position = 1; position <= text.size();) {
        const QString line = GetLine(text, position);
        if (line.startsWith(QLatin1Char('['))) {
            // Any header ends the scan once the section has begun, even another [SLAG].
            if (section == QStringLiteral("SLAG"))
                return;
            section = sectionName(line);
        } else if (section == QStringLiteral("SLAG")) {
            record(line);
        }
    }
}

// Returns the club number from the first record 99 that has one, or an empty string when there is
// none.
QString clubRecordNumber(const QString& text)
{
    QString club;
    forEachFirstSlagLine(text, [&club](const QString& line) {
        // An empty optional never equals 99, so lines without a readable number drop out here.
        if (club.isEmpty() && spelledNumber(field(line, 1, 2)) == 99)
            club = field(line, 20, 22).toString();
    });
    return club;
}

// Runs the main pass and returns the messages about skipped fields and lofts. It opens no
// transaction itself, so when it throws, undoing the rows already written is up to the caller.
MainPassResult storeSectionedFile(dao::Database& db, const QString& text, bool sectionData)
{
    PassState state{db, sectionData, Variant::null(), Variant::null(), {}};
    {
        dao::Recordset markering = db.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Table);
        // With no row in Markering the two defaults remain Null, and new races are stored with
        // Null.
        if (!markering.eof()) {
            state.fastTillaeg = markering.value(QStringLiteral("Fast_tillæg"));
            state.tillaegPerDue = markering.value(QStringLiteral("Tillæg_per_due"));
        }
    }
    // Null until a known header is met, so lines ahead of the first section are ignored.
    std::unique_ptr<SectionReader> reader;
    QString section;
    int position = 1;
    int lineNumber = 0;
    // The position counts from 1, hence the comparison with <=. GetLine moves it on to the next
    // line.
    while (position <= text.size()) {
        const QString line = GetLine(text, position);
        ++lineNumber;
        try {
            if (line.startsWith(QLatin1Char('['))) {
                // Checked before sectionName, which needs an opening and a closing character to
                // remove.
                if (line.size() < 2)
                    throw MalformedLine(QStringLiteral("Linje %1").arg(lineNumber),
                                        QStringLiteral("overskriften \"[\" angiver ingen sektion."));
                section = sectionName(line);
                reader = readerFor(section);
                // start() is inside the try block, so a failure to empty or open a table is also
                // reported with the header's line number.
                if (reader)
                    reader->start(state);
            } else if (reader) {
                reader->record(state, RecordReader(line, QStringLiteral("Linje %1, [%2]").arg(lineNumber).arg(section)));
            }
        } catch (const dao::DaoError& e) {
            // A full disk would hit any line, so the error keeps its own type instead of being
            // blamed on this one.
            if (files::isDiskFull(e.number()))
                throw; // the club file's disk, not the line
            // The section is named only while a reader is active, giving for example "Linje 12,
            // [STATIONER]"; otherwise the line number stands alone.
            const QString where = section.isEmpty() || !reader ? QStringLiteral("Linje %1").arg(lineNumber)
                                                               : QStringLiteral("Linje %1, [%2]").arg(lineNumber).arg(section);
            throw MalformedLine(where, e.text());
        }
    }
    return state.result;
}

// Empty when nothing was skipped, so the caller can tell whether there is anything to show.
QString skippedFieldsText(const MainPassResult& result)
{
    if (result.skippedFields.isEmpty())
        return {};
    return QStringLiteral("Følgende felter kunne ikke indlæses og er sprunget over:\r\n")
           + result.skippedFields.join(QStringLiteral("\r\n"));
}

// Adds the lofts that were passed over, one per line. Skipped fields are not mentioned here;
// skippedFieldsText reports them separately.
QString completionText(const MainPassResult& result)
{
    if (result.passedOver.isEmpty())
        return kImportenErFaerdig;
    return kImportenErFaerdig + QStringLiteral("\r\n\r\nFølgende slag blev ikke gemt, fordi databasen afviste dem:\r\n")
           + result.passedOver.join(QStringLiteral("\r\n"));
}

} // namespace pv::fedimport
