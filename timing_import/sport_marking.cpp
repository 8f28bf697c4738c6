/*
 * Collects newly booked pigeons by race and loft, then marks them as sport pigeons within a limit.
 * RegSportsdue comes first, once per pigeon, and fills the groups; MarkerSportsduer then counts
 * what is already marked in Deltagere and adds a group when it fits. The limit is the race's own
 * or, failing that, the one sportCategory picks from the Markering table. Both methods depend on
 * AntalKandidater: it bounds the marking and, at zero, tells the next registration to start over.
 */
#include "timing_import/sport_marking.h"

#include "platform/dao/recordset.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/system/long_work.h"
#include "platform/value/conversions.h"

namespace pv::timing {

namespace {

// A whole number of a limit field; Null, empty or anything else counts as 0.
int wholeNumber(const Variant& v)
{
    if (!v.isNumber())
        return 0;
    // A fraction is cut off, so 2.9 counts as 2.
    return static_cast<int>(v.numberValue());
}

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

} // namespace

SportLimitTable loadSportLimits(dao::Database db)
{
    // The zeros stand when Markering has no row, and a group that depends on the table is then
    // passed over without a message.
    SportLimitTable limits{};
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Markering"), dao::RecordsetType::Snapshot,
                                         dao::dbReadOnly);
    if (rs.eof())
        return limits;
    const char* const fields[] = {"Sport_Qvn_L", "Sport_Qvn_M", "Sport_Qvn", "Sport_Sektion", "Sport_Privat"};
    for (int i = 0; i < 5; ++i)
        limits[i + 1] = wholeNumber(rs.value(QString::fromUtf8(fields[i])));
    return limits;
}

SportRace SportRace::of(const dao::Recordset& race)
{
    SportRace r;
    r.recordCounter = static_cast<std::int32_t>(race.value(QStringLiteral("RecordCounter")).numberValue());
    r.farvekode = textOf(race.value(QStringLiteral("Farvekode")));
    // LMU and MaxAntSport stay Variants, so that Null can still be told from a value later.
    r.lmu = race.value(QStringLiteral("LMU"));
    r.maxAntSport = race.value(QStringLiteral("MaxAntSport"));
    return r;
}

int sportCategory(const QString& raceCode, const Variant& lmu)
{
    // The bounds are compared as text, which suits two-digit codes: "90" with LMU "L" gives 1,
    // "95" gives 4, "87" and "97" give 5.
    if (raceCode < QLatin1String("88") || raceCode > QLatin1String("96"))
        return 5;
    if (raceCode > QLatin1String("94"))
        return 4;
    const QString letter = textOf(lmu);
    if (letter == QLatin1String("L"))
        return 1;
    if (letter == QLatin1String("M"))
        return 2;
    return 3;
}

void SportCandidates::RegSportsdue(const SportRace& race, const QString& loft, const QString& ring)
{
    // clear() just resets the counter, so the old groups are dropped here, at the first
    // registration after it.
    if (AntalKandidater == 0)
        groups_.clear();
    SportKandidat* group = nullptr;
    for (SportKandidat& g : groups_)
        if (g.raceKey == race.recordCounter && g.loft == loft) {
            group = &g;
            break;
        }
    if (!group) {
        SportKandidat g;
        g.raceKey = race.recordCounter;
        g.loft = loft;
        g.raceCode = race.farvekode.left(2);
        g.category = sportCategory(g.raceCode, race.lmu);
        // Empty becomes Null because MarkerSportsduer tests for Null alone when it falls back on
        // the category limit.
        g.raceLimit = race.maxAntSport.isEmpty() ? Variant::null() : race.maxAntSport;
        groups_.append(g);
        ++AntalKandidater;
        group = &groups_.last();
    }
    ++group->count;
    group->rings += ring + QLatin1Char('|');
}

void SportCandidates::MarkerSportsduer(dao::Database db, const SportLimitTable& limits, LongWork& work) const
{
    dao::Transaction tx(db);
    for (int i = 0; i < AntalKandidater && i < groups_.size(); ++i) {
        const SportKandidat& g = groups_[i];
        work.setStatus(QStringLiteral("Checker sportsduer for KFK ") + g.raceCode + QStringLiteral(" slag ") + g.loft
                       + QLatin1Char('.'));
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("Select * From Deltagere Where KapflyvningRef = ? And SlagRef = ?"),
            dao::RecordsetType::Dynaset, 0, {Variant::longValue(g.raceKey), Variant(g.loft)});
        int sport = 0;
        for (; !rs.eof(); rs.moveNext()) {
            const QString upper = textOf(rs.value(QStringLiteral("Sportsdue"))).toUpper();
            if (upper == QLatin1String("X") || upper == QLatin1String("S"))
                ++sport;
        }
        // With a limit of 5 and 3 pigeons already marked, a group of 2 is marked and a group of 3
        // gets the message; with 5 already marked the group is skipped silently.
        const int limit = g.raceLimit.isNull() ? limits[g.category] : wholeNumber(g.raceLimit);
        if (sport >= limit)
            continue;
        if (sport + g.count > limit) {
            msgBox(QStringLiteral("Kapflyvning ") + g.raceCode + QStringLiteral(", slag ") + g.loft
                       + QStringLiteral(": Sportsduer kunne ikke markeres. For mange duer."),
                   Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Info"));
            continue;
        }
        const QStringList rings = g.rings.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString& ring : rings) {
            // The search starts again from the first row for each ring, since the query gives the
            // rows no order to rely on.
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                if (textOf(rs.value(QStringLiteral("Ring nummer"))).compare(ring, Qt::CaseInsensitive) == 0) {
                    rs.edit();
                    rs.setValue(QStringLiteral("Sportsdue"), Variant(QStringLiteral("X")));
                    rs.update();
                    break;
                }
            }
        }
    }
    tx.commit();
}

} // namespace pv::timing
