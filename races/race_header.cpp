/*
 * Answers the race header's questions from the database and hands back the Danish texts to show. A
 * colour-code switch starts out as a failed search and takes another outcome only once the query
 * has run; message() then turns that outcome into what the user reads. The stake check reads one
 * field of the registry's Indskud row and returns a refusal or nothing. The race-kind rule works
 * on text alone, and no function here writes to the database.
 */
#include "races/race_header.h"

#include "platform/value/conversions.h"
#include "platform/value/errors.h"

namespace pv::races {

QString ColourCodeSwitch::message(const QString& weekText, const QString& typed) const
{
    switch (outcome) {
    case Outcome::NoRace:
        return QStringLiteral("Der er ingen kapflyvning i uge %1 med farvekode %2.").arg(weekText, typed);
    case Outcome::AlreadyOpen:
        return QStringLiteral("Kapflyvning %1 i uge %2 er allerede åben.").arg(typed, weekText);
    case Outcome::SearchFailed:
        return QStringLiteral("Fejl ved søgning efter ny kapflyvning.");
    case Outcome::Switched:
        break;
    }
    // A switch that succeeded has nothing to report, so the text is empty.
    return {};
}

ColourCodeSwitch findColourCodeSwitch(dao::Database& db, const QString& weekText, const QString& farvekode,
                                      const IsRaceShown& isShown)
{
    ColourCodeSwitch result;
    const std::optional<int> week = parseWeek(weekText);
    // The outcome still holds its default SearchFailed, so a week text such as "54" ends here
    // without a query.
    if (!week)
        return result;
    try {
        dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Kapflyvninger Where Uge = ? And Farvekode = ?"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly,
                                             {Variant(*week), Variant(farvekode)});
        if (rs.eof()) {
            result.outcome = ColourCodeSwitch::Outcome::NoRace;
            return result;
        }
        // The outcome stays SearchFailed while the fields are read: a RuntimeError midway is
        // reported as a failed search, even if the key is already filled.
        result.key = CLng(rs.value(QStringLiteral("RecordCounter")));
        result.week = rs.value(QStringLiteral("Uge"));
        result.farvekode = CStr(rs.value(QStringLiteral("Farvekode")));
    } catch (const RuntimeError&) {
        // A search that fails is the SearchFailed outcome, whose message the dialog shows.
        return result;
    }
    result.outcome = isShown(result.key) ? ColourCodeSwitch::Outcome::AlreadyOpen : ColourCodeSwitch::Outcome::Switched;
    return result;
}

std::optional<QString> stakeRefusal(dao::Database& db, const QString& regi, StakedBox box)
{
    if (regi == QLatin1String("Privat"))
        return std::nullopt;
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Indskud WHERE [Regi] = ?"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(regi)});
    if (rs.eof())
        return std::nullopt;
    QString field, message;
    switch (box) {
    case StakedBox::KLE:
        field = QStringLiteral("KL_E");
        message = QStringLiteral("Indtast først en værdi i E-spil, under 'Indskud, præmier og markeringer'");
        break;
    case StakedBox::KLP:
        field = QStringLiteral("KL_P");
        message = QStringLiteral("Indtast først en værdi i P-spil, under 'Indskud, præmier og markeringer'");
        break;
    case StakedBox::Slagspil:
        field = QStringLiteral("Slagspil");
        message = QStringLiteral("Indtast først en værdi i feltet Slagspil under 'Indskud, præmier og markeringer'");
        break;
    }
    const Variant stake = rs.value(field);
    // Null, Empty, an empty text and the number 0 count as no stake. Text is sorted out first, so
    // numberValue() is reached only for a value that is not text.
    const bool none = stake.isNull() || stake.isEmpty() || (stake.isText() && stake.rawText().isEmpty())
                      || (!stake.isText() && stake.numberValue() == 0);
    if (none)
        return message;
    return std::nullopt;
}

QString raceKindText(const QString& text)
{
    // "m" becomes "M", while "x" and "LM" both become empty.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("L") || upper == QLatin1String("M") || upper == QLatin1String("U")
        || upper == QLatin1String("O"))
        return upper;
    return {};
}

} // namespace pv::races
