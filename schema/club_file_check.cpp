/*
 * Fills a path or a list of table names into fixed Danish sentences, so the same wording serves
 * wherever a club file is reported or a write to it refused. No file is opened here.
 */
#include "schema/club_file_check.h"

#include <QDir>

namespace pv::schema {

QString damagedClubFileText(const QString& dataPath)
{
    return QString::fromUtf8("Klubbens database '%1' er beskadiget, og intet gemmes i den.\r\n"
                             "Vælg Filer > Reparer for at redde de data, der kan læses, "
                             "eller Filer > Læs backup for at indlæse en backup.")
        .arg(QDir::toNativeSeparators(dataPath));
}

QString unreadableTablesText(const QStringList& tables)
{
    if (tables.isEmpty())
        return {};
    QString names = tables.last();
    // The last name is set apart so that "og" comes before it: A, B, C gives "A, B og C", and one
    // name stands alone. The sentence below then takes its singular or plural form from the same
    // count.
    if (tables.size() > 1)
        names = tables.first(tables.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" og ") + names;
    return QString::fromUtf8(tables.size() == 1 ? "Tabellen %1 kan ikke læses." : "Tabellerne %1 kan ikke læses.").arg(names);
}

QString readOnlyClubFileText(const QString& dataPath)
{
    return QString::fromUtf8("Klubbens database '%1' kan ikke skrives: filen eller dens mappe er skrivebeskyttet. "
                             "Intet gemmes, før skrivebeskyttelsen er fjernet.")
        .arg(QDir::toNativeSeparators(dataPath));
}

} // namespace pv::schema
