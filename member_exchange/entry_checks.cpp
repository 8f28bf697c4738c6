/*
 * Decides what one line of an entry file may book for a pigeon in a race, and writes the result to
 * Deltagere. startGroup() comes first: it loads the race's limits and counts the loft's entries so
 * far into the shared ImportState. The question functions and decideMarks() then compare a pigeon
 * with those figures without changing them. bookEntry() writes the entry and moves the counts
 * along, so the next pigeon is judged against up-to-date numbers.
 */
#include "member_exchange/entry_checks.h"

#include "core/helpers.h"
#include "platform/dao/database.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/text_functions.h"

namespace pv::members {

namespace {

const QString kFejl = QStringLiteral("Fejl");
const QString kCrLf = QStringLiteral("\r\n");

// Exact and case-sensitive: Null, a number or "x" does not match "X".
bool is(const Variant& v, const char* text) { return v.isText() && v.rawText() == QLatin1String(text); }
bool isSportMark(const Variant& v) { return is(v, "X") || is(v, "S"); }
// A mark that is not set is stored as Null, not as an empty text or False.
Variant mark(bool set) { return set ? Variant(QStringLiteral("X")) : Variant::null(); }
// Class 0 means no stake and is stored as Null; a real class goes in as a byte.
Variant classValue(int c) { return c ? Variant::byte(std::uint8_t(c)) : Variant::null(); }

QString week(const ImportState& s) { return QString::number(s.gruppeUge); }

// The class mark of one position: the class, or 0 with the problem (if any) in `problem`.
int classMark(QChar d, bool group, QChar ab, const ImportState& s, QString& problem)
{
    // A blank is no stake at all, so 0 comes back with `problem` untouched. The refusals below
    // also return 0 but fill `problem`, which is how the caller tells the two apart.
    if (d == QLatin1Char(' '))
        return 0;
    const QString where = group ? QStringLiteral("gruppe") : QStringLiteral("sektion");
    if (d < QLatin1Char('1') || d > QLatin1Char('6')) {
        problem = QStringLiteral("Ugyldigt %1-klassespil i %2.").arg(ab, where);
        return 0;
    }
    if (group && !is(s.group.lmu, "L") && !is(s.group.lmu, "O")) {
        problem = QStringLiteral("Gruppespil kun relevant for L-flyvninger.");
        return 0;
    }
    // The stakes table depends on the letter and on the race: federation races use the Qvn tables,
    // all others the Sektion tables.
    const bool federation = isFederationRace(s.gruppeKK);
    const ClassStakes& stakes = ab == QLatin1Char('A') ? (federation ? s.setup.klasseAQvn : s.setup.klasseASektion)
                                                       : (federation ? s.setup.klasseBQvn : s.setup.klasseBSektion);
    // The digit is the index itself, so '3' looks at stakes[3]. A stake of 0 there means the class
    // is not defined.
    const int c = d.digitValue();
    if (stakes[std::size_t(c)] == 0) {
        problem = QStringLiteral("%1-klassespil %2 i %3 ikke defineret.").arg(ab).arg(c).arg(where);
        return 0;
    }
    return c;
}

// The serial as the whole number Deltagere.Lnr holds; a serial that is no number is refused.
Variant serialNumber(const PigeonRecord& record)
{
    const QString serial = record.serial().trimmed();
    // An empty serial fails at once, and one character outside 0 to 9 is enough to fail the rest.
    // The check comes before toInt(), which would give 0 for bad text; "0042" passes and becomes
    // 42.
    bool ok = !serial.isEmpty();
    for (const QChar c : serial)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw RuntimeError(err::TypeMismatch, QStringLiteral("ringens løbenummer (pos. 13-16) er ikke et tal."));
    return Variant::longValue(serial.toInt());
}

} // namespace

PigeonRecord::PigeonRecord(const QString& text) : line(text) {}

QChar PigeonRecord::at(int position) const
{
    // Positions count from 1, so position 17 is index 16. A position past the end reads as a
    // blank, which lets a short line stand for one with no marks there. Position 0 is not allowed.
    return position <= line.size() ? line.at(position - 1) : QLatin1Char(' ');
}

bool PigeonRecord::markingFlag() const
{
    // The mark's place depends on the line length. From 36 characters on it is position 36,
    // because position 27 then lies inside the ten characters club() reads; a shorter line has it
    // at 27, and one under 27 has none.
    if (line.size() >= 36)
        return flag(36);
    return line.size() >= 27 && flag(27);
}

QString PigeonRecord::club() const
{
    // Positions 26 to 35, or what the line has of them; a line of 25 characters or fewer gives an
    // empty club.
    return Trim(line.mid(25, 10));
}

// Compared as text with an open upper end, which fits two-digit values: "88" and "94" are
// federation races, "95" is not. The official range below goes on to "96".
bool isFederationRace(const QString& kk) { return kk >= QLatin1String("88") && kk < QLatin1String("95"); }
bool isOfficialRace(const QString& kk) { return kk >= QLatin1String("88") && kk < QLatin1String("97"); }

void startGroup(dao::Database& db, ImportState& state, const dao::Recordset& race)
{
    // Filled aside and put into the state only at the end, so an error while reading leaves the
    // previous group whole.
    RaceGroup g;
    const ImportSetup& l = state.setup;
    const QString& kk = state.gruppeKK;
    g.lmu = race.value(QStringLiteral("LMU"));
    const QString lmu = g.lmu.isText() ? g.lmu.rawText().toUpper() : QString();
    const bool federation = isFederationRace(kk);
    const bool section = kk >= QLatin1String("95") && kk < QLatin1String("97");

    // Null leaves maxDuer unset, and entryLimitQuestion() then sets no limit.
    const Variant maxDuer = race.value(QStringLiteral("MaxAntDuer"));
    if (!maxDuer.isNull())
        g.maxDuer = CLng(maxDuer);

    // The race's own limit wins; only a Null falls back on the setup. Race "90" with LMU "L" then
    // takes sportQvnL, "95" takes sportSektion, and "40" takes sportPrivat.
    const Variant maxSport = race.value(QStringLiteral("MaxAntSport"));
    if (!maxSport.isNull())
        g.maxSport = CInt(maxSport);
    else if (federation)
        g.maxSport = lmu == QLatin1String("L") ? l.sportQvnL : lmu == QLatin1String("M") ? l.sportQvnM : l.sportQvn;
    else
        g.maxSport = section ? l.sportSektion : l.sportPrivat;

    // Here the fallback covers federation races with LMU O, L or M only. For any other race a Null
    // stays unset, which decideMarks() reads as no limit.
    const Variant maxDM = race.value(QStringLiteral("MaxAntDM"));
    if (!maxDM.isNull())
        g.maxDM = CLng(maxDM);
    else if (federation && lmu == QLatin1String("O"))
        g.maxDM = l.maxDmMarathon;
    else if (federation && lmu == QLatin1String("L"))
        g.maxDM = l.maxDmLang;
    else if (federation && lmu == QLatin1String("M"))
        g.maxDM = l.maxDmMellem;

    // Null counts as 0, so a race without a figure allows no new marking, unlike the unset limits
    // above. The three offers below turn a Null into not offered in the same way.
    g.maxMark = CInt(NullToZero(race.value(QStringLiteral("MaxAntMark"))));
    g.pOffered = CBool(NullToZero(race.value(QStringLiteral("Kl_P"))));
    g.eOffered = CBool(NullToZero(race.value(QStringLiteral("Kl_E"))));
    g.zOffered = CBool(NullToZero(race.value(QStringLiteral("KL_Z"))));

    // Counts only this loft's entries in this race. The loop reads the fields by index, so the
    // order in the SELECT matters.
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Sportsdue, R_spil, DueMarkering FROM Deltagere WHERE KapflyvningREF = ? AND SlagRef = ?"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant::longValue(state.gruppeKapRef), Variant(state.slagNavn)});
    for (; !rs.eof(); rs.moveNext()) {
        // Each entry lands in exactly one of the two counts, so their sum is the loft's total,
        // which entryLimitQuestion() relies on.
        if (isSportMark(rs.value(0)))
            ++g.antSport;
        else
            ++g.antIkkeSport;
        if (is(rs.value(1), "X"))
            ++g.antDM;
        if (is(rs.value(2), "X"))
            ++g.antMark;
    }
    state.group = g;
}

std::optional<Message> inventoryQuestion(const ImportState& state, const PigeonRecord& record, bool found,
                                         const Variant& aktiv)
{
    // Tested first, since `aktiv` says something only about a pigeon that was found. Below,
    // anything but "X" counts as inactive, Null included.
    if (!found)
        return Message{QStringLiteral("Due %1 er ikke oprettet for slag %2. Due anmeldes ikke.").arg(record.ring()).arg(state.slagKodenr),
                       kFejl, Buttons::OkCancel, Icon::Information};
    if (!is(aktiv, "X"))
        return Message{QStringLiteral("Due %1 er ikke aktiv. Due anmeldes ikke.").arg(record.ring()), kFejl,
                       Buttons::OkCancel, Icon::Information};
    return std::nullopt;
}

Message otherRacesQuestion(const ImportState& state, const QString& ring)
{
    return Message{QStringLiteral("Due %1 er allerede tilmeldt andre kapflyvninger end %2 i uge %3. Ønskes disse tilmeldinger slettet?")
                       .arg(ring, state.gruppeKK, week(state)),
                   kFejl, Buttons::YesNoCancel, Icon::Question, 2};
}

std::optional<Message> entryLimitQuestion(const ImportState& state, const PigeonRecord& record,
                                          const ExistingEntry& existing)
{
    const RaceGroup& g = state.group;
    // Changing an existing entry adds no pigeon, so it passes even when the race is full. With a
    // limit of 20, 3 sport and 16 other pigeons make 19 and one more fits; at 20 the question is
    // returned.
    if (existing.exists || !g.maxDuer || g.antSport + g.antIkkeSport < *g.maxDuer)
        return std::nullopt;
    return Message{QStringLiteral("Der kan kun tilmeldes %1 duer på kapflyvning %2 i uge %3. Due %4 kan ikke tilmeldes.")
                       .arg(QString::number(*g.maxDuer), state.gruppeKK, week(state), record.ring()),
                   kFejl, Buttons::OkCancel, Icon::Information};
}

MarkDecision decideMarks(const ImportState& state, const PigeonRecord& record, const ExistingEntry& existing)
{
    const RaceGroup& g = state.group;
    MarkDecision d;
    // A mark is set only if it is both wanted and allowed. A wanted one that is refused adds its
    // problem and is left out, while the other marks are still decided; an unwanted one never adds
    // a problem.
    auto decide = [&](bool wanted, bool allowed, const char* problem) {
        if (wanted && !allowed)
            d.problems << QString::fromUtf8(problem);
        return wanted && allowed;
    };
    auto decideClass = [&](int position, bool group, QChar ab) {
        QString problem;
        const int c = classMark(record.at(position), group, ab, state, problem);
        if (!problem.isEmpty())
            d.problems << problem;
        return c;
    };
    Marks& m = d.marks;
    // A pigeon that already holds the mark is part of antSport, so it may keep it at the limit:
    // with 5 of 5 used, a new pigeon is refused but a holder is not. The DM mark and the marking
    // below follow the same rule.
    m.sport = decide(record.flag(17), g.antSport < g.maxSport || isSportMark(existing.sportsdue),
                     "Antal sportsduer overskredet. Sportsduemarkering ikke sat.");
    m.sektionA = decideClass(18, false, QLatin1Char('A'));
    m.sektionB = decideClass(19, false, QLatin1Char('B'));
    m.gruppeA = decideClass(20, true, QLatin1Char('A'));
    m.gruppeB = decideClass(21, true, QLatin1Char('B'));
    m.p = decide(record.flag(22), g.pOffered, "P-spil er ikke defineret.");
    m.e = decide(record.flag(23), g.eOffered, "E-spil er ikke defineret.");
    m.z = decide(record.flag(24), g.zOffered, "Z-spil er ikke defineret.");
    // An unset maxDM is tested before it is read, and means no limit.
    m.r = decide(record.flag(25), !g.maxDM || g.antDM < *g.maxDM || is(existing.rSpil, "X"),
                 "Antal DM-duer overskredet. DM-markering ikke sat.");
    m.marking = decide(record.markingFlag(), g.antMark < g.maxMark || is(existing.dueMarkering, "X"),
                       "Antal duemarkeringer overskredet. Duemarkering ikke sat.");
    return d;
}

Message problemsQuestion(const ImportState& state, const PigeonRecord& record, const QStringList& problems)
{
    QString list;
    // Each problem starts with its own line break. Together with the one after the heading, this
    // leaves a blank line above the list.
    for (const QString& p : problems)
        list += kCrLf + p;
    return Message{QStringLiteral("Følgende fejl er identificeret for anmeldelse af %1 til kapflyvning %2 i uge %3:")
                           .arg(record.ring(), state.gruppeKK, week(state))
                       + kCrLf + list + kCrLf + kCrLf + QStringLiteral("Ønskes duen anmeldt?"),
                   kFejl, Buttons::YesNoCancel, Icon::Question};
}

void bookEntry(dao::Database& db, dao::Recordset& newEntries, ImportState& state, const PigeonRecord& record,
               const Marks& m, const ExistingEntry& existing, const Variant& koen)
{
    RaceGroup& g = state.group;
    // The order is fixed by two users: the UPDATE fills its placeholders from it, with ring and
    // race last for the WHERE, and the insert pairs the first eleven with `fields`. A change here
    // must be made in both.
    const dao::Parameters marks{
        mark(m.sport), classValue(m.sektionA), classValue(m.sektionB), classValue(m.gruppeA), classValue(m.gruppeB),
        mark(m.p), mark(m.e), mark(m.z), mark(m.r), mark(m.marking),
        record.club().isEmpty() ? Variant::null() : Variant(record.club()),
        Variant(record.ring()), Variant::longValue(state.gruppeKapRef)};
    // The old marks leave the counts first, because the new ones are added at the end for both
    // branches. A sport pigeon entered again as sport takes antSport from 5 to 4 and back to 5;
    // without this step it would count twice.
    if (existing.exists) {
        if (isSportMark(existing.sportsdue))
            --g.antSport;
        else
            --g.antIkkeSport;
        if (is(existing.dueMarkering, "X"))
            --g.antMark;
        if (is(existing.rSpil, "X"))
            --g.antDM;
        // Only the marks, the club and RgnManÆndret change; week, loft, serial and sex keep what
        // the first booking stored.
        db.execute(QStringLiteral("UPDATE Deltagere SET RgnManÆndret = False, Sportsdue = ?, [Sektion A] = ?, "
                                  "[Sektion B] = ?, [Gruppe A] = ?, [Gruppe B] = ?, Pulje = ?, Elite = ?, Z_spil = ?, "
                                  "R_spil = ?, DueMarkering = ?, Forening = ? WHERE [Ring nummer] = ? AND KapflyvningREF = ?"),
                   dao::dbFailOnError, marks);
    } else {
        newEntries.addNew();
        const QStringList fields = {QStringLiteral("Sportsdue"), QStringLiteral("Sektion A"), QStringLiteral("Sektion B"),
                                    QStringLiteral("Gruppe A"),  QStringLiteral("Gruppe B"),  QStringLiteral("Pulje"),
                                    QStringLiteral("Elite"),     QStringLiteral("Z_spil"),    QStringLiteral("R_spil"),
                                    QStringLiteral("DueMarkering"), QStringLiteral("Forening")};
        // Any of these steps can throw, serialNumber() among them for a serial that is no number.
        // The half-filled record is then cancelled, so the shared recordset is ready for the next
        // addNew(), and the error goes on to the caller with the counts unchanged.
        try {
            newEntries.setValue(QStringLiteral("Ring nummer"), Variant(record.ring()));
            newEntries.setValue(QStringLiteral("KapflyvningREF"), Variant::longValue(state.gruppeKapRef));
            newEntries.setValue(QStringLiteral("Uge"), Variant::integer(state.gruppeUge));
            newEntries.setValue(QStringLiteral("SlagRef"), Variant(state.slagNavn));
            newEntries.setValue(QStringLiteral("Lnr"), serialNumber(record));
            newEntries.setValue(QStringLiteral("Køn"), koen);
            newEntries.setValue(QStringLiteral("Døgn"), Variant::integer(1));
            newEntries.setValue(QStringLiteral("Ur nr"), Variant(QStringLiteral("01")));
            newEntries.setValue(QStringLiteral("RgnKilde"), Variant(QStringLiteral("M")));
            newEntries.setValue(QStringLiteral("RgnManÆndret"), Variant(false));
            // Runs over `fields`, not over `marks`, and so stops before the ring and the race,
            // which were set by name above.
            for (int i = 0; i < fields.size(); ++i)
                newEntries.setValue(fields[i], marks.positional()[i]);
            newEntries.update();
        } catch (...) {
            newEntries.cancelUpdate();
            throw;
        }
    }
    // Reached only after the write succeeded, so a new entry that failed is never counted.
    if (m.sport)
        ++g.antSport;
    else
        ++g.antIkkeSport;
    if (m.r)
        ++g.antDM;
    if (m.marking)
        ++g.antMark;
}

} // namespace pv::members
