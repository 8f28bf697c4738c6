// The checks a stored table's fields put on the values written to them, in one list: the
// table's triggers test them for any SQL that writes the table, and the layer tests them itself
// for its own updates, where it already holds the values (the update trigger then stands aside).

#include "platform/dao/engine_p.h"

namespace pv::dao {

std::vector<FieldCheck> fieldChecks(const TableDefData& t)
{
    QSet<QString> indexRequired;
    for (const auto& i : t.indexes)
        if (i->primary || i->required)
            for (const QString& f : i->fields)
                indexRequired.insert(foldName(bareField(f)));

    std::vector<FieldCheck> checks;
    const auto add = [&](const FieldData& f, FieldCheck::Kind kind, const QStringList& message, qint64 lo = 0,
                         qint64 hi = 0) { checks.push_back({kind, &f, lo, hi, message}); };
    for (const auto& fp : t.fields) {
        const FieldData& f = *fp;
        const bool counter = (f.attributes & dbAutoIncrField) != 0;
        if (!counter && f.required)
            add(f, FieldCheck::IsNull, {QString::number(jet::RequiredNull), f.name});
        else if (!counter && indexRequired.contains(foldName(f.name)))
            add(f, FieldCheck::IsNull, {QString::number(jet::NullInIndex)});
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            if (f.type == FieldType::Text && f.size > 0)
                add(f, FieldCheck::LongerThan, {QString::number(jet::FieldTooSmall)}, 0, f.size);
            if (!f.allowZeroLength)
                add(f, FieldCheck::Empty, {QString::number(jet::ZeroLength), f.name});
            break;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            const qint64 lo = f.type == FieldType::Byte ? 0 : f.type == FieldType::Integer ? -32768 : -2147483648LL;
            const qint64 hi = f.type == FieldType::Byte ? 255 : f.type == FieldType::Integer ? 32767 : 2147483647LL;
            if (!counter)
                add(f, FieldCheck::Text, {QString::number(jet::ConversionError)});
            add(f, FieldCheck::OutOfRange, {QString::number(jet::NumericOverflow)}, lo, hi);
            break;
        }
        default:
            add(f, FieldCheck::Text, {QString::number(jet::ConversionError)});
            break;
        }
        if (!f.validationRule.trimmed().isEmpty()) {
            if (!f.validationText.isEmpty())
                add(f, FieldCheck::BreaksRule, {QString::number(jet::ValidationText), f.validationText});
            else
                add(f, FieldCheck::BreaksRule,
                    {QString::number(jet::ValidationRule), f.validationRule, t.name + QLatin1Char('.') + f.name});
        }
    }
    return checks;
}

bool sameStored(const Variant& stored, const Variant& value)
{
    if (stored.isNull() || value.isNull())
        return stored.isNull() && value.isNull();
    if (stored.isText() || value.isText())
        return stored.isText() && value.isText() && stored.rawText() == value.rawText();
    return stored.numberValue() == value.numberValue();
}

QString FieldCheck::condition(const QString& row) const
{
    const QString n = row + QLatin1Char('.') + quoteId(field->name);
    switch (kind) {
    case IsNull: return n + QStringLiteral(" IS NULL");
    case LongerThan: return QStringLiteral("length(%1) > %2").arg(n).arg(hi);
    case Empty: return n + QStringLiteral(" = ''");
    case Text: return QStringLiteral("typeof(%1) = 'text'").arg(n);
    case OutOfRange: return QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(n).arg(lo).arg(hi);
    case BreaksRule: return QStringLiteral("NOT ") + ruleToSql(field->validationRule, *field, row);
    }
    return {};
}

DaoError FieldCheck::error() const
{
    return DaoError::of(message.first().toInt(), message.mid(1));
}

bool DatabaseImpl::breaks(const FieldCheck& check, const Variant& v)
{
    switch (check.kind) {
    case FieldCheck::IsNull: return v.isNull();
    case FieldCheck::LongerThan: return v.isText() && v.rawText().size() > check.hi;
    case FieldCheck::Empty: return v.isText() && v.rawText().isEmpty();
    case FieldCheck::Text: return v.isText();
    case FieldCheck::OutOfRange:
        return !v.isNull() && !v.isText() && (v.numberValue() < double(check.lo) || v.numberValue() > double(check.hi));
    case FieldCheck::BreaksRule: {
        // The rule's own translation, over a one-row table that holds the value.
        const QString sql = QStringLiteral("SELECT %1 FROM (SELECT ?1 AS %2) AS r")
                                .arg(check.condition(QStringLiteral("r")), quoteId(check.field->name));
        auto& slot = ruleStatements[sql];
        if (!slot)
            slot = std::make_unique<Statement>(handle(), sql);
        slot->reset();
        slot->bind(1, v);
        const bool broken = slot->step() && !slot->isNull(0) && slot->int64(0) != 0;
        slot->reset();
        return broken;
    }
    }
    return false;
}

void DatabaseImpl::checkUpdate(const TableDefData& t, const std::vector<std::pair<const FieldData*, Variant>>& changes)
{
    const std::vector<FieldCheck>& checks = checksOf(t);
    for (const FieldCheck& c : checks)
        for (const auto& [field, value] : changes)
            if (field == c.field && breaks(c, value))
                throw c.error();
}

const std::vector<FieldCheck>& DatabaseImpl::checksOf(const TableDefData& t)
{
    auto& slot = tableChecks[&t];
    if (!slot.built) {
        slot.checks = fieldChecks(t);
        slot.built = true;
    }
    return slot.checks;
}

} // namespace pv::dao
