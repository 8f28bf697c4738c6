/*
 * Reads a timing unit over a serial port and books what it sent. UnikonSource::fetch runs the
 * whole dialogue through readUnikon and splits the joined payloads into lines; nextRecord then
 * hands them out one by one, and book passes each to UnikonRecords. A header record sets the club,
 * colour code and loft there, and the pigeon records after it are booked against that state, so
 * records must be booked in the order they were read. Failures in the dialogue are thrown as
 * ImportError, while doubts about a header are put to the user.
 */
#include "timing_import/unikon_import.h"

#include "core/session.h"
#include "core/validators.h"
#include "platform/dao/recordset.h"
#include "platform/interaction/interaction.h"
#include "platform/serial/port_names.h"
#include "platform/serial/serial_transport.h"
#include "platform/system/long_work.h"
#include "platform/system/program.h"
#include "platform/text/line_reader.h"
#include "platform/value/conversions.h"
#include "races/release.h"
#include "timing_import/bookings.h"

#include <QRegularExpression>

namespace pv::timing {

namespace {

constexpr char STX = 2;
constexpr char ETX = 3;
constexpr char EOT = 4;
constexpr char ACK = 6;
constexpr char NAK = 21;
constexpr int kWaitMs = 1000; // the silence a unit is allowed before each piece

const QString kFejl = QStringLiteral("Fejl");

// Sum of the bytes from the 0x81 through the payload, as the two checksum bytes; a byte below 32
// travels as itself plus 128.
QByteArray checksumBytes(const QByteArray& counted)
{
    int sum = 0;
    for (char c : counted)
        sum += static_cast<unsigned char>(c);
    auto shifted = [](int b) { return static_cast<char>(b < 32 ? b + 128 : b); };
    return QByteArray() + shifted(sum % 256) + shifted(sum / 256 % 256);
}

// Closes the port however the dialogue ends.
struct PortCloser {
    SerialTransport& port;
    ~PortCloser()
    {
        if (port.isOpen())
            port.close();
    }
};

// Waits without spinning for a byte; "Manglende input fra anlæg." when none comes.
QByteArray waitAndRead(SerialTransport& port)
{
    if (!port.waitForBytes(kWaitMs))
        throw ImportError(QStringLiteral("Manglende input fra anlæg."));
    return port.readWaiting();
}

void send(SerialTransport& port, const QByteArray& bytes)
{
    if (!port.send(bytes, kWaitMs))
        throw ImportError(port.errorText().isEmpty() ? QStringLiteral("Manglende input fra anlæg.") : port.errorText());
}

// Null and empty values are caught before CStr and become an empty string.
QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

QString part(const QByteArray& record, int position, int length) { return linePart(record, position, length); }

} // namespace

// The payload "W" gives the bytes 02 81 57 D8 80 03 in hexadecimal.
QByteArray unikonFrame(const QByteArray& payload)
{
    const QByteArray counted = QByteArray(1, static_cast<char>(0x81)) + payload;
    return QByteArray(1, STX) + counted + checksumBytes(counted) + ETX;
}

// Expects a text that already ends in ETX, as the loop in readUnikon provides; the last byte is
// not tested here. Six bytes is the least that holds a payload of one byte.
bool UnikonCheckSum(const QByteArray& frame, QString& message)
{
    if (frame.size() < 6 || frame[0] != STX || static_cast<unsigned char>(frame[1]) != 0x81) {
        message = QStringLiteral("Data modtaget i ukendt format.");
        return false;
    }
    const qsizetype n = frame.size();
    // With n = 6 this compares the two bytes from index 3 with the checksum of the two bytes from
    // index 1, the 0x81 and the payload.
    if (frame.mid(n - 3, 2) != checksumBytes(frame.mid(1, n - 4))) {
        message = QStringLiteral("Fejl ved checksum i modtagne data.");
        return false;
    }
    return true;
}

UnikonTransfer readUnikon(SerialTransport& port, const QString& portName, const QString& device, LongWork& work)
{
    UnikonTransfer transfer;
    // A port left open is closed first, so that it is opened anew with these settings.
    if (port.isOpen())
        port.close();
    SerialSettings settings; // 9600 8N1
    if (!port.open(device, settings))
        throw ImportError(portOpenFailureText(portName, device, port.errorText()));
    // Declared only after a successful open; from here a throw, a cancel and a normal return all
    // close the port.
    PortCloser closer{port};
    const QByteArray request = unikonFrame("W");
    send(port, request);
    QByteArray reply = waitAndRead(port);
    // A NAK earns the request one more try. After that only a single ACK byte will do, and a
    // second NAK throws.
    if (reply == QByteArray(1, NAK)) {
        send(port, request);
        reply = waitAndRead(port);
    }
    if (reply != QByteArray(1, ACK))
        throw ImportError(QStringLiteral("Manglende klarsignal fra anlæg."));
    QList<QByteArray> payloads;
    for (;;) {
        // Each ACK asks for the next frame, the first one included. It also confirms the frame
        // before, which has passed its checksum by then, as a bad frame throws instead of being
        // asked for again.
        send(port, QByteArray(1, ACK));
        QByteArray text;
        // A frame may arrive in several pieces, so they are gathered until the text ends in ETX.
        // EOT ends the transfer only when it is the whole text. The wait applies to each piece,
        // not to the frame.
        while (text != QByteArray(1, EOT) && !text.endsWith(ETX))
            text += waitAndRead(port);
        if (text == QByteArray(1, EOT))
            break;
        work.yield();
        // Cancelling drops the payloads gathered so far; poster stays empty.
        if (work.cancelRequested()) {
            transfer.cancelled = true;
            return transfer;
        }
        QString message;
        if (!UnikonCheckSum(text, message))
            throw ImportError(message);
        // Takes away five bytes: STX and 0x81 in front, two checksum bytes and ETX behind.
        payloads << text.mid(2, text.size() - 5);
    }
    transfer.poster = payloads.join("\r\n");
    return transfer;
}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

bool UnikonRecords::isHeader(const QByteArray& record) const
{
    if (land_ == QLatin1String("SE") || land_ == QLatin1String("NO")) {
        if (record.isEmpty())
            return true;
        const char c = record[0];
        if (c == ' ')
            return false;
        const char upper = static_cast<char>(QChar::toUpper(static_cast<unsigned char>(c)));
        return upper < 'A' || upper > 'Z';
    }
    return record.size() > 60;
}

Booking UnikonRecords::book(ImportRun& run, const QByteArray& record)
{
    return isHeader(record) ? header(run, record) : pigeon(run, record);
}

namespace {

bool emptyClockGroup(const QString& group)
{
    return group == QLatin1String("000000000000") || group == QString(12, QLatin1Char(' '));
}

// A header's date: day, month and a two-digit year made whole as ExpandAar does; out-of-range
// days and months roll over.
QDate headerDate(const QByteArray& record, int position, const QString& what)
{
    const int day = fieldNumber(part(record, position, 2), what);
    const int month = fieldNumber(part(record, position + 2, 2), what);
    const int year = ExpandAar(Variant(fieldNumber(part(record, position + 4, 2), what)));
    // Going by way of 1 January avoids an invalid QDate: 31 April becomes 1 April plus 30 days,
    // which is 1 May, and month 13 becomes January of the next year.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

// The week's window of a clock date, judged as a range of dates around the week nearest the
// import day: a date of another year with the same week number does not pass.
bool inWindow(const QDate& date, int week, races::WeekWindow window, const QDate& today)
{
    // A date 364 days off can share the week number but fails the limit of 200 days.
    return races::inWeekWindow(date, week, window) && std::abs(today.daysTo(date)) <= 200;
}

Booking askOkCancel(const QString& text)
{
    // OK leaves out this record and lets the import go on; any other answer returns Stop.
    return msgBox(text, Buttons::OkCancel, Icon::None, kFejl) == Answer::Ok ? Booking::Skipped : Booking::Stop;
}

} // namespace

// Checks run from club to week, race, loft and clock dates, and the first that fails decides the
// answer. The fields set on the way tell pigeon whether the records that follow may be booked.
Booking UnikonRecords::header(ImportRun& run, const QByteArray& record)
{
    RunState& st = run.state();
    st.AktuelUrNr = QStringLiteral("01");
    headerClub_ = part(record, 5, 3).trimmed();
    // Cleared before the first return, so that findings from the previous header can't let this
    // header's pigeon records through.
    raceFound_ = loftFound_ = false;
    if (headerClub_ != club_)
        return Booking::Skipped;
    const QString p55 = part(record, 55, 1);
    // With "83" in the two positions the code is "83"; with a blank and "5" it is "95".
    colourCode_ = p55 == QLatin1String("8") || p55 == QLatin1String("9") ? part(record, 55, 2)
                                                                          : QStringLiteral("9") + part(record, 56, 1);
    const QDate today = run.form().ImportTid.isValid() ? run.form().ImportTid.date() : QDate::currentDate();
    const int week = run.week().toInt();
    static const QRegularExpression dataDate(QStringLiteral("^\\d\\d/\\d\\d$"));
    const QString dated = part(record, 58, 5);
    if (dataDate.match(dated).hasMatch()) {
        const QDate date = nearestDate(dated.left(2).toInt(), dated.right(2).toInt(), today);
        int dataWeek = GetUgeNr(date);
        // Monday and Tuesday count towards the week before: a Tuesday in week 24 gives 23.
        if (date.dayOfWeek() <= 2)
            --dataWeek;
        run.work().setStatus(QStringLiteral("Uge %1. KFK ").arg(dataWeek) + colourCode_ + QLatin1Char('.'));
        if (dataWeek != week) {
            const Booking b = askOkCancel(QStringLiteral("Der er i Unikon registreret data for andre uger end den angivne."));
            // fetch trims the club number, so three blanks can't match it and the pigeon records
            // below this header are skipped.
            if (b == Booking::Skipped)
                headerClub_ = QStringLiteral("   ");
            return b;
        }
    } else {
        run.work().setStatus(QStringLiteral("Uge ") + run.week() + QStringLiteral(". KFK ") + colourCode_ + QLatin1Char('.'));
    }

    const QString loftField = part(record, 8, 3);
    raceFound_ = raceExists(run, colourCode_);
    loft_ = fieldNumber(loftField, QStringLiteral("slagnummer"));
    const LoftRow loft = loftRow(run, loft_);
    loftFound_ = loft.found;
    if (!raceFound_) {
        if (colourCode_ == QLatin1String("00") || colourCode_ == QLatin1String("99"))
            return Booking::Skipped;
        return askOkCancel(QStringLiteral("Kapflyvning ") + colourCode_ + QStringLiteral(" er ikke oprettet i uge ") + run.week()
                           + QLatin1Char('.'));
    }
    if (!loftFound_)
        return askOkCancel(QStringLiteral("Slag ") + loftField + QStringLiteral(" er ikke oprettet."));
    if (loft.chr.isEmpty())
        return askOkCancel(QStringLiteral("Slag ") + loftField + QStringLiteral(" mangler CHR-nummer."));
    run.RegSlag(loft.navn);
    // A blank or zero clock group skips the clock without a question. Race and loft are already
    // found, so the pigeon records that follow are still booked.
    if (emptyClockGroup(part(record, 19, 12)) || emptyClockGroup(part(record, 31, 12))
        || emptyClockGroup(part(record, 43, 12)))
        return Booking::Skipped;
    const QDate start = headerDate(record, 19, QStringLiteral("startdato"));
    if (!inWindow(start, week, races::WeekWindow::Start, today))
        return askOkCancel(QStringLiteral("Startdato for ur skal ligge indenfor uge ") + run.week()
                           + QStringLiteral(" eller søndag i foregående uge."));
    const QDate control = headerDate(record, 31, QStringLiteral("kontroldato"));
    if (!inWindow(control, week, races::WeekWindow::Control, today))
        return askOkCancel(QStringLiteral("Kontroldato for ur skal ligge indenfor uge ") + run.week()
                           + QStringLiteral(" eller senest torsdag næste uge."));
    if (!st.UrSlagFilter.contains(loft.navn))
        st.UrSlagFilter << loft.navn;
    // The times are parsed inside the callback, so a bad time field matters only if storeClock
    // asks for the reading. The digits 063015 give 6 * 3600 + 30 * 60 + 15 = 23415 seconds.
    const ClockLineResult clock = storeClock(run, loft.navn, start, control, QStringLiteral("01"), [&] {
        auto seconds = [&](int position, const QString& what) {
            return fieldNumber(part(record, position, 2), what) * 3600 + fieldNumber(part(record, position + 2, 2), what) * 60
                   + fieldNumber(part(record, position + 4, 2), what);
        };
        races::ClockReading reading;
        reading.startTid = seconds(25, QStringLiteral("starttid"));
        reading.kontrolTid = seconds(37, QStringLiteral("kontroltid"));
        reading.udviser = seconds(49, QStringLiteral("udvisning"));
        return reading;
    });
    st.AktuelUrNr = clock.urNr;
    return clock.booking;
}

Booking UnikonRecords::pigeon(ImportRun& run, const QByteArray& record)
{
    if (headerClub_ != club_ || !raceFound_ || !loftFound_)
        return Booking::Skipped;
    // In SE records the time, day and month lie two positions further on; the ring number does not
    // move. NO shares the header test with SE but not this shift.
    const int shift = land_ == QLatin1String("SE") ? 2 : 0;
    PigeonFields f;
    f.source = PigeonSource::Unikon;
    f.loftField = QString::number(loft_);
    f.colourCode = colourCode_;
    // The parts are reordered: "123" from position 6, "24" from position 2 and "0567" from
    // position 9 give "123-24-0567".
    f.ringNumber = part(record, 6, 3) + QLatin1Char('-') + part(record, 2, 2) + QLatin1Char('-') + part(record, 9, 4);
    f.status = QStringLiteral("Slag %1. KFK ").arg(loft_) + colourCode_ + QStringLiteral(". Ringnr ") + f.ringNumber
               + QLatin1Char('.');
    const QString time = part(record, 25 + shift, 6);
    // Six zeros count as no time, just as blanks do, so midnight exactly can't be told from a
    // missing time.
    f.hasTime = !(time == QLatin1String("000000") || time.trimmed().isEmpty());
    f.hours = time.mid(0, 2);
    f.minutes = time.mid(2, 2);
    f.seconds = time.mid(4, 2);
    f.day = part(record, 31 + shift, 2);
    f.month = part(record, 33 + shift, 2);
    return bookPigeon(run, f);
}

// ---------------------------------------------------------------------------------------------
// The source
// ---------------------------------------------------------------------------------------------

UnikonSource::UnikonSource(Options options)
    : options_(std::move(options))
{
}

// Defined here because the header only forward declares SerialTransport, and destroying ownPort_
// needs the complete type.
UnikonSource::~UnikonSource() = default;

// Must run before nextRecord and book, since it fills lines_ and creates records_.
ImportSource::Fetched UnikonSource::fetch(ImportRun& run)
{
    dao::Recordset generelt = run.db().openRecordset(QStringLiteral("Select Forening From Generelt"),
                                                     dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // Without a row in Generelt the club number is empty.
    const QString club = generelt.eof() ? QString() : textOf(generelt.value(0)).trimmed();
    generelt.close();
    records_ = std::make_unique<UnikonRecords>(club, options_.land);

    run.work().setStatus(QStringLiteral("Læser fra Unikon-anlæg."));
    SerialTransport* port = options_.port;
    // A port given in the options is borrowed; otherwise the source makes one and owns it.
    if (!port) {
        ownPort_ = std::make_unique<QtSerialTransport>();
        port = ownPort_.get();
    }
    const UnikonTransfer transfer = readUnikon(*port, options_.portName, options_.device, run.work());
    if (transfer.cancelled)
        return Fetched::Cancelled;
    // The whole transfer is logged here in one go, which fits logsRecords returning false.
    if (run.setup().logAnlaeg)
        run.writeLog(transfer.poster);
    // Records end at CR LF only; a lone LF inside one is part of it.
    lines_ = transfer.poster.isEmpty() ? QList<QByteArray>() : text::splitCrLf(transfer.poster + "\r\n");
    return Fetched::Ready;
}

bool UnikonSource::nextRecord(QByteArray* record)
{
    if (next_ >= lines_.size())
        return false;
    *record = lines_[next_++];
    return true;
}

// Port digit 3 gives the name COM3, which is then looked up as a device path. The options leave
// port null, so fetch creates the serial port itself.
std::unique_ptr<ImportSource> makeUnikonSource(const SourceRequest& request, ImportForm&)
{
    UnikonSource::Options o;
    o.portName = QStringLiteral("COM%1").arg(portDigitOf(request.port));
    o.device = serialDevicePath(o.portName, Program::appPath());
    o.land = session().Land;
    return std::make_unique<UnikonSource>(o);
}

} // namespace pv::timing
