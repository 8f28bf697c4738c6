#pragma once

#include <QString>

namespace pv::dao {

// A quoted SQLite identifier: "name", with its double quotes doubled.
inline QString quoteId(const QString& name)
{
    // Made once, in its final size: every statement a walk of rows prepares names its fields.
    QString q;
    q.reserve(name.size() + 2);
    q.append(u'"');
    if (name.contains(u'"'))
        q.append(QString(name).replace(u'"', QStringLiteral("\"\"")));
    else
        q.append(name);
    q.append(u'"');
    return q;
}

// A quoted SQLite text literal: 'text', with its single quotes doubled.
inline QString quoteText(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

} // namespace pv::dao
