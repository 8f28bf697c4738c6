/*
 * Builds the pieces that standings calculations share: it reads a championship's row and races,
 * turns the row's criteria into SQL text with bound values and matching Danish sentences, and
 * writes result rows and per-race pages. runStandings frames a run, handing the numeric key and
 * the row to the caller's work and turning exceptions into the outcome's text. Placeholders are
 * positional, so a caller must bind the values in the order in which their pieces stand in the
 * statement. The writers only add rows, so clearStandings has to run before them if the tables are
 * to hold a single calculation.
 */
#include "calculation/standings_common.h"

#include "calculation/race_calculation.h"
#include "calculation/value_helpers.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/dialect.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"

namespace pv::calc {
namespace {

// Field names and sentences hold Danish letters, as in "Kun årgang", so the literals must be
// decoded as UTF-8 for the lookups to match.
QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

RaceCalculator defaultRaceCalculator()
{
    return [](dao::Database& db, std::int32_t raceKey, QString* error) {
        if (!BeregnKapflyvning(db, Variant::longValue(raceKey), error))
            return false;
        // A race with arrivals and no placed pigeon would count as flown by nobody.
        const QString why = uncomputableRaceError(db, Variant::longValue(raceKey));
        // The caller may pass no error pointer, so the result is taken from `why`; a computable
        // race overwrites the caller's text with an empty one.
        if (error)
            *error = why;
        return why.isEmpty();
    };
}

ColourCode splitFarvekode(const QString& farvekode)
{
    const qsizetype at = farvekode.indexOf(u(" - "));
    // Without a separator the whole text is the code: "92" gives {"92", ""}.
    if (at < 0)
        return {farvekode, QString()};
    // Skips the three characters of the separator. Only the first one splits, so "92 - A - B"
    // gives the code "92" and the name "A - B".
    return {farvekode.left(at), farvekode.mid(at + 3)};
}

RaceKind raceKind(const QString& code, const Variant& lmu)
{
    // Codes are compared as text and LMU by exact case: "91" with "L" is Long, "91" with "l" is
    // None, "95" is Section whatever its LMU, and "12" is Private.
    if (code >= u("88") && code <= u("94")) {
        const QString l = lmu.isNull() || lmu.isEmpty() ? QString() : CStr(lmu);
        if (l == u("L") || l == u("O"))
            return RaceKind::Long;
        if (l == u("M"))
            return RaceKind::Middle;
        return RaceKind::None;
    }
    if (code > u("94") && code <= u("96"))
        return RaceKind::Section;
    return RaceKind::Private;
}

FieldRow FieldRow::read(const dao::Recordset& rs)
{
    if (rs.eof() || rs.bof())
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    FieldRow row;
    // Copies each value under its lower-cased name, so the row stays usable once the recordset is
    // closed; of two fields with the same name the later one wins.
    for (int i = 0; i < rs.fieldCount(); ++i)
        row.set(rs.fieldName(i), rs.value(i));
    return row;
}

Variant FieldRow::operator[](const QString& name) const
{
    const auto it = values_.constFind(name.toLower());
    // An unknown name throws instead of giving Null, so a misspelt field cannot pass for a
    // criterion that is not set.
    if (it == values_.constEnd())
        throw dao::DaoError::of(dao::jet::ItemNotFound, {name});
    return it.value();
}

FieldRow readChampionship(dao::Database& db, std::int32_t key)
{
    dao::Recordset rs = db.openRecordset(u("Select * From Mesterskaber Where RecordCounter = ?"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant::longValue(key)});
    // An unknown key leaves the recordset at its end, and read then throws NoCurrentRecord, the
    // number runStandings looks for.
    return FieldRow::read(rs);
}

std::optional<int> optionalCount(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return std::nullopt;
    // Zero is a count of its own, not "none". Halves go to the even neighbour: 2.5 gives 2 and 3.5
    // gives 4.
    return detail::roundLong(detail::number(v));
}

QString countItems(const FieldRow& row, const char* medtagTail)
{
    struct Item {
        const char* field;
        const char* first;
        const char* plural;
        const char* last;
    };
    // Each item is put together as number, stem, plural ending, tail: 1 gives "1 kapflyvning
    // medtalt. " and 3 gives "3 kapflyvninger medtalt. ".
    const Item items[] = {
        {"Medtag duer", " due", "r", medtagTail},
        {"Antal_flyvninger", " kapflyvning", "er", " medtalt. "},
        {"Antal_L_flyvninger", " langdistanceflyvning", "er", " medtalt. "},
        {"Antal_M_flyvninger", " mellemdistanceflyvning", "er", " medtalt. "},
        {"Antal_S_flyvninger", " sektionsflyvning", "er", " medtalt. "},
        {"Antal_P_flyvninger", " privatflyvning", "er", " medtalt. "},
    };
    QString text;
    for (const Item& item : items) {
        const Variant v = row[u(item.field)];
        if (v.isNull())
            continue;
        // Only exactly 1 drops the plural ending, so a zero, which is not left out, reads "0
        // kapflyvninger medtalt. ".
        const bool one = !v.isEmpty() && detail::number(v) == 1;
        text += CStr(v) + u(item.first) + (one ? QString() : u(item.plural)) + u(item.last);
    }
    return text;
}

namespace {

// One column of a query's rows as texts.
QStringList column(dao::Database& db, const QString& sql, const QString& name, const Variant& key)
{
    QStringList values;
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, {key});
    for (; !rs.eof(); rs.moveNext())
        values << CStr(rs.value(name));
    return values;
}

} // namespace

void addParticipants(dao::Database& db, const Variant& key, QString& sources, QString& betingelser, bool loftsByNumber)
{
    const QStringList lofts =
        column(db, u("Select * From MesterskaberSlag Where Mesterskab = ?") + (loftsByNumber ? u(" Order By Slag") : QString()),
               u("Slag"), key);
    if (!lofts.isEmpty()) {
        // Jet wants nested parentheses around successive joins, so the text so far is wrapped
        // before each new one. The join narrows the entries to the listed lofts and needs
        // Mesterskabsdeltagere and Slag in `sources` already; with no lofts listed nothing is
        // narrowed.
        sources = u("(") + sources
                  + u(") Inner Join MesterskaberSlag On Mesterskabsdeltagere.Mesterskabsref = MesterskaberSlag.Mesterskab "
                      "And MesterskaberSlag.Slag = Slag.Kodenr");
        betingelser += u("Deltagende slag: ") + lofts.join(u(", ")) + u(". ");
    }
    // Sorts by the last four characters of the ring number first, which sets the order of the
    // rings in the sentence.
    const QStringList rings = column(
        db, u("Select * From MesterskaberDuer Where Mesterskab = ? Order By Right(Ringnummer, 4), Ringnummer"),
        u("Ringnummer"), key);
    if (!rings.isEmpty()) {
        // Wraps the result of the loft join, if there was one, as its left side. Deltagere must
        // already be among the sources, since the ring is matched against its entries.
        sources = u("(") + sources
                  + u(") Inner Join MesterskaberDuer On Mesterskabsdeltagere.Mesterskabsref = MesterskaberDuer.Mesterskab "
                      "And MesterskaberDuer.Ringnummer = Deltagere.[Ring nummer]");
        betingelser += u("Deltagende ringnumre: ") + rings.join(u(", ")) + u(". ");
    }
}

LoftCriteria loftCriteria(const FieldRow& m, const QString& table)
{
    const bool pens = detail::isTrue(m[u("Kun_Pensionister")]);
    const bool begy = detail::isTrue(m[u("Kun_Begyndere")]);
    const bool junior = detail::isTrue(m[u("Kun junior duer")]);
    QString filter;
    const char* sentence = nullptr;
    // The combinations are tested from three flags down to one; a single-flag test placed earlier
    // would also catch the pairs. The classes are joined by Or, so a loft in one of the chosen
    // classes is enough.
    if (pens && begy && junior) {
        filter = u("(T.Begynder Or T.Markering = 'J' Or T.Markering = 'P')");
        sentence = "Kun begyndere + juniorer + pensionister. ";
    } else if (begy && junior) {
        filter = u("(T.Begynder Or T.Markering = 'J')");
        sentence = "Kun begyndere + juniorer. ";
    } else if (begy && pens) {
        filter = u("(T.Begynder Or T.Markering = 'P')");
        sentence = "Kun begyndere + pensionister. ";
    } else if (pens && junior) {
        filter = u("(T.Markering = 'P' Or T.Markering = 'J')");
        sentence = "Kun juniorer + pensionister. ";
    } else if (begy) {
        filter = u("T.Begynder");
        sentence = "Kun begyndere. ";
    } else if (junior) {
        filter = u("T.Markering = 'J'");
        sentence = "Kun juniorer. ";
    } else if (pens) {
        filter = u("T.Markering = 'P'");
        sentence = "Kun pensionister. ";
    }
    LoftCriteria out;
    QStringList pieces;
    if (sentence) {
        // Puts the caller's table in place of the "T." prefix: with "Slag", "T.Markering = 'J'"
        // becomes "Slag.Markering = 'J'". A new filter text must not contain "T." in any other
        // role.
        pieces << filter.replace(u("T."), table + u("."));
        out.sentences += u(sentence);
    }
    // A code adds its placeholder and its value in the same pass, which keeps the two in step:
    // with codes 1 and 3 set there are two of each. Only Null skips a code; an empty text still
    // makes a condition.
    for (int n = 1; n <= 3; ++n) {
        const Variant v = m[u("Kun_kode") + QString::number(n)];
        if (v.isNull())
            continue;
        pieces << table + u(".Kode") + QString::number(n) + u(" = ?");
        out.parameters.add(v);
        out.sentences += u("Kun kode ") + QString::number(n) + u(" = ") + CStr(v) + u(". ");
    }
    // Unlike the text of entryCriteriaFilter this has no leading " And ", so the caller has to add
    // one when the filter is not empty.
    out.filter = pieces.join(u(" And "));
    return out;
}

QString entryCriteriaFilter(const FieldRow& m, dao::Parameters& parameters)
{
    // Each piece begins with " And ", so the statement needs a condition in front of it. A piece
    // with a placeholder must append its value before the next such piece is added.
    QString where;
    if (detail::isTrue(m[u("Kun sportsduer")]))
        where += u(" And (Deltagere.Sportsdue = 'X' Or Deltagere.Sportsdue = 'S')");
    // In SQL a Null is neither equal nor unequal to 'X', so without the Is Null branch the entries
    // with no mark would be dropped too.
    if (detail::isTrue(m[u("Ekskl_sportsduer")]))
        where += u(" And (Deltagere.Sportsdue Is Null Or (Deltagere.Sportsdue <> 'X' And Deltagere.Sportsdue <> 'S'))");
    if (detail::isTrue(m[u("Kun_DM_Duer")]))
        where += u(" And Deltagere.R_spil = 'X'");
    // Here the entry's Forening is looked for inside the criterion's text, so "ABC" admits an
    // entry marked "B".
    if (const Variant v = m[u("Foreningsmarkering")]; !v.isNull()) {
        where += u(" And InStr(?, Deltagere.Forening) > 0");
        parameters.add(v);
    }
    // The search runs the other way round: the criterion's text must occur inside the entry's
    // Forening.
    if (const Variant v = m[u("Foreningsmarkering1")]; !v.isNull()) {
        where += u(" And InStr(Deltagere.Forening, ?) > 0");
        parameters.add(v);
    }
    // From here to Køn an empty text counts as no criterion, while the two marking fields above
    // are skipped only for Null.
    if (const Variant v = m[u("Kun årgang")]; !detail::isBlank(v)) {
        where += u(" And Deltagere.[Ring nummer] Like ?");
        parameters.add(yearClassPattern(CStr(v)));
    }
    if (const Variant v = m[u("Ekskl_Årgang")]; !detail::isBlank(v)) {
        where += u(" And Deltagere.[Ring nummer] Not Like ?");
        parameters.add(yearClassPattern(CStr(v)));
    }
    if (const Variant v = m[u("Køn")]; !detail::isBlank(v)) {
        where += u(" And Deltagere.Køn = ?");
        parameters.add(v);
    }
    // Keeps the best share of the placings: with ForeningIalt 200 and TopProc 10, placing 20 gives
    // 100 * 20 / 200 = 10 and stays, while placing 21 gives 10.5 and falls out.
    if (const Variant v = m[u("TopProc")]; !v.isNull()) {
        where += u(" And 100 * Deltagere.Placering / Deltagere.ForeningIalt <= ?");
        parameters.add(Variant(detail::number(v)));
    }
    return where;
}

// The tests mirror those of entryCriteriaFilter field by field. Change both together, or the
// printed conditions no longer describe the rows that were selected.
QString entrySentences(const FieldRow& m)
{
    QString text;
    if (detail::isTrue(m[u("Kun sportsduer")]))
        text += u("Kun sportsduer. ");
    if (detail::isTrue(m[u("Ekskl_sportsduer")]))
        text += u("Udelad sportsduer. ");
    if (detail::isTrue(m[u("Kun_DM_Duer")]))
        text += u("Kun DM-duer. ");
    if (const Variant v = m[u("Foreningsmarkering")]; !v.isNull())
        text += u("Foreningsmarkeringer = ") + CStr(v) + u(". ");
    if (const Variant v = m[u("Foreningsmarkering1")]; !v.isNull())
        text += u("Kun foreningsmarkering = ") + CStr(v) + u(". ");
    if (const Variant v = m[u("Kun årgang")]; !detail::isBlank(v))
        text += u("Kun årgang ") + CStr(v) + u(". ");
    if (const Variant v = m[u("Ekskl_Årgang")]; !detail::isBlank(v))
        text += u("Eksklusiv årgang ") + CStr(v) + u(". ");
    if (const Variant v = m[u("Køn")]; !detail::isBlank(v))
        text += u("Kun køn ") + CStr(v) + u(". ");
    if (const Variant v = m[u("TopProc")]; !v.isNull())
        text += u("Kun top ") + CStr(v) + u(" %. ");
    return text;
}

QString yearClassPattern(const QString& v)
{
    QString escaped;
    for (const QChar c : v) {
        // These characters have a meaning in Jet's Like; in brackets each stands for itself, so
        // "2#" becomes "*-2[#]-*".
        if (c == u'[' || c == u'*' || c == u'?' || c == u'#')
            escaped += u'[' + QString(c) + u']';
        else
            escaped += c;
    }
    // The hyphens on both sides keep the match to a whole part of the ring number: "21" finds
    // "-21-" but not "-210-".
    return u("*-") + escaped + u("-*");
}

MinimumSpeeds readMinimumSpeeds(dao::Database& db)
{
    MinimumSpeeds m;
    dao::Recordset rs = db.openRecordset(u("Select * From Markering"), dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // Without a row the defaults of 0 remain. A minimum of 0 still leaves out an entry whose speed
    // is Null, since comparing with Null is not true.
    if (!rs.eof()) {
        const Variant a = rs.value(u("Hastighed_9192")), b = rs.value(u("Hastighed_Andre"));
        m.longRaces = a.isNull() ? 0 : detail::number(a);
        m.other = b.isNull() ? 0 : detail::number(b);
    }
    return m;
}

QString minimumSpeedCondition(const MinimumSpeeds& m)
{
    // The speeds go in as literals, so the caller has no parameters to add for this condition.
    const QString andre = dao::jetLiteral(Variant(m.other)), lang = dao::jetLiteral(Variant(m.longRaces));
    // The three branches are: codes outside 88 to 94, those codes with LMU 'L', and those codes
    // with any other LMU. Code 92 with 'L' needs the long minimum; 92 with 'M' and code 12 need
    // the other. The IsNull test is needed because Null <> 'L' is not true.
    return u(" And (((Left(Kapflyvninger.Farvekode, 2) >= '95' Or Left(Kapflyvninger.Farvekode, 2) < '88') And "
             "[Meter / min] >= ")
           + andre
           + u(") Or (Left(Kapflyvninger.Farvekode, 2) < '95' And Left(Kapflyvninger.Farvekode, 2) >= '88' And LMU = "
               "'L' And [Meter / min] >= ")
           + lang
           + u(") Or (Left(Kapflyvninger.Farvekode, 2) < '95' And Left(Kapflyvninger.Farvekode, 2) >= '88' And "
               "(IsNull(LMU) Or LMU <> 'L') And [Meter / min] >= ")
           + andre + u("))");
}

QString KmFaktorUdtryk(dao::Database& db)
{
    // The descending order matters: the nested iif takes the first bound reached, so a low bound
    // placed first would hide the higher ones.
    dao::Recordset rs = db.openRecordset(u("Select * From KM_faktorer Order By KM DESC"), dao::RecordsetType::Snapshot,
                                         dao::dbReadOnly);
    if (rs.eof())
        return u("1");
    // A race with no known mean distance gets the factor 1 before any bound is tried.
    QString expr = u("iif(isnull(Middelafstand), 1, ");
    int rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows) {
        // With rows 500 at 1.2 and 300 at 1.1, a mean of 400 fails the first bound and takes 1.1,
        // and a mean of 200 falls through to the closing 1. A Null factor counts as 1.
        const Variant faktor = rs.value(u("Faktor"));
        expr += u("iif(Middelafstand >= ") + dao::jetLiteral(rs.value(u("KM"))) + u(", ")
                + (faktor.isNull() ? u("1") : dao::jetLiteral(Variant(detail::number(faktor)))) + u(", ");
    }
    // Closes one iif per row and the outer isnull one: two rows need three parentheses.
    expr += u("1") + QString(rows + 1, u')');
    return expr;
}

void GemMiddelafstand(dao::Database& db, std::int32_t raceKey)
{
    const Variant key = Variant::longValue(raceKey);
    // Entries name their loft, while distances are kept by loft number, so the join goes through
    // Slag. The mean is over entries, not lofts: three entries at 400 and one at 600 give 450.
    // Entries without a listed distance do not count.
    dao::Recordset rs = db.openRecordset(
        u("Select Avg(Afstand) As Afst From ((Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = "
          "Kapflyvninger.RecordCounter) Inner Join Slag On Deltagere.SlagRef = Slag.Navn) Inner Join Afstandsliste On "
          "Slag.Kodenr = Afstandsliste.SlagRef And Kapflyvninger.Station = Afstandsliste.Stationsnr Where "
          "Deltagere.KapflyvningRef = ?"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {key});
    // Avg over no rows gives Null; storing it replaces an earlier mean, and KmFaktorUdtryk then
    // yields the factor 1.
    const Variant mean = rs.eof() ? Variant::null() : rs.value(u("Afst"));
    db.execute(u("Update Kapflyvninger Set Middelafstand = ? Where RecordCounter = ?"), dao::dbFailOnError,
               {mean.isNull() ? Variant::null() : Variant(detail::number(mean)), key});
}

std::vector<ChampionshipRace> readChampionshipRaces(dao::Database& db, std::int32_t championshipKey)
{
    // The left join keeps a race whose station is not listed, with a Null name. The order fixes
    // each race's list position, on which the page columns depend.
    dao::Recordset rs = db.openRecordset(
        u("Select Mesterskabsdeltagere.Recordcounter, Mesterskabsdeltagere.Uge, Mesterskabsdeltagere.Farvekode, "
          "Stationer.Navn, Kapflyvninger.LMU From (Mesterskabsdeltagere Inner Join Kapflyvninger On "
          "Mesterskabsdeltagere.RecordCounter = Kapflyvninger.RecordCounter) Left Join Stationer On Kapflyvninger.Station "
          "= Stationer.Stationsnr Where MesterskabsREF = ? Order By Mesterskabsdeltagere.Uge, "
          "Mesterskabsdeltagere.Farvekode"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant::longValue(championshipKey)});
    std::vector<ChampionshipRace> races;
    for (; !rs.eof(); rs.moveNext()) {
        ChampionshipRace r;
        // Fields are read by position, so these indexes must follow the order of the select list.
        r.key = detail::roundLong(detail::number(rs.value(0)));
        r.uge = rs.value(1);
        r.farvekode = rs.value(2).isNull() ? QString() : CStr(rs.value(2));
        r.station = rs.value(3);
        r.lmu = rs.value(4);
        // Only the code part may be passed on: the full text "94 - X" sorts after "94" and would
        // be taken for a Section race.
        r.kind = raceKind(splitFarvekode(r.farvekode).code, r.lmu);
        races.push_back(std::move(r));
    }
    return races;
}

namespace {
QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }
} // namespace

QString raceWeeks(const std::vector<ChampionshipRace>& races)
{
    QStringList weeks;
    // One line per race, so a week with two races appears twice.
    for (const ChampionshipRace& r : races)
        weeks << textOf(r.uge);
    return weeks.join(u("\r\n"));
}

QString raceStations(const std::vector<ChampionshipRace>& races)
{
    QStringList items;
    for (const ChampionshipRace& r : races)
        items << textOf(r.uge) + u' ' + textOf(r.station).trimmed();
    return items.join(u(", "));
}

QString crosstabHeader(const ChampionshipRace& race)
{
    const ColourCode c = splitFarvekode(race.farvekode);
    // Cuts the name at its first blank to keep the column narrow: "92 - Lang rute" gives the
    // middle line "92 Lang".
    const qsizetype blank = c.name.indexOf(u' ');
    return textOf(race.uge) + u("\r\n") + c.code + u' ' + (blank < 0 ? c.name : c.name.left(blank)) + u("\r\n")
           + textOf(race.station);
}

namespace {
// Positions 0 to 13 give F1 to F14, and position 14 starts again at F1 on the next page.
QString column(int position) { return u("F") + QString::number(position % RacesPerPage + 1); }
} // namespace

void writeCrosstabHeaders(dao::Database& db, const std::vector<ChampionshipRace>& races)
{
    dao::Recordset rs = db.openRecordset(u("CrosstabHeaders"), dao::RecordsetType::Table);
    for (std::size_t j = 0; j < races.size(); ++j) {
        const int position = static_cast<int>(j);
        if (position % RacesPerPage == 0) {
            rs.addNew();
            rs.setValue(u("Page"), Variant::longValue(position / RacesPerPage));
        }
        rs.setValue(column(position), crosstabHeader(races[j]));
        // Saves a full page, or the last one when it is only partly filled. With 16 races page 0
        // is saved at position 13 and page 1 at position 15; without the second test page 1 would
        // be lost.
        if ((position + 1) % RacesPerPage == 0 || j + 1 == races.size())
            rs.update();
    }
}

CrosstabResultWriter::CrosstabResultWriter(dao::Database& db)
    : rs_(db.openRecordset(u("CrosstabResult"), dao::RecordsetType::Table))
{
}

void CrosstabResultWriter::write(const QString& idText, const std::vector<Variant>& cells)
{
    // The number of cells decides the number of pages, so a row needs one cell per race, Null ones
    // included, to line up with the headers. No cells means no row.
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const int position = static_cast<int>(c);
        if (position % RacesPerPage == 0) {
            rs_.addNew();
            rs_.setValue(u("Page"), Variant::longValue(position / RacesPerPage));
            rs_.setValue(u("IdText"), idText);
        }
        if (!cells[c].isNull())
            rs_.setValue(column(position), cells[c]);
        if ((position + 1) % RacesPerPage == 0 || c + 1 == cells.size())
            rs_.update();
    }
}

