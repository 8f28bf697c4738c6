/*
 * Writes Qt values as readable text for GoogleTest, which finds these overloads by argument type;
 * they stand outside any namespace because Qt's own classes do. Compound values build on simpler
 * ones: a list prints its items through the QString overload, a pixmap goes through QImage, and a
 * variant through its text. Null or invalid images, colours, dates and variants get words of their
 * own instead of an empty or misleading value.
 */
#include "tests/support/qt_printers.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

namespace {

// A list longer than a line shows one item a line, so two lists of statements compare by eye.
constexpr qsizetype kOneLine = 100;

} // namespace

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QList<QString>& texts, std::ostream* os)
{
    qsizetype length = 0;
    // Each item counts its characters plus 4 for two quotes and the separator. Five texts of 16
    // characters make 5 * 20 = 100 and stay on one line; with 17 they make 105 and are split.
    for (const QString& t : texts)
        length += t.size() + 4;
    const char* between = length > kOneLine ? ",\n  " : ", ";
    *os << (length > kOneLine ? "{\n  " : "{");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *os << between;
        PrintTo(texts[i], os);
    }
    *os << (length > kOneLine ? "\n}" : "}");
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"';
    for (const char c : bytes) {
        // char may be signed, so a byte from 0x80 up could be negative and print as a long hex
        // number; unsigned, 0xff gives \xff and a line feed gives \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (u >= 0x20 && u < 0x7f)
            *os << c;
        else
            *os << "\\x" << QByteArray::number(u, 16).rightJustified(2, '0').toStdString();
    }
    *os << '"';
}

// The code is padded to four hex digits, so 'A' reads 'A' (U+0041); this tells apart characters
// that look alike or are invisible.
void PrintTo(QChar c, std::ostream* os)
{
    *os << '\'' << QString(c).toStdString() << "' (U+" << QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0').toStdString()
        << ')';
}

void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}

void PrintTo(const QSizeF& size, std::ostream* os)
{
    *os << size.width() << 'x' << size.height();
}

void PrintTo(const QPoint& point, std::ostream* os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

void PrintTo(const QPointF& point, std::ostream* os)
{
    *os << '(' << point.x() << ", " << point.y() << ')';
}

void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

void PrintTo(const QRectF& rect, std::ostream* os)
{
    *os << rect.width() << 'x' << rect.height() << " at (" << rect.x() << ", " << rect.y() << ')';
}

// The alpha is part of the text, so two colours that differ only in opacity print differently.
void PrintTo(const QColor& color, std::ostream* os)
{
    *os << (color.isValid() ? color.name(QColor::HexArgb).toStdString() : std::string("no colour"));
}

void PrintTo(const QImage& image, std::ostream* os)
{
    if (image.isNull()) {
        *os << "a null image";
        return;
    }
    // Its size, format and a fingerprint of its pixels: two images that differ read differently.
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    *os << "image " << image.width() << 'x' << image.height() << ", format " << int(image.format())
        << ", pixels #" << QByteArray::number(qHash(pixels), 16).toStdString();
}

void PrintTo(const QPixmap& pixmap, std::ostream* os)
{
    *os << "pixmap of ";
    PrintTo(pixmap.toImage(), os);
}

void PrintTo(const QDate& date, std::ostream* os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("no date"));
}

void PrintTo(const QTime& time, std::ostream* os)
{
    *os << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("no time"));
}

void PrintTo(const QDateTime& moment, std::ostream* os)
{
    *os << (moment.isValid() ? moment.toString(Qt::ISODateWithMs).toStdString() : std::string("no date and time"));
}

// The type name comes first, so an int 1 and a QString "1" can be told apart although both convert
// to the same quoted text.
void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "an invalid QVariant";
        return;
    }
    *os << value.typeName() << ' ';
    if (value.canConvert<QString>())
        PrintTo(value.toString(), os);
    else
        *os << "(not shown as text)";
}
