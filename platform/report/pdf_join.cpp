/*
 * Joins PDF files by copying their objects, without interpreting any page content. File::read
 * checks one input and indexes its objects from the cross-reference table; joinPdfs then gives
 * each kept object a new number, and rewrite copies the object's syntax with its references turned
 * into those numbers. The numbers are all settled before anything is written, because an object
 * may refer to one that comes later. Offsets for the new cross-reference table are taken from the
 * output's length as objects are appended. An input that does not fit ends the whole join without
 * a result.
 */
#include "platform/report/pdf_join.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace pv::report {

namespace {

// PDF counts NUL as white space and leaves out the vertical tab, so the C library's isspace would
// not do here.
bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool isDelimiter(char c) { return isWhite(c) || QByteArrayView("()<>[]{}/%").contains(c); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An object's syntax with its references renumbered, up to its stream's data (copied as it is).
struct Rewritten {
    QByteArray text;
    // False after an unclosed string or a reference to an unknown object; the text is then empty.
    bool ok = true;
};

// Copies the PDF syntax of `in`, writing each reference "n g R" with the number `renumber`
// gives for n (nothing: the reference is to an unknown object, and the copy fails). Strings,
// names and comments are copied as they are; from the keyword "stream" on, everything is.
template <typename Renumber>
Rewritten rewrite(QByteArrayView in, Renumber renumber)
{
    Rewritten r;
    r.text.reserve(in.size() + 16);
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = in[i];
        // A token is one byte unless a branch below extends it, so brackets, white space and
        // letters of keywords pass through singly.
        qsizetype end = i + 1;
        if (c == '(') { // a string: nested parentheses, backslash escapes
            int depth = 0;
            for (end = i; end < n; ++end) {
                // The byte after a backslash is skipped, so in "(a\)b)" the first ")" does not
                // close the string.
                if (in[end] == '\\')
                    ++end;
                else if (in[end] == '(')
                    ++depth;
                else if (in[end] == ')' && --depth == 0)
                    break;
            }
            // Reached when no closing parenthesis is found, also when a last backslash has moved
            // the position past the end.
            if (end >= n)
                return {QByteArray(), false};
            ++end;
        } else if (c == '<' && i + 1 < n && in[i + 1] == '<') { // a dictionary opens
            // Tested before the single "<": read as a hex string, a dictionary would be skipped up
            // to its first ">" and its references would keep their old numbers.
            end = i + 2;
        } else if (c == '<' || c == '%') { // a hex string, a comment
            const char close = c == '<' ? '>' : '\n';
            end = i + 1;
            while (end < n && in[end] != close)
                ++end;
            // The closing byte belongs to the token; an unclosed one runs to the end of the input.
            end = qMin(n, end + 1);
        } else if (c == '/') { // a name
            // A name is taken whole, so digits right after the slash, as in "/12", cannot begin a
            // reference.
            while (end < n && !isDelimiter(in[end]))
                ++end;
        } else if (isDigit(c) && (i == 0 || isDelimiter(in[i - 1]))) {
            // A number begins only after a delimiter, so neither the 1 of "F1" nor the 5 of "0.5"
            // is taken for an object number.
            while (end < n && isDigit(in[end]))
                ++end;
            // "n g R": a reference.
            qsizetype k = end;
            while (k < n && isWhite(in[k]))
                ++k;
            const qsizetype generation = k;
            while (k < n && isDigit(in[k]))
                ++k;
            // In "12 0 R" at position 0, `end` is 2, `generation` 3, `k` 4 and `rAt` 5.
            const bool hasGeneration = k > generation && (end < n && isWhite(in[end]));
            qsizetype rAt = k;
            while (rAt < n && isWhite(in[rAt]))
                ++rAt;
            // The byte after R must be a delimiter, so the operator in "0 0 RG" is no reference.
            // When the test fails only the first number is copied, and the scan goes on behind it:
            // "1 12 0 R" still yields the reference to 12.
            if (hasGeneration && rAt > k && rAt < n && in[rAt] == 'R' && (rAt + 1 == n || isDelimiter(in[rAt + 1]))) {
                const std::optional<int> to = renumber(in.sliced(i, end - i).toInt());
                if (!to)
                    return {QByteArray(), false};
                r.text += QByteArray::number(*to);
                r.text += in.sliced(end, rAt + 1 - end);
                i = rAt + 1;
                continue;
            }
        } else if (c == 's' && in.sliced(i).startsWith("stream") && (i == 0 || isDelimiter(in[i - 1]))
                   && i + 6 < n && (in[i + 6] == '\n' || in[i + 6] == '\r')) {
            // Stream data may hold any bytes, also some that look like references; changing them
            // would damage the data and its stated length.
            r.text += in.sliced(i);
            return r;
        }
        r.text += in.sliced(i, end - i);
        i = end;
    }
    return r;
}

// Gives -1 when nothing matches. Latin-1 turns each byte into one character, so binary data cannot
// upset the conversion.
int capturedNumber(const QRegularExpression& re, QByteArrayView text)
{
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One file as Qt's PDF writer wrote it.
struct File {
    // A view, not a copy: the bytes given to read() must outlive this.
    QByteArrayView data;
    std::vector<std::pair<qsizetype, int>> objects; // (offset, number), by offset
    QHash<int, qsizetype> index;                     // number -> position in `objects`
    // Offset of the cross-reference table, which is also where the last object ends.
    qsizetype xref = -1;
    int root = -1;
    int info = -1;
    int pages = -1;
    QList<int> kids;

    // The object's bytes from "n g obj" to the next object (or the cross-reference table).
    QByteArrayView object(int number) const
    {
        // An unknown number, -1 included, gives an empty view; the patterns in read() then find
        // nothing, and the file is refused.
        const auto it = index.constFind(number);
        if (it == index.cend())
            return {};
        const qsizetype from = objects[size_t(*it)].first;
        const qsizetype to = size_t(*it) + 1 < objects.size() ? objects[size_t(*it) + 1].first : xref;
        return data.sliced(from, to - from);
    }

    bool read(QByteArrayView bytes)
    {
        data = bytes;
        const qsizetype start = data.lastIndexOf("startxref");
        if (start < 0)
            return false;
        bool ok = false;
        // Skips the nine letters of "startxref" and takes the first line after them, so
        // "\n1234\n%%EOF" gives 1234.
        xref = data.sliced(start + 9).toByteArray().trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xref <= 0 || xref >= start || !data.sliced(xref).startsWith("xref"))
            return false;
        const QList<QByteArray> lines = data.sliced(xref, start - xref).toByteArray().split('\n');
        const QList<QByteArray> section = lines.value(1).trimmed().split(' ');
        const int first = section.value(0).toInt(), count = section.value(1).toInt(&ok);
        // One section from object 0 is required. Five entries need eight lines: "xref", the
        // section line, the entries and at least one line of trailer.
        if (!ok || first != 0 || lines.size() < count + 3)
            return false;
        // Entry 0 heads the list of free numbers and is no object; entry k stands on line k + 2.
        for (int k = 1; k < count; ++k) {
            const QList<QByteArray> entry = lines[k + 2].trimmed().split(' ');
            if (entry.size() != 3)
                return false;
            if (entry[2] != "n")
                continue;
            const qsizetype offset = entry[0].toLongLong(&ok);
            if (!ok || offset <= 0 || offset >= xref)
                return false;
            objects.push_back({offset, k});
        }
        // object() takes an object's end from the start of its neighbour, so the order must be by
        // offset.
        std::sort(objects.begin(), objects.end());
        for (size_t k = 0; k < objects.size(); ++k) {
            // Each offset must land on its own object's header with generation 0; joinPdfs relies
            // on this when it cuts the header off.
            const QByteArray header = QByteArray::number(objects[k].second) + " 0 obj";
            if (!data.sliced(objects[k].first).startsWith(header))
                return false;
            index.insert(objects[k].second, qsizetype(k));
        }
        const QByteArrayView trailer = data.sliced(xref);
        static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression infoRe(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression pagesRe(QStringLiteral("/Pages\\s+(\\d+)\\s+0\\s+R"));
        static const QRegularExpression kidsRe(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"));
        static const QRegularExpression refRe(QStringLiteral("(\\d+)\\s+0\\s+R"));
        // The character after "Page" keeps "/Type /Pages" from matching, so a nested page tree is
        // refused.
        static const QRegularExpression pageRe(QStringLiteral("/Type\\s*/Page[\\s/>]"));
        root = capturedNumber(rootRe, trailer);
        info = capturedNumber(infoRe, trailer);
        pages = capturedNumber(pagesRe, object(root));
        const QRegularExpressionMatch kidsMatch = kidsRe.match(QString::fromLatin1(object(pages)));
        if (root < 0 || info < 0 || pages < 0 || !kidsMatch.hasMatch())
            return false;
        for (auto it = refRe.globalMatch(kidsMatch.captured(1)); it.hasNext();) {
            const int kid = it.next().captured(1).toInt();
            // A flat tree: every kid is a page.
            if (!pageRe.match(QString::fromLatin1(object(kid))).hasMatch())
                return false;
            kids << kid;
        }
        return !kids.isEmpty();
    }
};

} // namespace

std::optional<QByteArray> joinPdfs(const QList<QByteArray>& files)
{
    if (files.isEmpty())
        return std::nullopt;
    // Every file is read before any output is made, so numbering can rely on complete indexes.
    std::vector<File> parts(size_t(files.size()));
    for (qsizetype p = 0; p < files.size(); ++p)
        if (!parts[size_t(p)].read(files[p]))
            return std::nullopt;

    // New numbers: 1 the first file's information, 2 its catalogue, 3 the page tree of every
    // page, then the objects of each file in turn. The other files' catalogues and information
    // are left out, and every file's page tree is the new one.
    constexpr int kInfo = 1, kCatalog = 2, kPages = 3;
    // One map per file from old number to new, since the same old number occurs in several files.
    std::vector<QHash<int, int>> numbers(parts.size());
    std::vector<std::pair<size_t, int>> order(3); // (file, old number) by new number - 1
    order[0] = {0, parts[0].info};
    order[1] = {0, parts[0].root};
    order[2] = {0, parts[0].pages};
    for (size_t p = 0; p < parts.size(); ++p) {
        const File& f = parts[p];
        // Every file's own three are mapped to the shared ones, so a page's reference to its
        // parent reaches the new page tree.
        numbers[p].insert(f.info, kInfo);
        numbers[p].insert(f.root, kCatalog);
        numbers[p].insert(f.pages, kPages);
        for (const auto& [offset, number] : f.objects) {
            if (number == f.info || number == f.root || number == f.pages)
                continue;
            order.push_back({p, number});
            // The size after the append is the new number. If the first file has ten objects, its
            // seven others get 4 to 10 and the second file's begin at 11.
            numbers[p].insert(number, int(order.size()));
        }
    }

    // What stands before the first file's first object, its version line included, opens the
    // joined file.
    QByteArray out = parts[0].data.first(parts[0].objects.front().first).toByteArray();
    std::vector<qsizetype> offsets(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const auto [p, old] = order[k];
        offsets[k] = out.size();
        const int number = int(k) + 1;
        if (number == kPages) {
            QByteArray kids;
            int count = 0;
            for (size_t q = 0; q < parts.size(); ++q)
                for (int kid : parts[q].kids) {
                    // Old page numbers are looked up in their own file's map; file order and then
                    // page order give the order of the result.
                    kids += QByteArray::number(numbers[q].value(kid)) + " 0 R\n";
                    ++count;
                }
            out += "3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n" + kids + "]\n/Count " + QByteArray::number(count)
                   + "\n>>\nendobj\n";
            continue;
        }
        const QByteArrayView object = parts[p].object(old);
        const QByteArray header = QByteArray::number(old) + " 0 obj";
        // The copy `p = p` is needed because a lambda cannot capture a structured binding in
        // C++17.
        const Rewritten body = rewrite(object.sliced(header.size()), [&, p = p](int n) -> std::optional<int> {
            const auto it = numbers[p].constFind(n);
            return it == numbers[p].cend() ? std::nullopt : std::optional<int>(*it);
        });
        if (!body.ok)
            return std::nullopt;
        // The copied text runs up to the next object, so it brings its own "endobj".
        out += QByteArray::number(number) + " 0 obj" + body.text;
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(order.size()) + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by its position, so each must be exactly 20 bytes: 10 digits, a space,
    // 5 digits, a space, "n", a space and the line end. The offsets already stand in number order.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The size counts the free entry 0 too, and the two references are kInfo and kCatalog.
    out += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(order.size()) + 1) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace pv::report
