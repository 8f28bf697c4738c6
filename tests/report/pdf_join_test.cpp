/*
 * Checks that several PDF files can be joined into one without altering their pages, that
 * unsuitable input is refused, and that a long report keeps its page order. Test files come from
 * Qt's own PDF writer through writtenPdf. The results are read back by PdfFile, which finds
 * objects by their byte offsets and so also notices a wrong cross-reference table. Pages are
 * compared by their stored content streams, or by the number of lines drawn on them where the
 * streams cannot be known beforehand.
 */
#include "platform/report/pdf_join.h"
#include "platform/report/report_painter.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pv::report;

namespace {

// A reader of its own for the files the tests check: objects by the cross-reference table, the
// page tree from the trailer, each page's content stream as stored.
class PdfFile {
public:
    explicit PdfFile(QByteArray data) : data_(std::move(data))
    {
        // Latin-1 maps each byte to one character, so the byte offsets stored in the PDF can be
        // used as positions in this string. UTF-8 would shift them at the first binary byte.
        const QString text = QString::fromLatin1(data_);
        const qsizetype xref = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                                   .match(text)
                                   .captured(1)
                                   .toLongLong();
        const QStringList lines = text.mid(xref).split(QLatin1Char('\n'));
        const int count = lines.value(1).split(QLatin1Char(' ')).value(1).toInt();
        for (int n = 1; n < count; ++n)
            offsets_.insert(n, lines.value(n + 2).left(10).toLongLong());
        trailer_ = text.mid(text.lastIndexOf(QStringLiteral("trailer")));
    }

    // The object's text from "n 0 obj" to "endobj"; empty when the table does not point at it.
    QByteArray object(int n) const
    {
        const qsizetype at = offsets_.value(n, -1);
        const QByteArray header = QByteArray::number(n) + " 0 obj";
        // Comparing the header at the offset catches an entry that points into the middle of
        // something else. A number missing from the table gets -1 and ends here too.
        if (at < 0 || data_.mid(at, header.size()) != header)
            return QByteArray();
        return data_.mid(at, data_.indexOf("endobj", at) - at);
    }

    // Every reference outside stream data names an object the table points at.
    bool referencesResolve() const
    {
        static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
        for (auto it = offsets_.cbegin(); it != offsets_.cend(); ++it) {
            QByteArray text = object(it.key());
            if (text.isEmpty())
                return false;
            text = text.left(text.indexOf("stream"));
            for (auto m = ref.globalMatch(QString::fromLatin1(text)); m.hasNext();)
                if (object(m.next().captured(1).toInt()).isEmpty())
                    return false;
        }
        return !object(number(QString::fromLatin1(trailer_.toLatin1()), "Root")).isEmpty();
    }

    // Follows trailer, catalog and page tree, and returns the object numbers in the order of Kids,
    // which is the reading order. Only one level is read, so a tree with nested nodes would give
    // the numbers of those nodes instead of pages. A broken link on the way gives an empty list.
    QList<int> pages() const
    {
        const int root = number(trailer_, "Root");
        const int tree = number(QString::fromLatin1(object(root)), "Pages");
        const QString kids = QRegularExpression(QStringLiteral("/Kids\\s*\\[([^\\]]*)\\]"))
                                 .match(QString::fromLatin1(object(tree)))
                                 .captured(1);
        QList<int> result;
        for (auto m = QRegularExpression(QStringLiteral("(\\d+) 0 R")).globalMatch(kids); m.hasNext();)
            result << m.next().captured(1).toInt();
        return result;
    }

    QByteArray info() const { return object(number(trailer_, "Info")); }

    // The page's content stream as stored (compressed).
    QByteArray contents(int page) const
    {
        const QByteArray stream = object(number(QString::fromLatin1(object(page)), "Contents"));
        // The 7 is the length of "stream\n". The end is searched from the back, so that compressed
        // bytes which happen to spell the end marker do not cut the stream short.
        const qsizetype from = stream.indexOf("stream\n") + 7;
        return stream.mid(from, stream.lastIndexOf("endstream") - from);
    }

    // The fonts the page's resources name, each a font object.
    bool fontsResolve(int page) const
    {
        const QString resources = QString::fromLatin1(object(number(QString::fromLatin1(object(page)), "Resources")));
        // The match ends at the first ">", which works because the font dictionary holds plain
        // references and no nested dictionaries.
        const QString fonts = QRegularExpression(QStringLiteral("/Font\\s*<<([^>]*)>>")).match(resources).captured(1);
        int found = 0;
        for (auto m = QRegularExpression(QStringLiteral("(\\d+) 0 R")).globalMatch(fonts); m.hasNext(); ++found)
            if (!object(m.next().captured(1).toInt()).contains("/Type /Font"))
                return false;
        // A page without a font fails as well. Otherwise a join that lost the resources would pass
        // with nothing to check.
        return found > 0;
    }

private:
    // Gives the object number of a reference such as "/Root 5 0 R", here 5, or 0 when the key is
    // missing. Object 0 is never put in the table, so looking it up yields empty text and the
    // failure carries through to the caller.
    static int number(const QString& text, const char* key)
    {
        return QRegularExpression(QStringLiteral("/%1\\s+(\\d+) 0 R").arg(QLatin1String(key))).match(text).captured(1).toInt();
    }

