/*
 * Turns key presses, typed texts and list items into the values the championship dialog works
 * with, without touching the database or keeping state. Some results feed one another:
 * parseRaceItem splits the item whose parts rowAfterEnrolled compares, and loftChange builds the
 * order that changeLofts carries out. Input that cannot be used gives an empty optional, a default
 * or the unchanged text, not an exception.
 */
#include "championships/championship_rules.h"

#include "platform/dao/dao_error.h"

namespace pv::champs {

const QStringList& championshipTypes()
{
    // These texts are compared exactly by normalisedType, countLabels and isDmType. Changing a
    // spelling here makes rows stored with the old one show as "Point".
    static const QStringList types{
        QStringLiteral("Point"), QStringLiteral("Mpm"), QStringLiteral("Es-due-koefficient"),
        QStringLiteral("Es-due-kilometer"), QStringLiteral("Due/point"), QStringLiteral("Due/mpm"),
        QStringLiteral("HB"), QStringLiteral("DM"), QStringLiteral("NO Plac.point"),
        QString::fromUtf8("NO Km-tillæg"), QStringLiteral("NO due/point"), QString::fromUtf8("NO es-due km-tillæg")};
    return types;
}

// "dm" therefore becomes "Point", not "DM".
QString normalisedType(const QString& text)
{
    return championshipTypes().contains(text) ? text : QStringLiteral("Point");
}

QStringList countLabels(const QString& type)
{
    // The pigeon-based types count per loft and race per pigeon; every other type the other way.
    static const QStringList perPigeon{QStringLiteral("Es-due-koefficient"), QStringLiteral("Es-due-kilometer"),
                                       QStringLiteral("Due/point"), QStringLiteral("Due/mpm")};
    // The match is on the whole text, so "NO due/point" gets the second set. Both sets must keep
    // the same six positions, as the labels are assigned by order.
    if (perPigeon.contains(type))
        return {QStringLiteral("due(r) pr. slag"), QStringLiteral("kapflyvning(er) pr. due"),
                QStringLiteral("langflyvning(er) pr. due"), QStringLiteral("mellemflyvning(er) pr. due"),
                QStringLiteral("sektionsflyvning(er) pr. due"), QStringLiteral("private flyvning(er) pr. due")};
    return {QStringLiteral("due(r) pr. flyvning"), QStringLiteral("kapflyvning(er) pr. slag"),
            QStringLiteral("langflyvning(er) pr. slag"), QStringLiteral("mellemflyvning(er) pr. slag"),
            QStringLiteral("sektionsflyvning(er) pr. slag"), QStringLiteral("private flyvning(er) pr. slag")};
}

// Six of the types can be reached by key. D stands for "Due/point", so "Due/mpm" answers to U, and
// Backspace returns to "Point".
std::optional<QString> typeForKey(QChar key)
{
    switch (key.unicode()) {
    case 8:
    case 'P':
    case 'p':
        return QStringLiteral("Point");
    case 'M':
    case 'm':
        return QStringLiteral("Mpm");
    case 'E':
    case 'e':
        return QStringLiteral("Es-due-koefficient");
    case 'D':
    case 'd':
        return QStringLiteral("Due/point");
    case 'U':
    case 'u':
        return QStringLiteral("Due/mpm");
    case 'H':
    case 'h':
        return QStringLiteral("HB");
    default:
        return std::nullopt;
    }
}

// Backspace has no upper case and comes back unchanged; a typed "u" comes back as "U".
std::optional<QChar> sexKey(QChar key)
{
    const QChar upper = key.toUpper();
    if (upper == QLatin1Char('A') || upper == QLatin1Char('U') || upper == QLatin1Char('X') || key.unicode() == 8)
        return upper;
    return std::nullopt;
}

bool ringKeyAccepted(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('-') || key.unicode() < 32;
}

namespace {
// Accepts ASCII digits only, unlike QChar::isDigit, which takes digits of other scripts. An empty
// text passes, so callers test the length themselves.
bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

// "123956789" becomes "123-95-6789", which isRingNumber accepts. A text that already has its
// dashes is not nine characters long and stays as it is.
QString dashedRing(const QString& text)
{
    if (text.size() != 9 || !allDigits(text))
        return text;
    return text.left(3) + QLatin1Char('-') + text.mid(3, 2) + QLatin1Char('-') + text.mid(5);
}

bool isRingNumber(const QString& text)
{
    // The length is tested first, which keeps the reads at positions 3 and 6 within the text.
    return text.size() == 11 && text.at(3) == QLatin1Char('-') && text.at(6) == QLatin1Char('-') &&
           allDigits(text.left(3)) && allDigits(text.mid(4, 2)) && allDigits(text.mid(7));
}

// The items need not be sorted. One without " - " or without a number in front is passed over, and
// a typed text that is not a whole number finds nothing.
std::optional<int> loftItemForTyped(const QStringList& items, const QString& typed)
{
    bool ok = false;
    const qlonglong wanted = typed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (int i = 0; i < items.size(); ++i) {
        const int dash = items[i].indexOf(QStringLiteral(" - "));
        if (dash < 0)
            continue;
        bool itemOk = false;
        const qlonglong number = items[i].left(dash).trimmed().toLongLong(&itemOk);
        if (itemOk && number == wanted)
            return i;
    }
    return std::nullopt;
}

// Only the first " - " divides, since the colour code may hold one itself: "17 - 95 - Blå skema
// (Station)" gives "17" and "95 - Blå skema". The code ends at the first " (" after it.
RaceItem parseRaceItem(const QString& item)
{
    const int dash = item.indexOf(QStringLiteral(" - "));
    if (dash < 0)
        return {QStringLiteral("00"), QStringLiteral("00")};
    const QString rest = item.mid(dash + 3);
    const int bracket = rest.indexOf(QStringLiteral(" ("));
    return {item.left(dash), bracket < 0 ? rest : rest.left(bracket)};
}

std::optional<QString> championshipCaption(const QString& kode, const QString& tittel)
{
    if (kode.isEmpty() && tittel.isEmpty())
        return std::nullopt;
    // Both texts go in with one call, so a "%2" typed in the code is not replaced by the title.
    return QStringLiteral("Mesterskab %1 - %2").arg(kode, tittel);
}

// Expects the races sorted by week and then colour code, as possibleRacesSource orders them. With
// 17/"93", 17/"95" and 18/"90" listed, enrolling 17/"94" gives row 1.
std::optional<int> rowAfterEnrolled(const QList<PossibleRace>& races, const RaceItem& enrolled)
{
    const int week = enrolled.uge.toInt();
    for (int i = 0; i < races.size(); ++i)
        if (races[i].uge > week || (races[i].uge == week && races[i].farvekode >= enrolled.farvekode))
            return i;
    return std::nullopt;
}

QString enrolRefusal(int errorNumber, const QString& itemText)
{
    if (errorNumber == dao::jet::DuplicateKey)
        return QStringLiteral("Kapflyvningen %1 er allerede tilmeldt mesterskabet.").arg(itemText);
    // The championship itself went meanwhile: told as every write for a record that is gone.
    if (errorNumber == dao::jet::RecordDeleted)
        return dao::DaoError::of(dao::jet::RecordDeleted).text();
    return QStringLiteral("Error in DBList1_DblClick%1").arg(errorNumber);
}

// The row count is the one after the removal. Removing row 4 of five leaves four rows and gives
// row 3; removing row 2 gives row 2 again. The test for an empty grid comes first because qBound
// needs its lower bound not above its upper.
std::optional<int> rowAfterRemoval(int removedRow, int rowCount)
{
    if (rowCount <= 0)
        return std::nullopt;
    return qBound(0, removedRow, rowCount - 1);
}

// For the moves of all lofts the selection is ignored and chosen stays empty. Otherwise an item
// that loftOfItem cannot read is left out without a message.
LoftChange loftChange(bool add, bool all, const QStringList& selectedItems)
{
    LoftChange change;
    change.move = add ? (all ? LoftMove::AddAll : LoftMove::Add) : (all ? LoftMove::RemoveAll : LoftMove::Remove);
    if (!all)
        for (const QString& item : selectedItems)
            if (const std::optional<LoftAsRead> loft = loftOfItem(item))
                change.chosen << *loft;
    return change;
}

} // namespace pv::champs
