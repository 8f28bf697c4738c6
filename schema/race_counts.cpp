#include "schema/race_counts.h"

namespace pv::schema {

QString loftCountSource(const QString& races)
{
    if (races.isEmpty())
        return QStringLiteral("Q_KapflAntalSlag");
    return QStringLiteral("(SELECT KapflyvningRef, Count(SlagRef) AS AntalSlag FROM (SELECT DISTINCT KapflyvningRef, "
                          "SlagRef FROM Deltagere WHERE KapflyvningRef %1) AS Q_KapflAntalSlag1 GROUP BY KapflyvningRef) "
                          "AS Q_KapflAntalSlag")
        .arg(races);
}

QString pigeonCountSource(const QString& races)
{
    if (races.isEmpty())
        return QStringLiteral("[Q_Kapflyvninger (Antal duer)]");
    return QStringLiteral("(SELECT Deltagere.KapflyvningREF AS KapflyvningRef, Count(Deltagere.[Ring nummer]) AS Antal "
                          "FROM Deltagere WHERE Deltagere.KapflyvningREF %1 GROUP BY Deltagere.KapflyvningREF) AS "
                          "[Q_Kapflyvninger (Antal duer)]")
        .arg(races);
}

QString entryCountSource(const QString& races)
{
    if (races.isEmpty())
        return QStringLiteral("Q_Kapflyvningsanmeldelse1");
    return QString::fromUtf8("(SELECT DISTINCTROW Deltagere.KapflyvningREF, Deltagere.SlagRef, Count(Deltagere.[Ring "
                             "nummer]) AS [Antal duer], Min(Right([Deltagere].[Ring nummer],4) & [Deltagere].[Ring "
                             "nummer]) AS Due1, Right([Due1],Len([Due1])-4) AS [Første due] From Deltagere WHERE "
                             "Deltagere.KapflyvningREF %1 GROUP BY Deltagere.KapflyvningREF, Deltagere.SlagRef) AS "
                             "Q_Kapflyvningsanmeldelse1")
        .arg(races);
}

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
