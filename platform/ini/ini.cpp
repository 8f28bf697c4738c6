/*
 * Reads and writes single settings of an INI file, parsing the whole file anew on each call and
 * keeping nothing in between. Reads end in lookup, which finds the section and then the key inside
 * its range. A write parses the same way, changes or adds lines in the list and puts the whole
 * list back in the encoding that was detected, so comments and unrelated entries keep their text.
 * Section and key names match without regard to case.
 */
#include "platform/ini/ini.h"

#include "platform/files/files.h"
#include "platform/text/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace pv::ini {

namespace {

QString trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b).toString();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file, with what it means.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString text;  // the line as it stands
    QString name;  // section or key name
    QString value; // key value, trimmed
};

// How the file's text is encoded. The files are Windows-1252; one edited on this system may be
// UTF-8 instead (with or without a byte-order mark), and is read and written back as UTF-8 so an
// editor's "Log Anlæg" still names the key. Windows-1252 text with Danish letters is never valid
// UTF-8, so the two are told apart safely.
struct Encoding {
    bool utf8 = false;
    bool bom = false;
};

constexpr char kBom[] = "\xEF\xBB\xBF";

Encoding detect(const QByteArray& bytes)
{
    Encoding e;
    e.bom = bytes.startsWith(kBom);
    // A file of ASCII bytes alone reads the same either way and stays marked as Windows-1252, so a
    // Danish letter written into it later is stored in that encoding.
    if (e.bom)
        e.utf8 = true;
    else if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        e.utf8 = bytes.isValidUtf8();
    return e;
}

struct Document {
    QList<Line> lines;
    Encoding encoding;
};

Document parse(QByteArray bytes)
{
    Document doc;
    doc.encoding = detect(bytes);
    // Left in place, the mark would stand before the first line's "[" and turn a section header
    // into a key.
    if (doc.encoding.bom)
        bytes.remove(0, 3);
    QList<Line>& lines = doc.lines;
    for (const QByteArray& raw : text::splitLines(bytes)) {
        Line line;
        line.text = doc.encoding.utf8 ? QString::fromUtf8(raw) : text::fromAnsi(raw);
        const QString t = trimBlanks(line.text);
        if (t.isEmpty() || t.startsWith(u';')) {
            // blank or comment
        } else if (t.startsWith(u'[')) {
            // The last bracket closes the name, so "[a]b]" names "a]b". Without a closing bracket
            // the length is -1, which takes the rest of the line.
            const qsizetype close = t.lastIndexOf(u']');
            line.kind = Line::Section;
            line.name = trimBlanks(QStringView(t).mid(1, close > 0 ? close - 1 : -1));
        } else {
            // Only the first "=" splits: "a=b=c" is key "a" with value "b=c". A line without one
            // is a key with an empty value, and a line with nothing before it counts as Other.
            const qsizetype eq = t.indexOf(u'=');
            line.kind = Line::Key;
            line.name = trimBlanks(QStringView(t).left(eq < 0 ? t.size() : eq));
            line.value = eq < 0 ? QString() : trimBlanks(QStringView(t).mid(eq + 1));
            if (line.name.isEmpty())
                line.kind = Line::Other;
        }
        lines.append(line);
    }
    return doc;
}

// A file that cannot be opened gives an empty document: a lookup finds nothing in it, and
// writeString starts from no lines.
Document readDocument(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// The section's range [header, end): end is the next section's header or the end of the file.
struct Range {
    qsizetype header = -1;
    qsizetype end = -1;
};

// The first section of that name wins; a later one with the same name is not searched. The header
// stays -1 when none matches, which callers test before using the range.
Range findSection(const QList<Line>& lines, const QString& section)
{
    Range r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section)
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(lines[i].name, section))
            r.header = i;
    }
    if (r.header >= 0)
        r.end = lines.size();
    return r;
}

qsizetype findKey(const QList<Line>& lines, const Range& r, const QString& key)
{
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
            return i;
    }
    return -1;
}

