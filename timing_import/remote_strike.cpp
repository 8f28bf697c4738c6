/*
 * Lists a week's races as display texts, settles the folder to start on, and later turns the
 * chosen texts back into race numbers. The two directions meet in the item text:
 * remoteStrikeRaceItems puts the race code in its first two characters and raceFlags reads it from
 * there, so that layout has to change in both.
 */
#include "timing_import/remote_strike.h"

#include "core/settings.h"
#include "platform/dao/recordset.h"
#include "platform/files/files.h"
#include "platform/value/conversions.h"

namespace pv::timing {

QStringList remoteStrikeRaceItems(dao::Database db, const QString& week)
{
    QStringList items;
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("Select Farvekode, Stationer.Navn From Kapflyvninger Inner Join Stationer On "
                       "Kapflyvninger.Station = Stationer.Stationsnr Where Uge = ? Order By Farvekode"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week.toInt())});
    for (; !rs.eof(); rs.moveNext()) {
        const Variant kode = rs.value(0);
        const Variant navn = rs.value(1);
        items << (kode.isNull() ? QString() : CStr(kode)).left(2) + QStringLiteral(" - ")
                     + (navn.isNull() ? QString() : CStr(navn));
    }
    return items;
}

QString withSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString remoteStrikeFolderSetting()
{
    const QString stored = settings::kelvorRemoteStrikeFileLocation();
    if (!stored.isEmpty())
        return stored;
    return withSeparator(files::documentsFolder()) + QStringLiteral("Kelvor Fernabschlag");
}

std::bitset<100> raceFlags(const QStringList& chosenItems)
{
    std::bitset<100> flags;
    for (const QString& item : chosenItems) {
        bool ok = false;
        // "07 - Aalborg" sets flag 7. Trimming serves a one-character code, whose item starts with
        // "7 "; a Null code leaves " -", which fails the conversion and is skipped.
        const int code = item.left(2).trimmed().toInt(&ok);
        if (ok && code >= 0 && code < 100)
            flags.set(static_cast<std::size_t>(code));
    }
    return flags;
}

} // namespace pv::timing
