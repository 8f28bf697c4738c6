/*
 * Reads the lists the race dialog offers, decides which race to show when the week changes, and
 * decides whether a tab may be opened. The queries go through one read-only snapshot helper, and
 * Null fields become empty text on the way out. A week switch parses the typed week, loads that
 * week's races and picks one that is not already shown, using a callback to ask which are.
 * Refusals come back as values carrying a message, so showing them is left to the caller. The one
 * function that writes sets chosen fields of a race to Null.
 */
#include "races/race_dialog_data.h"

#include "core/helpers.h"
#include "platform/value/conversions.h"
#include "races/race_texts.h"

namespace pv::races {

namespace {

dao::Recordset snapshot(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

QString text(const Variant& v)
{
    return CStr(NullToEmpty(v));
}

} // namespace

QString LoftItem::text() const
{
    return loftText(kodenr, Variant(navn));
}

// Temporary lofts are left out. The last member is true only when CHR holds some text, so Null and
// an empty string count alike.
QList<LoftItem> dialogLofts(dao::Database& db)
{
    QList<LoftItem> lofts;
    for (dao::Recordset rs = snapshot(db, QStringLiteral("Select * From Slag Where Not Temp Order By Kodenr"));
         !rs.eof(); rs.moveNext()) {
        const Variant chr = rs.value(QStringLiteral("CHR"));
        lofts << LoftItem{rs.value(QStringLiteral("Kodenr")), text(rs.value(QStringLiteral("Navn"))),
                          !chr.isNull() && !text(chr).isEmpty()};
    }
    return lofts;
}

QStringList stationTexts(dao::Database& db)
{
    QStringList items;
    for (dao::Recordset rs = snapshot(db, QStringLiteral("Select * From Stationer Order By Stationsnr")); !rs.eof();
         rs.moveNext())
        items << text(rs.value(QStringLiteral("Stationsnr"))) + QLatin1Char(' ') + text(rs.value(QStringLiteral("Navn")));
    return items;
}

QStringList raceWeeks(dao::Database& db)
{
    QStringList weeks;
    for (dao::Recordset rs = snapshot(db, QStringLiteral("Select Distinct Uge From Kapflyvninger Order By Uge"));
         !rs.eof(); rs.moveNext())
        weeks << text(rs.value(0));
    return weeks;
}

QStringList weekColourCodes(dao::Database& db, const Variant& week)
{
    QStringList codes;
    for (dao::Recordset rs = snapshot(db, QStringLiteral("Select * From Kapflyvninger Where Uge = ? Order By Farvekode"),
                                      {week});
         !rs.eof(); rs.moveNext())
        codes << text(rs.value(QStringLiteral("Farvekode")));
    return codes;
}

// Surrounding blanks are ignored and leading zeros pass within three characters: " 07 " gives 7,
// "054" is out of range and "0007" is too long. Signs are refused, and the length limit keeps the
// conversion from overflowing.
std::optional<int> parseWeek(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return std::nullopt;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int week = t.toInt();
    if (week < 1 || week > 53)
        return std::nullopt;
    return week;
}

// Any other outcome gives an empty text.
QString WeekSwitch::message(const QString& typedWeek) const
{
    if (outcome == Outcome::NoUnopenedRace)
        return QStringLiteral("Der er ingen uåbnede kapflyvning for uge %1.").arg(typedWeek);
    if (outcome == Outcome::SearchFailed)
        return QStringLiteral("Fejl ved søgning efter ny kapflyvning.");
    return {};
}

WeekSwitch findWeekSwitch(dao::Database& db, const QString& weekText, const QString& shownFarvekode,
                          const IsRaceShown& isShown)
{
    WeekSwitch result;
    const std::optional<int> week = parseWeek(weekText);
    // An invalid week returns the same untouched result as a failed read further down.
    if (!week)
        return result;
    struct Race {
        int key;
        QString farvekode;
    };
    QList<Race> races;
    try {
        for (dao::Recordset rs = snapshot(db, QStringLiteral("Select * From Kapflyvninger Where Uge = ? Order By Farvekode"),
                                          {Variant(*week)});
             !rs.eof(); rs.moveNext())
            races << Race{CLng(rs.value(QStringLiteral("RecordCounter"))), text(rs.value(QStringLiteral("Farvekode")))};
    } catch (const RuntimeError&) {
        // A week whose races cannot be read is the SearchFailed outcome, whose message the dialog shows.
        return result;
    }
    // Points into `races`, which must not change from here on. The first race not shown, in
    // colour-code order, is the fallback.
    const Race* chosen = nullptr;
    for (const Race& r : races) {
        if (!isShown(r.key)) {
            chosen = &r;
            break;
        }
    }
    // Also reached when the week has no races at all.
    if (!chosen) {
        result.outcome = WeekSwitch::Outcome::NoUnopenedRace;
        return result;
    }
    // The race of the new week with the colour code shown until now is preferred when free.
    for (const Race& r : races) {
        // The list takes every colour code of the week, including those of races already shown.
        // With 81, 85 and 95 all free and 95 shown until now, the fallback 81 gives way to 95; if
        // that 95 race is already shown, 81 stays.
        result.farvekoder << r.farvekode;
        if (r.farvekode == shownFarvekode && !isShown(r.key))
            chosen = &r;
    }
    result.outcome = WeekSwitch::Outcome::Switched;
    result.key = chosen->key;
    result.week = Variant(*week);
    result.farvekode = chosen->farvekode;
    return result;
}

// Only tabs 1 to 4 have conditions. Tab 1 needs the LMU choice just for registry "Qvn", and tabs 2
// and 3 share the release date and time, with the date asked for first.
std::optional<TabRefusal> tabRefusal(int tab, const TabGate& gate)
{
    switch (tab) {
    case 1:
        if (gate.regi == QLatin1String("Qvn") && gate.lmu.isEmpty())
            return TabRefusal{QStringLiteral("Angiv Lang, Mellem eller Land."), TabRefusal::Box::LMU};
        break;
    case 2:
    case 3:
        if (gate.slipdato.isEmpty())
            return TabRefusal{QStringLiteral("Der er ikke angivet slipdato."), TabRefusal::Box::Slipdato};
        if (gate.sliptid.isEmpty())
            return TabRefusal{QStringLiteral("Der er ikke angivet sliptid."), TabRefusal::Box::SlipTid};
        break;
    case 4:
        if (!gate.slagspil)
            return TabRefusal{QStringLiteral("Der er ikke angivet slagspil for denne kapflyvning."),
                              TabRefusal::Box::Slagspil};
        break;
    default:
        break;
    }
    return std::nullopt;
}

void storeNullFields(dao::Database& db, const QString& raceKey, const QStringList& fields)
{
    // An UPDATE with nothing after SET is not valid SQL, so an empty list ends here.
    if (fields.isEmpty())
        return;
    QStringList sets;
    // Field names become part of the statement, so callers must pass real column names of
    // Kapflyvninger. Tillæg_Due and Tillæg_Fast give "[Tillæg_Due] = Null, [Tillæg_Fast] = Null",
    // cleared together in one statement.
    for (const QString& f : fields)
        sets << QStringLiteral("[%1] = Null").arg(f);
    db.execute(QStringLiteral("UPDATE Kapflyvninger SET %1 WHERE RecordCounter = ?").arg(sets.join(QStringLiteral(", "))),
               dao::dbFailOnError, {Variant(raceKey.toInt())});
}

} // namespace pv::races
