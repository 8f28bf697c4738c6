/*
 * Builds the queries behind the loft register, each as SQL text with its values listed in the
 * order of the question marks. The loft's row and its distances are found by number, its pigeons
 * by the loft's name. Only clubNumberThreeDigits reads the database itself, giving the club number
 * in the form that ownershipSource compares with.
 */
#include "lofts/loft_register.h"

#include "lofts/digits.h"
#include "platform/dao/database.h"
#include "platform/value/conversions.h"

namespace pv::lofts {

namespace {

// The text starts with " And", so it can only follow an existing Where condition.
QString ageCondition(AgeFilter filter)
{
    switch (filter) {
    case AgeFilter::OnlyOld:
        return QStringLiteral(" And Køn <> 'X'");
    case AgeFilter::OnlyYoung:
        return QStringLiteral(" And Køn = 'X'");
    case AgeFilter::All:
        break;
    }
    return {};
}

// Sorts by the last four characters before the whole ring: "200-21-0005" comes ahead of
// "100-20-0010".
const QString kBySerial = QStringLiteral(" Order By Right([Ring nummer], 4), [Ring nummer]");

} // namespace

RecordSource loftRowSource(const Variant& kodenr)
{
    return {QStringLiteral("SELECT *, IIF(Begynder, 'X', '') As XBegynder FROM [Slag] Where [Kodenr] = ?"),
            {kodenr}};
}

dao::OwnRecord loftRecord(const Variant& kodenr, const QString& navn)
{
    QList<dao::OwnRecord::KeyField> key{{QStringLiteral("Kodenr"), kodenr}};
    // A given name narrows the key, so the record must match both number and name.
    if (!navn.isEmpty())
        key.append({QStringLiteral("Navn"), Variant(navn)});
    return dao::OwnRecord(QStringLiteral("Slag"), key);
}

RecordSource pigeonSource(const QString& slagnavn)
{
    return {QStringLiteral("SELECT * FROM [Duebestand] Where [SlagRef] = ? ORDER BY [Lnr]"), {Variant(slagnavn)}};
}

RecordSource distanceSource(const Variant& kodenr)
{
    return {QStringLiteral("SELECT * FROM [Q_Afstandsliste] Where [SlagRef] = ?"), {kodenr}};
}

RecordSource vaccinationSource(const QString& slagnavn, AgeFilter filter)
{
    return {QStringLiteral("Select * From Duebestand Where SlagRef = ?") + ageCondition(filter) + kBySerial,
            {Variant(slagnavn)}};
}

RecordSource ownershipSource(const QString& slagnavn, const QString& clubNumber3, AgeFilter filter)
{
    // Compares the ring's first three characters as text, so the club number must be padded: "12"
    // would differ from "012" and list the club's own rings too.
    return {QStringLiteral("Select * From Duebestand Where SlagRef = ? And Left([Ring nummer], 3) <> ?")
                + ageCondition(filter) + kBySerial,
            {Variant(slagnavn), Variant(clubNumber3)}};
}

// "7" becomes "007"; a longer number is not cut.
QString padClubNumber(const QString& forening)
{
    return zeroPadded(forening, 3);
}

QString clubNumberThreeDigits(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Snapshot, dao::dbReadOnly);
    QString forening;
    // Without a row, or with Null in Forening, the result is "000".
    if (!rs.eof()) {
        const Variant v = rs.value(QStringLiteral("Forening"));
        if (!v.isNull())
            forening = CStr(v);
    }
    return padClubNumber(forening);
}

} // namespace pv::lofts
