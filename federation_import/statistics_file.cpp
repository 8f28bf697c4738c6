/*
 * Moves statistics between lines of fixed character positions and rows of the Statistik table. On
 * the way in, storeStatisticsFile clears the earlier rows, cuts the text into lines and hands each
 * to storeStatisticsLine, which fills the added row from the common positions and then from the
 * long or short layout, chosen by the line's length. On the way out, statisticsLine builds a line
 * of the short layout from field values. Positions count from 1 and both ends of a range belong to
 * the field.
 */
#include "federation_import/statistics_file.h"

#include "federation_import/fetch.h"
#include "federation_import/field_rules.h"
#include "federation_import/record_layout.h"
#include "platform/dao/database.h"
#include "platform/files/disk_full.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

namespace pv::fedimport {

namespace {

// Positions 1-21 are the same in both layouts; the speed and ring are built from several fields.
const Layout kCommon = {
    {"Statistiktype", 1, 1, Rule::Text},
    {"Uge", 2, 3, Rule::Text},
    {"KK", 4, 5, Rule::Text},
};

// The counts, loft and station of the short layout (below 81 characters); the section points and
// the loft's section only from the lengths that reach them.
const Layout kShort = {
    {"Kodenr", 22, 24, Rule::Number},          {"Nr egne", 25, 29, Rule::Number},
    {"Antal egne", 30, 34, Rule::Number},      {"Nr forening", 35, 39, Rule::Number},
    {"Antal forening", 40, 44, Rule::Number},  {"Nr sektion", 45, 49, Rule::Number},
    {"Antal sektion", 50, 54, Rule::Number},   {"Antal præmier", 55, 59, Rule::Number},
    {"Station", 60, 62, Rule::Text},           {"Slag sektion", 74, 78, Rule::Number, 74},
};
const int kShortPoints = 63; // 63-73, read from 63 characters

// The long layout (81 characters or more): 22-24 not read, the same fields three positions on.
const Layout kLong = {
    {"Kodenr", 25, 27, Rule::Number},          {"Nr egne", 28, 32, Rule::Number},
    {"Antal egne", 33, 37, Rule::Number},      {"Nr forening", 38, 42, Rule::Number},
    {"Antal forening", 43, 47, Rule::Number},  {"Nr sektion", 48, 52, Rule::Number},
    {"Antal sektion", 53, 57, Rule::Number},   {"Antal præmier", 58, 62, Rule::Number},
    {"Station", 63, 65, Rule::Text},           {"Slag sektion", 77, 81, Rule::Number},
};
const int kLongPoints = 66; // 66-76

// The last long field ends at 81, so a line of this length reaches all of them; anything shorter
// is read by the short positions.
const int kLongLayout = 81;

// Section points: five digits, a decimal comma, five decimals; the two all-zero forms are none.
Variant sectionPoints(const RecordReader& r, int from)
{
    // The all-zero forms are compared as whole text before any parsing; a zero spelled in another
    // way goes on to the number rules below.
    const QStringView text = r.text(from, from + 10);
    if (text == QStringLiteral("00000,00000") || text == QStringLiteral("00000.00000"))
        return Variant::null();
    const QString name = QStringLiteral("Sektionspoint");
    // The writer puts a comma; a point in its place is read the same way.
    int comma = int(text.indexOf(QLatin1Char(',')));
    if (comma < 0)
        comma = int(text.indexOf(QLatin1Char('.')));
    // Without a separator the whole field must be a plain number, and r.number judges it.
    if (comma < 0)
        return numberVariant(r.number(from, from + 10, name));
    const auto whole = spelledNumber(text.left(comma));
    const QStringView decimals = text.mid(comma + 1);
    const auto fraction = decimals.isEmpty() ? std::optional<qint64>(0) : spelledNumber(decimals);
    // A blank among the decimals is refused because the scale below counts characters, so it would
    // pass for a decimal place. The code after this dereferences both optionals and relies on
    // fail() not returning.
    if (!whole || !fraction || decimals.contains(QLatin1Char(' ')))
        r.fail(QStringLiteral("feltet %1 (%2) er ikke et tal.").arg(name, positions(from, from + 10)));
    // "00123,45000" gives 123 and 45000; five decimals make the scale 100000, so the value is
    // 123.45. No decimals leave the scale at 1 and the fraction at 0.
    double value = double(*whole);
    double scale = 1;
    for (qsizetype i = 0; i < decimals.size(); ++i)
        scale *= 10;
    return Variant(value + double(*fraction) / scale);
}

// The speed: whole part at 6-9, hundredths at 11-12, whatever stands at 10; all blanks is none.
Variant speed(const RecordReader& r)
{
    const QStringView whole = r.text(6, 9);
    const QStringView hundredths = r.text(11, 12);
    // Null needs both parts blank or beyond the end of the line; with either one filled, both go
    // through r.number.
    if ((whole.isEmpty() || isBlank(whole)) && (hundredths.isEmpty() || isBlank(hundredths)))
        return Variant::null();
    const qint64 w = r.number(6, 9, QStringLiteral("Hastighed"));
    const qint64 h = r.number(11, 12, QStringLiteral("Hastighed"));
    // "1234.56" gives 1234 + 56 / 100. A line that ends at position 11 has one decimal digit,
    // which counts tenths: a lone 5 is 0.5, not 0.05.
    return Variant(double(w) + double(h) / (hundredths.size() == 1 ? 10.0 : 100.0));
}

} // namespace

std::optional<QString> askStatisticsYear(Interaction& ui, const QDate& today)
{
    // Doubles as the proposal of the next round, so a refused answer comes back in the box for
    // correction.
    QString year = QString::number(today.year()).rightJustified(4, QLatin1Char('0'));
    for (;;) {
        const std::optional<QString> answer =
            ui.input(InputRequest{QStringLiteral("Angiv årstal for statistikfilen:"), QStringLiteral("Statistikår"), year});
        if (!answer || answer->isEmpty())
            return std::nullopt;
        year = *answer;
        // The characters are compared with "0" to "9" directly, since QChar::isDigit would also
        // take the digits of other scripts.
        bool digits = year.size() == 2 || year.size() == 4;
        for (const QChar c : year)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            break;
        ui.message(Message{QStringLiteral("Angiv årstal som to eller fire cifre."), QStringLiteral("Fejl"), Buttons::OkOnly,
                           Icon::Exclamation, 1});
    }
    // The century comes from `today` alone: in 2024, "23" becomes "2023" and "99" becomes "2099".
    if (year.size() == 2)
        year = QString::number(today.year()).rightJustified(4, QLatin1Char('0')).left(2) + year;
    return year;
}

// Only sets values: the caller has called addNew before and calls update or cancelUpdate after.
void storeStatisticsLine(dao::Recordset& row, const QString& line, int lineNumber, int year)
{
    const RecordReader r(line, QStringLiteral("Linje %1").arg(lineNumber));
    row.setValue(QStringLiteral("År"), Variant(year));
    applyLayout(row, r, kCommon);
    row.setValue(QStringLiteral("Hastighed"), speed(r));
    // 123, 22 and 4567 become "123-22-4567". The dashes go in whatever the parts hold, so the
    // column gets a text even from blank positions.
    row.setValue(QStringLiteral("Ringnummer"), Variant(r.text(13, 15).toString() + QLatin1Char('-') + r.text(16, 17).toString()
                                                       + QLatin1Char('-') + r.text(18, 21).toString()));
    const bool longLayout = r.length() >= kLongLayout;
    applyLayout(row, r, longLayout ? kLong : kShort);
    const int points = longLayout ? kLongPoints : kShortPoints;
    // A short line that ends before position 63 leaves Sektionspoint unset.
    if (longLayout || r.length() >= kShortPoints)
        row.setValue(QStringLiteral("Sektionspoint"), sectionPoints(r, points));
}

void storeStatisticsFile(dao::Database& db, const QString& text, int year, bool federation)
{
    // Must come before the rows are added, or it would delete them too; it also lets the same file
    // be read again without doubling its rows.
    db.execute(federation ? QStringLiteral("DELETE FROM Statistik WHERE (Statistiktype = '1' Or Statistiktype = '2') "
                                           "And (År = ? Or År Is Null)")
                          : QStringLiteral("DELETE FROM Statistik WHERE Statistiktype = '9' And (År = ? Or År Is Null)"),
               dao::dbFailOnError, {Variant(year)});
    dao::Recordset rs = db.openRecordset(QStringLiteral("Statistik"), dao::RecordsetType::Table);
    int lineNumber = 0;
    // GetLine moves `position` past the line it returns, so the loop has no step of its own. An
    // empty text stores nothing.
    for (int position = 1; position <= text.size();) {
        const QString line = GetLine(text, position);
        ++lineNumber;
        rs.addNew();
        try {
            storeStatisticsLine(rs, line, lineNumber, year);
            rs.update();
        } catch (const dao::DaoError& e) {
            // The half-filled row is dropped before the error leaves, so the recordset is not left
            // in the middle of an addNew.
            rs.cancelUpdate();
            if (files::isDiskFull(e.number()))
                throw; // the club file's disk, not the line
            throw MalformedLine(QStringLiteral("Linje %1").arg(lineNumber), e.text());
        } catch (...) {
            // A MalformedLine from the reader ends here and goes on unchanged, as it already names
            // its line and field.
            rs.cancelUpdate();
            throw;
        }
    }
}

QString statisticsLine(QChar type, const StatisticsLineFields& f)
{
    QString line(type);
    // The widths add up to the reader's positions: 1 + 2 + 2 + 7 + 9 + 3 + 7 * 5 + 3 + 11 = 73. KK
    // and the station take no pattern here, so the later fields stand right only when these come
    // as two and three characters.
    line += FormatS(f.uge, QStringLiteral("00")) + FormatS(f.kk);
    if (f.hastighed.isNull()) {
        line += QString(7, QLatin1Char(' '));
    } else {
        // 98.7 becomes "  98.70", with the point at position 10; 12345.67 needs eight characters
        // and gives way to the highest speed that fits.
        const QString speed = formatNumberWith(CDbl(f.hastighed), QStringLiteral("0.00"), QLatin1Char('.')).rightJustified(7);
        line += speed.size() == 7 ? speed : QStringLiteral("9999.99");
    }
    if (!f.ringnummer.isNull()) {
        // In "123-22-4567" the middle part starts at index 4, past the first dash, and the number
        // is taken from the end.
        const QString ring = CStr(f.ringnummer);
        line += ring.left(3) + ring.mid(4, 2) + ring.right(4);
    }
    line += FormatS(f.kodenr, QStringLiteral("000"));
    for (const Variant& count : f.counts)
        line += FormatS(count, QStringLiteral("00000"));
    line += FormatS(f.station);
    // The all-zero form is one that sectionPoints reads back as Null.
    line += f.sektionspoint.isNull()
                ? QStringLiteral("00000,00000")
                : formatNumberWith(CDbl(f.sektionspoint), QStringLiteral("00000.00000"), QLatin1Char(','));
    return line;
}

} // namespace pv::fedimport
