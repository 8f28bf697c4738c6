/*
 * Writes single values as Jet literals, and hands whole statements to the translator and new
 * connections to the collation and function registration.
 */
#include "platform/dao/dialect.h"

#include "platform/dao/collation.h"
#include "platform/dao/jet_errors.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_translate.h"
#include "platform/value/dates.h"

#include <cmath>

namespace pv::dao {

QStringList Catalog::columnValues(const QString&) const
{
    throw jet::unsupported(QStringLiteral("TRANSFORM ... PIVOT uden IN-liste"));
}

QString jetLiteral(const pv::Variant& value)
{
    switch (value.type()) {
    case pv::VarType::Empty:
    case pv::VarType::Null:
        return QStringLiteral("Null");
    case pv::VarType::Boolean:
        return value.rawInt() ? QStringLiteral("True") : QStringLiteral("False");
    case pv::VarType::Byte:
    case pv::VarType::Integer:
    case pv::VarType::Long:
        return QString::number(value.rawInt());
    case pv::VarType::Currency:
    case pv::VarType::Double: {
        const double d = value.numberValue();
        // Infinity and NaN are refused, since no literal could be written for them.
        if (!std::isfinite(d))
            throw jet::unsupported(QStringLiteral("tallet %1").arg(d));
        // Fifteen digits keep the text short: 0.1 stays 0.1. If they do not read back as the same
        // number, seventeen are used, which always do for a double: one third becomes
        // 0.33333333333333331.
        QString text = QString::number(d, 'g', 15);
        if (text.toDouble() != d)
            text = QString::number(d, 'g', 17);
        return text;
    }
    case pv::VarType::Date: {
        // Month comes first and parts are padded with zeros: 7 March 2024 gives #03/07/2024#. A
        // time is added only when it is not midnight.
        const pv::DateParts p = pv::splitSerial(value.rawDouble());
        QString text = QStringLiteral("#%1/%2/%3").arg(p.month, 2, 10, QLatin1Char('0')).arg(p.day, 2, 10, QLatin1Char('0'))
                           .arg(p.year, 4, 10, QLatin1Char('0'));
        if (p.secondOfDay)
            text += QStringLiteral(" %1:%2:%3").arg(p.hour, 2, 10, QLatin1Char('0')).arg(p.minute, 2, 10, QLatin1Char('0'))
                        .arg(p.second, 2, 10, QLatin1Char('0'));
        return text + u'#';
    }
    case pv::VarType::Text: {
        QString text = value.rawText();
        // Doubling keeps an apostrophe from ending the literal early: it's becomes 'it''s'.
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }
    }
    return QStringLiteral("Null");
}

TranslatedStatement translateJet(const QString& jetSql, const Catalog& catalog)
{
    return jet::translate(jetSql, catalog);
}

void prepareConnection(sqlite3* db, const Catalog* catalog)
{
    registerJetCollation(db);
    jet::registerFunctions(db, catalog);
}

} // namespace pv::dao
