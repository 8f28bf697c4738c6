#pragma once

#include "platform/value/variant.h"

#include <QString>

namespace pv::fedexport {

// The seven exports of the export dialog, by their list index.
enum Item : int {
    RegnskabQvn = 0,     // weekly entries report to the federation
    ResultatQvn = 1,     // weekly results report to the federation
    RegnskabSektion = 2, // section export, with the sport-pigeon check
    ResultatSektion = 3, // section export
    Duebestand = 4,      // pigeon register
    Ringserier = 5,      // ring-series register
    DM = 6,              // national-championship register
};
inline constexpr int kItemCount = 7;

// The list texts; the exports compare them and put them into mail subjects.
QString itemText(int item);
// Items 0 to 3 need a week.
bool itemNeedsWeek(int item);
bool isSectionItem(int item);

// The delivery media, as the dialog's options.
enum class Medium { Diskette, Fil, Mail, MailOutlook, Api };

// The remembered medium text ([Eksport] Medie) and back: "Email", "EmailOutlook" and "Fil" name
// their media, any other text the diskette.
Medium mediumFromText(const QString& medie);
QString mediumText(Medium medium); // "Disk", "Fil", "Email", "EmailOutlook"; empty for Api

// Which media the dialog offers for an item, and which one it selects.
struct MediaChoice {
    bool diskette = false;
    bool mail = false;
    bool mailOutlook = false;
    bool fil = false;
    bool api = false;
    Medium selected = Medium::Diskette;
};
// In Denmark the five federation exports go only by direct transfer and the section exports
// never do; elsewhere every export goes by diskette, folder or mail.
MediaChoice mediaFor(const QString& land, int item, const QString& medie);

// The [Eksport] key whose address the address box shows for an item, and that address: the
// federation's fixed mailbox, or the stored section address.
QString recipientKey(int item);
QString recipientAddress(int item);
// Writes the address box text under a recipient key (nothing for an empty key).
void saveRecipient(const QString& key, const QString& address);

// The club number: Forening as text, "0" put in front until it has three characters.
QString clubNumberText(const Variant& forening);
// The week box text in two digits ("00" format); the text as it is when it is no number.
QString weekTwoDigits(const QString& weekText);

// The mail subject: fff, ", uge ", the week as typed, ", ", the item text; the register exports
// leave the week out.
QString mailSubject(int item, const QString& club, const QString& weekText);

// The completion message of an export.
QString completionText(int item);

} // namespace pv::fedexport
