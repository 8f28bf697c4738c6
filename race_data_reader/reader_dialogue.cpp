/*
 * Sends a two-byte request over a serial port and sorts the answer into a ReadResult as the bytes
 * arrive. The receiving function takes the parts in the order they come: marker, header, count,
 * clock, records, marker. Its bytes all pass through one ReplyReader, which counts them in that
 * same result. The first fault leaves through fail, which drops the partly read reply but keeps
 * the count, so the Danish text can still tell how far the unit got.
 */
#include "race_data_reader/reader_dialogue.h"

#include "platform/serial/serial_transport.h"

namespace pv::reader {

namespace {

constexpr int Marker = '>';
constexpr int RequestData = '4';

// Takes bytes into a result, noting how far the reply got.
class ReplyReader {
public:
    ReplyReader(SerialTransport& port, int timeoutMs, ReadResult& result)
        : port_(port), timeoutMs_(timeoutMs), result_(result) {}

    // False when no byte came in time.
    bool next(int& byte)
    {
        byte = port_.receiveByte(timeoutMs_);
        if (byte < 0)
            return false;
        // Counted before anyone judges the byte, so a wrong marker is included. A unit falling
        // silent right after the opening marker and the 24 header bytes is reported with 25.
        ++result_.bytesReceived;
        return true;
    }

    // The length comes from the array type, so the reply's layout is set by RaceDataReply alone.
    // On false the array is partly filled and must not be used.
    template <std::size_t N>
    bool fill(std::array<std::uint8_t, N>& into)
    {
        for (auto& slot : into) {
            int byte = 0;
            if (!next(byte))
                return false;
            slot = static_cast<std::uint8_t>(byte);
        }
        return true;
    }

private:
    SerialTransport& port_;
    int timeoutMs_;
    // The caller's own result, not a copy; it has to outlive the reader.
    ReadResult& result_;
};

ReadResult fail(ReadResult&& result, ReadStatus status, int offendingByte = -1)
{
    result.status = status;
    result.offendingByte = offendingByte;
    result.reply = RaceDataReply{};
    return std::move(result);
}

} // namespace

ReadResult receiveRaceDataReply(SerialTransport& port, int byteTimeoutMs)
{
    ReadResult result;
    ReplyReader in(port, byteTimeoutMs, result);
    RaceDataReply& reply = result.reply;

    int byte = 0;
    if (!in.next(byte))
        return fail(std::move(result), ReadStatus::NoAnswer);
    if (byte != Marker)
        return fail(std::move(result), ReadStatus::WrongOpeningMarker, byte);

    if (!in.fill(reply.header))
        return fail(std::move(result), ReadStatus::StoppedAnswering);

    int high = 0, low = 0;
    if (!in.next(high) || !in.next(low))
        return fail(std::move(result), ReadStatus::StoppedAnswering);
    // The highest count let through is 127 * 256 + 255 = 32767.
    if (high >= 128) // beyond a signed 16-bit count
        return fail(std::move(result), ReadStatus::CountOutOfRange, high);
    // High byte first: 1 and 44 give 300.
    const int count = high * 256 + low;

    if (!in.fill(reply.clock))
        return fail(std::move(result), ReadStatus::StoppedAnswering);

    // The count is still unchecked against the limit here, so the reservation is capped.
    reply.records.reserve(static_cast<std::size_t>(std::min(count, MaxRecords)));
    for (int n = 0; n < count; ++n) {
        // Tested inside the loop, so exactly 1000 records pass, and a larger count is refused only
        // after 1000 have been read. A count of 0 skips the loop, making the shortest whole reply
        // 43 bytes.
        if (n == MaxRecords)
            return fail(std::move(result), ReadStatus::TooManyRecords);
        RaceDataReply::Record record{};
        if (!in.fill(record))
            return fail(std::move(result), ReadStatus::StoppedAnswering);
        reply.records.push_back(record);
    }

    if (!in.next(byte))
        return fail(std::move(result), ReadStatus::StoppedAnswering);
    if (byte != Marker)
        return fail(std::move(result), ReadStatus::WrongClosingMarker, byte);

    result.status = ReadStatus::Complete;
    return result;
}

ReadResult ReadRaceData(SerialTransport& port, int byteTimeoutMs)
{
    for (const char request : {char(Marker), char(RequestData)}) {
        if (!port.send(QByteArray(1, request), SendTimeoutMs)) {
            ReadResult result;
            // Must be set, since a fresh result says NoAnswer.
            result.status = ReadStatus::SendFailed;
            return result;
        }
    }
    return receiveRaceDataReply(port, byteTimeoutMs);
}

QString readStatusText(const ReadResult& result)
{
    switch (result.status) {
    case ReadStatus::Complete:
        return {};
    case ReadStatus::SendFailed:
        return QStringLiteral("Forespørgslen kunne ikke sendes til Kelvor-enheden.");
    case ReadStatus::NoAnswer:
        return QStringLiteral("Kelvor-enheden svarede ikke.");
    case ReadStatus::WrongOpeningMarker:
        return QStringLiteral("Kelvor-enheden svarede med byte %1 i stedet for \">\".").arg(result.offendingByte);
    case ReadStatus::StoppedAnswering:
        return QStringLiteral("Kelvor-enheden holdt op med at svare efter %1 byte.").arg(result.bytesReceived);
    case ReadStatus::CountOutOfRange:
        return QStringLiteral("Kelvor-enheden sendte et ugyldigt antal duer (høj byte %1).").arg(result.offendingByte);
    case ReadStatus::TooManyRecords:
        return QStringLiteral("Kelvor-enheden sendte flere end %1 duer.").arg(MaxRecords);
    case ReadStatus::WrongClosingMarker:
        return QStringLiteral("Kelvor-enhedens svar sluttede med byte %1 i stedet for \">\".").arg(result.offendingByte);
    }
    return {};
}

} // namespace pv::reader
