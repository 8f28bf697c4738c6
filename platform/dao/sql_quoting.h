#pragma once

#include <QString>

namespace pv::dao {

// A quoted SQLite identifier: "name", with its double quotes doubled.
inline QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A quoted SQLite text literal: 'text', with its single quotes doubled.
inline QString quoteText(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace pv::dao