    QByteArray data_;
    QHash<int, qsizetype> offsets_;
    QString trailer_;
};

// A file of `pages` pages of text in two fonts and a line, as the PDF writer makes it.
QByteArray writtenPdf(const QString& title, int pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and then the writer, which completes the file.
        // Reading the buffer before that would give a PDF without its table and trailer.
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setResolution(300);
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer starts with one page open, so a new page is needed only from the second
            // on.
            if (i > 0)
                writer.newPage();
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(40);
            p.setFont(f);
            p.drawText(QPointF(100, 100), QString::fromUtf8("%1 side %2: Søren Østergård").arg(title).arg(i + 1));
            f.setBold(true);
            p.setFont(f);
            // Parentheses and angle brackets delimit strings in PDF syntax, so they are worth
            // having in the drawn text.
            p.drawText(QPointF(100, 200), QStringLiteral("(Forening) <12> %1").arg(i));
            p.drawLine(QPointF(100, 250), QPointF(900, 250));
        }
    }
    return buffer.data();
}

TEST(PdfJoin, PagesOfEveryFileInTurnWithTheirOwnFonts)
{
    const QList<QByteArray> files = {writtenPdf(QStringLiteral("Første"), 2), writtenPdf(QStringLiteral("Anden"), 1),
                                     writtenPdf(QStringLiteral("Tredje"), 3)};
    const std::optional<QByteArray> joined = joinPdfs(files);
    ASSERT_TRUE(joined);
    const PdfFile pdf(*joined);
    EXPECT_TRUE(pdf.referencesResolve());
    QList<QByteArray> expected;
    // The three files give 2 + 1 + 3 = 6 streams. The joined file must hold the same bytes in the
    // same order, so a page that was re-encoded, lost or moved makes the lists differ.
    for (const QByteArray& f : files) {
        const PdfFile part(f);
        for (int page : part.pages())
            expected << part.contents(page);
    }
    QList<QByteArray> contents;
    for (int page : pdf.pages()) {
        contents << pdf.contents(page);
        EXPECT_TRUE(pdf.fontsResolve(page));
    }
    EXPECT_EQ(contents, expected);
    // The comparison starts at "obj" because the object may get another number in the joined file,
    // while its contents must stay the same.
    EXPECT_EQ(pdf.info().mid(pdf.info().indexOf("obj")), PdfFile(files[0]).info().mid(PdfFile(files[0]).info().indexOf("obj")))
        << "the first file's title and dates";
}

TEST(PdfJoin, FilesOfAnotherShapeAreNotJoined)
{
    const QByteArray good = writtenPdf(QStringLiteral("Liste"), 1);
    QByteArray nestedTree = good;
    nestedTree.replace("/Type /Page\n", "/Type /Pages\n");
    QByteArray badOffset = good;
    // Overwrites the ten offset digits of the first used entry in the last table. The replacement
    // has ten digits too, so nothing else in the file moves and this entry is the only fault.
    badOffset.replace(badOffset.indexOf(" 00000 n", badOffset.lastIndexOf("\nxref\n")) - 10, 10, "0000000003");
    for (const auto& [name, files] : QList<QPair<const char*, QList<QByteArray>>>{
             {"nothing", {}},
             {"not a PDF", {good, QByteArray("hello")}},
             {"cut short", {good.left(good.size() / 2)}},
             {"a page tree of trees", {nestedTree}},
             {"a table pointing elsewhere", {badOffset}},
         }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(joinPdfs(files));
    }
}

// Lines drawn on a page, from its content stream.
int linesOn(const QByteArray& stored)
{
    // qUncompress expects the unpacked size as four big-endian bytes before the data, which a PDF
    // stream does not have. A first byte of 1 reads as 16,777,216. The count then takes each line
    // operator, an "l" at the end of its row.
    QByteArray sized(4, '\0');
    sized[0] = char(0x01); // room for 16 MB, more than a page takes
    return int(qUncompress(sized + stored).count(" l\n"));
}

// A long report is written in parts side by side; the file has every page in order.
TEST(PdfJoin, LongReportHasEveryPageInOrder)
{
    Document d;
    d.title = QStringLiteral("Statistik");
    QList<int> lines;
    for (int i = 0; i < 130; ++i) {
        DocPage page;
        DocItem text;
        text.rect = QRectF(20, 20, 100, 8);
        text.text = QString::fromUtf8("Side %1 – Søren").arg(i + 1);
        text.align = Qt::AlignLeft | Qt::AlignVCenter;
        page.items << text;
        // The pages get 1, 2, 3, 4, 5, 1, 2 and so on lines, so page 7 has 2. Neighbours always
        // differ, which makes a swapped or missing page show in the list of counts.
        lines << i % 5 + 1;
        for (int k = 0; k < lines.last(); ++k) {
            DocItem line;
            line.kind = Item::Kind::Line;
            line.rect = QRectF(20, 30 + k * 5, 100, 0);
            page.items << line;
        }
        d.pages << page;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lang.pdf"));
    writePdf(d, path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const PdfFile pdf(f.readAll());
    EXPECT_TRUE(pdf.referencesResolve());
    QList<int> drawn;
    for (int page : pdf.pages()) {
        drawn << linesOn(pdf.contents(page));
        EXPECT_TRUE(pdf.fontsResolve(page));
    }
    EXPECT_EQ(drawn, lines);
}

} // namespace
