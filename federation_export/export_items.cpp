/*
 * Holds what differs from one export item to the next: list text, need of a week, media,
 * recipient, mail subject and completion message. Item numbers index the text tables, so the
 * tables, the Item enum and kItemCount must change together. Recipients take two routes: the
 * federation items map through federationMailbox to a setting each, while the two section items
 * share one stored address.
 */
#include "federation_export/export_items.h"

#include "core/settings.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

namespace pv::fedexport {

namespace {

// The order must follow the Item values. A missing text would still compile and leave a null
// pointer at the end of the table.
const char* const kItems[kItemCount] = {
    "Regnskab til Qvn (torsdag)", "Resultat til Qvn (mandag)", "Regnskab til sektionsklub",
    "Resultat til sektionsklub",  "Duebestand til Qvn",        "Fodringserier til Qvn",
    "DM-flyvninger til Qvn",
};

bool validItem(int item) { return item >= 0 && item < kItemCount; }

// The federation export of an item whose address is a fixed federation mailbox.
bool federationMailbox(int item, settings::QvnExport* which)
{
    // `which` is written only when the result is true, so a caller must not read it after false.
    switch (item) {
    case RegnskabQvn: *which = settings::QvnExport::Regnskab; return true;
    case ResultatQvn: *which = settings::QvnExport::Resultat; return true;
    case Duebestand: *which = settings::QvnExport::Duebestand; return true;
    case Ringserier: *which = settings::QvnExport::Ringserier; return true;
    case DM: *which = settings::QvnExport::DM; return true;
    default: return false;
    }
}

} // namespace

QString itemText(int item) { return validItem(item) ? QString::fromUtf8(kItems[item]) : QString(); }

// Relies on the four week items having neighbouring values, 0 to 3; -1 (no item) gives false.
bool itemNeedsWeek(int item) { return item >= RegnskabQvn && item <= ResultatSektion; }

bool isSectionItem(int item) { return item == RegnskabSektion || item == ResultatSektion; }

Medium mediumFromText(const QString& medie)
{
    if (medie == QLatin1String("Email"))
        return Medium::Mail;
    if (medie == QLatin1String("EmailOutlook"))
        return Medium::MailOutlook;
    if (medie == QLatin1String("Fil"))
        return Medium::Fil;
    // The "Disk" that mediumText writes comes back through this fallback, as does an empty text.
    return Medium::Diskette;
}

QString mediumText(Medium medium)
{
    switch (medium) {
    case Medium::Diskette: return QStringLiteral("Disk");
    case Medium::Fil: return QStringLiteral("Fil");
    case Medium::Mail: return QStringLiteral("Email");
    case Medium::MailOutlook: return QStringLiteral("EmailOutlook");
    case Medium::Api: break;
    }
    return {};
}

MediaChoice mediaFor(const QString& land, int item, const QString& medie)
{
    MediaChoice c;
    // The remembered medium is ignored on this branch. No item (-1) is not a section item either,
    // so with "DK" it also gets the direct transfer.
    if (land == QLatin1String("DK") && !isSectionItem(item)) {
        c.api = true;
        c.selected = Medium::Api;
        return c;
    }
    c.diskette = c.mail = c.mailOutlook = c.fil = true;
    c.selected = mediumFromText(medie);
    return c;
}

QString recipientKey(int item)
{
    static const char* const keys[kItemCount] = {"QVNAdrRegnskab", "QVNAdrResultat", "SektionAdr", "SektionAdr",
                                                 "QVNAdrDuebestand", "QVNAdrRingserier", "QVNAdrDM"};
    return validItem(item) ? QString::fromLatin1(keys[item]) : QString();
}

QString recipientAddress(int item)
{
    settings::QvnExport which;
    if (federationMailbox(item, &which))
        return settings::qvnMailAddress(which);
    return isSectionItem(item) ? settings::sektionAdr() : QString();
}

void saveRecipient(const QString& key, const QString& address)
{
    if (key.isEmpty())
        return;
    // Handled ahead of the loop because federationMailbox returns false for the section items, so
    // the loop would never store this key.
    if (key == QLatin1String("SektionAdr")) {
        settings::setSektionAdr(address);
        return;
    }
    // Finds the item behind the key: "QVNAdrDM" matches at item 6 and is stored as QvnExport::DM.
    // A key that matches no item writes nothing.
    for (int item = 0; item < kItemCount; ++item) {
        settings::QvnExport which;
        if (recipientKey(item) == key && federationMailbox(item, &which)) {
            settings::setQvnAdr(which, address);
            return;
        }
    }
}

QString clubNumberText(const Variant& forening)
{
    // "7" becomes "007"; a longer number such as "1234" is kept whole.
    QString text = CStr(forening);
    while (text.size() < 3)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString weekTwoDigits(const QString& weekText)
{
    bool ok = false;
    // "5" gives "05". Text that does not parse, the empty text included, is returned untrimmed.
    const double week = weekText.trimmed().toDouble(&ok);
    if (!ok)
        return weekText;
    return Format(week, QStringLiteral("00"));
}

QString mailSubject(int item, const QString& club, const QString& weekText)
{
    // The week goes in as passed, without weekTwoDigits: club "007", week "5" and item 1 give
    // "007, uge 5, Resultat til Qvn (mandag)".
    if (itemNeedsWeek(item))
        return club + QStringLiteral(", uge ") + weekText + QStringLiteral(", ") + itemText(item);
    return club + QStringLiteral(", ") + itemText(item);
}

QString completionText(int item)
{
    switch (item) {
    case RegnskabQvn:
    case ResultatQvn: return QString::fromUtf8("Kapflyvningsanmeldelser er udlæst");
    case RegnskabSektion:
    case ResultatSektion: return QString::fromUtf8("Kapflyvningsresultater er udlæst");
    case Duebestand: return QString::fromUtf8("Duebestanden er udlæst");
    case Ringserier: return QString::fromUtf8("Ringserier er udlæst");
    case DM: return QString::fromUtf8("DM-valg er udlæst");
    default: return {};
    }
}

} // namespace pv::fedexport