std::optional<QString> lookup(const QString& file, const QString& section, const QString& key)
{
    const QList<Line> lines = readDocument(locate(file)).lines;
    const Range r = findSection(lines, section);
    if (r.header < 0)
        return std::nullopt;
    const qsizetype i = findKey(lines, r, key);
    if (i < 0)
        return std::nullopt;
    QString value = lines[i].value;
    // One pair of equal quotes is taken off: 'Log' reads as Log, while a lone quote or two
    // different ones stay. The size test keeps a single quote from matching itself.
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A line break inside a value would split it over two lines of the file, the second read as an
// entry of its own. CR LF becomes two spaces.
QString oneLine(QString s)
{
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

} // namespace

QString locate(const QString& file)
{
    const QFileInfo info(file);
    return files::resolve(info.path(), info.fileName());
}

// The buffer size counts a closing null as C callers do, so 32 gives at most 31 characters. A key
// that is present but empty returns an empty text, not the default.
QString getString(const QString& file, const QString& section, const QString& key,
                  const QString& defaultValue, int bufferSize)
{
    if (bufferSize <= 0)
        return {};
    QString value;
    if (const auto stored = lookup(file, section, key)) {
        value = *stored;
    } else {
        value = defaultValue;
        while (value.endsWith(u' '))
            value.chop(1);
    }
    return value.left(bufferSize - 1);
}

// The default stands in only for a missing or empty value. Otherwise the leading number counts:
// "-12abc" gives -12 and "abc" gives 0.
int getInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    const QString value = getString(file, section, key, QString(), 32);
    if (value.isEmpty())
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (value[i] == u'-' || value[i] == u'+') {
        negative = value[i] == u'-';
        ++i;
    }
    long long n = 0;
    // isDigit also accepts digits of other scripts, whose codes less '0' would give wrong values,
    // hence the ASCII bound.
    for (; i < value.size() && value[i].isDigit() && value[i].unicode() < 0x80; ++i) {
        n = n * 10 + (value[i].unicode() - u'0');
        // Stopping just past 32 bits keeps a long row of digits from overflowing n. The cast below
        // then keeps the low 32 bits, so 4294967295 returns -1.
        if (n > 0xFFFFFFFFLL)
            break;
    }
    return static_cast<int>(negative ? -n : n);
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QString path = locate(file);
    Document doc = readDocument(path);
    QList<Line>& lines = doc.lines;
    const QString keyLine = key + u'=' + oneLine(value);

    const Range r = findSection(lines, section);
    if (r.header < 0) {
        // A blank line is put before a new section unless the file is empty or already ends in
        // one.
        if (!lines.isEmpty() && !trimBlanks(lines.back().text).isEmpty())
            lines.append(Line{});
        lines.append(Line{Line::Section, u'[' + section + u']', section, {}});
        lines.append(Line{Line::Key, keyLine, key, {}});
    } else if (const qsizetype i = findKey(lines, r, key); i >= 0) {
        lines[i].text = lines[i].name + u'=' + oneLine(value); // keeps the file's spelling of the key
    } else {
        // A new key goes above the blank lines that end its section, so they still part it from
        // the next header. With the header at 0, a key at 1, a blank at 2 and the next header at
        // 3, it is inserted at 2. The search stops right below the section's own header.
        qsizetype at = r.end;
        while (at > r.header + 1 && trimBlanks(lines[at - 1].text).isEmpty())
            --at;
        lines.insert(at, Line{Line::Key, keyLine, key, {}});
    }

    QList<QByteArray> out;
    out.reserve(lines.size());
    for (const Line& line : lines)
        out.append(doc.encoding.utf8 ? line.text.toUtf8() : text::toAnsi(line.text));
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
    // leaves the old settings standing. Write errors show in commit's result, which is why the
    // writes go unchecked.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (doc.encoding.bom)
        f.write(kBom);
    f.write(text::joinCrLf(out));
    return f.commit();
}

} // namespace pv::ini
