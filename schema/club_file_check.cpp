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

QString readOnlyClubFileText(const QString& dataPath)
{
    return QString::fromUtf8("Klubbens database '%1' kan ikke skrives: filen eller dens mappe er skrivebeskyttet. "
                             "Intet gemmes, før skrivebeskyttelsen er fjernet.")
        .arg(QDir::toNativeSeparators(dataPath));
}

} // namespace pv::schema
