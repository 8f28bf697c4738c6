/*
 * Splits a list item's text into a loft, and describes that loft as a `Slag` row for
 * dao::requireAsRead to check.
 */
#include "core/loft_item.h"

namespace pv {

std::optional<LoftAsRead> loftOfItem(const QString& item)
{
    static const QString separator = QStringLiteral(" - ");
    const qsizetype at = item.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    bool number = false;
    const int kodenr = item.left(at).trimmed().toInt(&number);
    if (!number)
        return std::nullopt;
    // The first separator alone splits: "12 - Nord - Syd" gives 12 and "Nord - Syd". The name is
    // kept untrimmed.
    return LoftAsRead{kodenr, item.mid(at + separator.size())};
}

dao::RecordAsRead recordAsRead(const LoftAsRead& loft)
{
    return {QStringLiteral("Slag"), {{QStringLiteral("Kodenr"), Variant(loft.kodenr)}, {QStringLiteral("Navn"), Variant(loft.navn)}}};
}

void requireLoftAsRead(dao::Database& db, const LoftAsRead& loft)
{
    dao::requireAsRead(db, recordAsRead(loft));
}

} // namespace pv