QString loftText(const Variant& kodenr, const QString& name)
{
    // Pads to at least two digits: 7 gives "07 - " and the name, while 123 keeps its three digits.
    return Format(detail::number(kodenr), u("00")) + u(" - ") + name;
}

// The texts common to all rows are worked out once here, and empty conditions are stored as Null.
// The table stays open as long as the writer lives.
StandingsWriter::StandingsWriter(dao::Database& db, const Variant& key, const Variant& title,
                                 const QString& betingelser, const std::vector<ChampionshipRace>& races)
    : rs_(db.openRecordset(u("Mesterskabsresultat"), dao::RecordsetType::Table))
    , key_(CStr(key))
    , title_(title)
    , betingelser_(betingelser.isEmpty() ? Variant::null() : Variant(betingelser))
    , weeks_(raceWeeks(races))
    , stations_(raceStations(races))
{
}

void StandingsWriter::add(const StandingsRow& row)
{
    rs_.addNew();
    rs_.setValue(u("MesterskabID"), key_);
    rs_.setValue(u("MesterskabTitel"), title_);
    rs_.setValue(u("Slag"), row.slag);
    rs_.setValue(u("Points"), row.points);
    rs_.setValue(u("Points2"), row.points2);
    rs_.setValue(u("Kodenr"), row.kodenr);
    rs_.setValue(u("Betingelser"), betingelser_);
    rs_.setValue(u("KapflUger"), weeks_);
    rs_.setValue(u("KapflStationer"), stations_);
    // A count that is not given is left unset, so the field keeps what a new record starts with.
    if (!row.antFlyvninger.isNull())
        rs_.setValue(u("AntFlyvninger"), row.antFlyvninger);
    if (!row.antFlyvningerRest.isNull())
        rs_.setValue(u("AntFlyvningerRest"), row.antFlyvningerRest);
    rs_.update();
}

