/*
 * Makes the source text that a race query joins for its counts: the name of a saved query, or a
 * subquery that counts over chosen races only. The three count functions pass both forms to one
 * chooser, and the races functions supply the condition that follows the race key. Each subquery
 * has the saved query's name as its alias, so the joining text can name its columns alike in both
 * cases.
 */
#include "schema/race_counts.h"

namespace pv::schema {

namespace {

// The saved query `saved` itself, or `overRaces` (the same count, %1 the races condition) over the
// races let through.
QString countSource(const QString& races, const QString& saved, const QString& overRaces)
{
    return races.isEmpty() ? saved : overRaces.arg(races);
}

} // namespace

QString loftCountSource(const QString& races)
{
    // The inner DISTINCT leaves one row per race and loft, so a loft with five entries in a race
    // counts once.
    return countSource(races, QStringLiteral("Q_KapflAntalSlag"),
                       QStringLiteral("(SELECT KapflyvningRef, Count(SlagRef) AS AntalSlag FROM (SELECT DISTINCT "
                                      "KapflyvningRef, SlagRef FROM Deltagere WHERE KapflyvningRef %1) AS "
                                      "Q_KapflAntalSlag1 GROUP BY KapflyvningRef) AS Q_KapflAntalSlag"));
}

QString pigeonCountSource(const QString& races)
{
    return countSource(races, QStringLiteral("[Q_Kapflyvninger (Antal duer)]"),
                       QStringLiteral("(SELECT Deltagere.KapflyvningREF AS KapflyvningRef, Count(Deltagere.[Ring "
                                      "nummer]) AS Antal FROM Deltagere WHERE Deltagere.KapflyvningREF %1 GROUP BY "
                                      "Deltagere.KapflyvningREF) AS [Q_Kapflyvninger (Antal duer)]"));
}

QString entryCountSource(const QString& races)
{
    // Due1 puts the last four characters of the ring number before the whole number, so Min
    // chooses by them first; cutting four characters off gives the number back. For example
    // 123-0456 becomes 0456123-0456 and then 123-0456 again.
    return countSource(races, QStringLiteral("Q_Kapflyvningsanmeldelse1"),
                       QString::fromUtf8("(SELECT DISTINCTROW Deltagere.KapflyvningREF, Deltagere.SlagRef, "
                                         "Count(Deltagere.[Ring nummer]) AS [Antal duer], Min(Right([Deltagere].[Ring "
                                         "nummer],4) & [Deltagere].[Ring nummer]) AS Due1, Right([Due1],Len([Due1])-4) "
                                         "AS [Første due] From Deltagere WHERE Deltagere.KapflyvningREF %1 GROUP BY "
                                         "Deltagere.KapflyvningREF, Deltagere.SlagRef) AS Q_Kapflyvningsanmeldelse1"));
}

// The text begins with its operator because the subqueries put it straight after the key: key 12
// gives "WHERE KapflyvningRef = 12".
QString racesOne(const QString& key)
{
    return QStringLiteral("= ") + key;
}

QString racesOfWeek(const QString& week)
{
    return QStringLiteral("In (SELECT RecordCounter FROM Kapflyvninger WHERE Uge = %1)").arg(week);
}

QString racesEnteredInWeek(const QString& week)
{
    return QStringLiteral("In (SELECT KapflyvningREF FROM Deltagere WHERE Uge = %1)").arg(week);
}

} // namespace pv::schema
