/*
 * Splits an SQLite SELECT into tokens and walks them to find the tables of its FROM clause, the
 * offset where more columns can be inserted, and whether its rows may be updated. tokenize drops
 * spaces and comments and gives each token its parenthesis depth, by which analyzeSelect tells the
 * outer statement's keywords from those of sub-queries. It looks for landmarks and does not check
 * syntax. The shape's updatable is set only at the very end, so every early return leaves it
 * false.
 */
#include "platform/dao/select_shape.h"

#include <QSet>

namespace pv::dao {

namespace {

struct Tok {
    // Word is a bare name or keyword, Ident a quoted name. Only a Word can match a keyword, so a
    // table quoted as "order" stays a name.
    enum Kind { Word, Ident, String, Number, Punct } kind;
    QString text;
    // Half-open range in the original text, quotes included, whereas text holds the unquoted
    // content.
    qsizetype start;
    qsizetype end;
    int depth;
};

QList<Tok> tokenize(const QString& s)
{
    QList<Tok> out;
    qsizetype i = 0;
    int depth = 0;
    const qsizetype n = s.size();
    // Reads from the opening quote at i to its partner; an unclosed quote runs to the end of the
    // text.
    auto quoted = [&](QChar close, Tok::Kind kind) {
        const qsizetype start = i;
        QString text;
        ++i;
        while (i < n) {
            if (s[i] == close) {
                // A doubled quote stands for one: 'it''s' gives it's. Brackets have no such
                // escape, so the first ] closes the name.
                if (close != QLatin1Char(']') && i + 1 < n && s[i + 1] == close) {
                    text += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            text += s[i++];
        }
        out.append({kind, text, start, i, depth});
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('\'')) {
            quoted(QLatin1Char('\''), Tok::String);
        } else if (c == QLatin1Char('"')) {
            quoted(QLatin1Char('"'), Tok::Ident);
        } else if (c == QLatin1Char('`')) {
            quoted(QLatin1Char('`'), Tok::Ident);
        } else if (c == QLatin1Char('[')) {
            quoted(QLatin1Char(']'), Tok::Ident);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$')))
                ++i;
            out.append({Tok::Word, s.mid(start, i - start), start, i, depth});
        } else if (c.isDigit()) {
            const qsizetype start = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')))
                ++i;
            out.append({Tok::Number, s.mid(start, i - start), start, i, depth});
        } else {
            // The depth drops before a ) is stored and rises after a ( is stored, so both carry
            // the depth outside them: in (a) the depths are 0, 1, 0. The search for a sub-query's
            // end relies on this.
            if (c == QLatin1Char(')'))
                --depth;
            out.append({Tok::Punct, QString(c), i, i + 1, depth});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return out;
}

bool isWord(const Tok& t, const char* w)
{
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

// Words that cannot be a bare table name or alias: in "a LEFT JOIN b", LEFT must not be taken as
// the alias of a. Kept in upper case, as isKeyword looks them up that way.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = {
        QStringLiteral("ON"), QStringLiteral("USING"), QStringLiteral("WHERE"), QStringLiteral("INNER"),
        QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"), QStringLiteral("OUTER"),
        QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("JOIN"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("LIMIT"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("HAVING"), QStringLiteral("WINDOW"), QStringLiteral("AS"),
        QStringLiteral("INDEXED"), QStringLiteral("NOT"),
    };
    return k;
}

bool isKeyword(const Tok& t) { return t.kind == Tok::Word && keywords().contains(t.text.toUpper()); }

bool endsFrom(const Tok& t)
{
    return t.depth == 0 && (isWord(t, "WHERE") || isWord(t, "GROUP") || isWord(t, "HAVING") || isWord(t, "ORDER") ||
                            isWord(t, "LIMIT") || isWord(t, "UNION") || isWord(t, "INTERSECT") ||
                            isWord(t, "EXCEPT") || isWord(t, "WINDOW"));
}

} // namespace

SelectShape analyzeSelect(const QString& sql)
{
    SelectShape shape;
    const QList<Tok> t = tokenize(sql);
    qsizetype i = 0;
    while (i < t.size() && !(t[i].depth == 0 && isWord(t[i], "SELECT")))
        ++i;
    if (i >= t.size())
        return shape;
    if (i > 0)
        return shape; // WITH ... : leave it read-only
    // Just past SELECT, or past ALL when it follows: for "SELECT ALL x FROM t" the offset is 10.
    shape.insertAt = t[i].end;
    ++i;
    bool updatable = true;
    if (i < t.size() && isWord(t[i], "DISTINCT"))
        updatable = false;
    if (i < t.size() && isWord(t[i], "ALL"))
        shape.insertAt = t[i++].end;
    // Looks through the whole statement, as these words come after FROM; at depth 0 only, since a
    // GROUP BY inside a sub-query does not merge the outer rows.
    for (const Tok& k : t)
        if (k.depth == 0 && (isWord(k, "GROUP") || isWord(k, "UNION") || isWord(k, "INTERSECT") ||
                             isWord(k, "EXCEPT") || isWord(k, "HAVING")))
            updatable = false;
    // The depth test passes over the FROM of a sub-query in the select list.
    while (i < t.size() && !(t[i].depth == 0 && isWord(t[i], "FROM")))
        ++i;
    if (i >= t.size())
        return shape;
    ++i;
    // Each turn reads one source, then moves past the comma or JOIN that leads to the next.
    while (i < t.size()) {
        if (t[i].kind == Tok::Punct && t[i].text == QLatin1String("(")) {
            // A sub-query: its rows have no key here.
            const int depth = t[i].depth;
            ++i;
            while (i < t.size() && !(t[i].kind == Tok::Punct && t[i].text == QLatin1String(")") && t[i].depth == depth))
                ++i;
            ++i;
        } else if ((t[i].kind == Tok::Ident || t[i].kind == Tok::Word) && !isKeyword(t[i])) {
            SelectShape::Source src;
            src.table = t[i].text;
            ++i;
            if (i + 1 < t.size() && t[i].kind == Tok::Punct && t[i].text == QLatin1String(".")) {
                src.table = t[i + 1].text; // schema.table
                i += 2;
            }
            src.alias = src.table;
            if (i < t.size() && isWord(t[i], "AS"))
                ++i;
            // An alias may follow without AS; when there is none, the table's own name stays the
            // alias.
            if (i < t.size() && (t[i].kind == Tok::Ident || (t[i].kind == Tok::Word && !isKeyword(t[i])))) {
                src.alias = t[i].text;
                ++i;
            }
            shape.sources.append(src);
        } else {
            return shape;
        }
        // Skip the join condition up to the next source.
        bool next = false;
        // Commas count only at depth 0, so those in USING (x, y) or in a function call start no
        // new source. An alias after a sub-query is skipped here too.
        while (i < t.size() && !endsFrom(t[i])) {
            if (t[i].depth == 0 && ((t[i].kind == Tok::Punct && t[i].text == QLatin1String(",")) || isWord(t[i], "JOIN"))) {
                ++i;
                next = true;
                break;
            }
            ++i;
        }
        if (!next)
            break;
    }
    shape.updatable = updatable;
    return shape;
}

} // namespace pv::dao