void clearStandings(dao::Database& db, bool perRace)
{
    // Removes the rows of every championship, not just those of one key.
    db.execute(u("Delete From Mesterskabsresultat"), dao::dbFailOnError);
    if (perRace) {
        db.execute(u("Delete From CrosstabHeaders"), dao::dbFailOnError);
        db.execute(u("Delete From CrosstabResult"), dao::dbFailOnError);
    }
}

std::int32_t championshipKeyNumber(const Variant& key)
{
    // Empty is refused together with Null, so an unset key never reaches the number conversion.
    if (key.isNull() || key.isEmpty())
        err::raise(err::InvalidUseOfNull);
    return detail::roundLong(detail::number(key));
}

QString standingsErrorText(const std::exception& e)
{
    // A RuntimeError carries its own text; for any other exception what() is read as UTF-8.
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

StandingsOutcome runStandings(dao::Database& db, const Variant& key, const StandingsWork& work,
                              const QString& missingRowText)
{
    const shell::BusySection busy;
    StandingsOutcome outcome;
    try {
        const std::int32_t k = championshipKeyNumber(key);
        FieldRow row;
        // This inner try covers only the reading of the row. A NoCurrentRecord thrown later by the
        // work is therefore not mistaken for a missing championship.
        try {
            row = readChampionship(db, k);
        } catch (const dao::DaoError& e) {
            // Other database errors, and a missing row for which the caller gave no text, go on to
            // the outer handler and are reported in their own words.
            if (e.number() != dao::jet::NoCurrentRecord || missingRowText.isEmpty())
                throw;
            outcome.error = missingRowText;
            return outcome;
        }
        // A false return is an ordinary failure, not an exception: the work has to fill in the
        // error itself.
        outcome.ok = work(k, row, outcome.error);
    } catch (const std::exception& e) {
        // Replaces the whole outcome, so an error text the work had begun to write does not
        // survive next to the exception's.
        outcome = StandingsOutcome{false, standingsErrorText(e)};
    }
    return outcome;
}

} // namespace pv::calc
