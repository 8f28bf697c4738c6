#pragma once

#include "race_data_reader/race_data.h"

#include <QString>

namespace pv {
class SerialTransport;
}

namespace pv::reader {

// How long the reader waits for each byte of the reply.
inline constexpr int ByteTimeoutMs = 500;
// How long sending the request may take before the port is taken to be stuck.
inline constexpr int SendTimeoutMs = 2000;

enum class ReadStatus {
    Complete,            // the whole reply, between its two ">" markers
    SendFailed,          // the request could not be sent
    NoAnswer,            // nothing came within the limit after the request
    WrongOpeningMarker,  // the first byte was not ">"
    StoppedAnswering,    // a byte after the opening marker did not come within the limit
    CountOutOfRange,     // the record count's high byte was 128 or more
    TooManyRecords,      // more than 1000 records announced
    WrongClosingMarker,  // the byte after the last record was not ">"
};

struct ReadResult {
    ReadStatus status = ReadStatus::NoAnswer;
    RaceDataReply reply;     // complete only with ReadStatus::Complete
    int bytesReceived = 0;   // bytes of the reply taken, markers included
    int offendingByte = -1;  // the wrong marker or count byte, when one came
};

// Receives the unit's reply byte by byte, each within byteTimeoutMs, and checks its layout.
// Reading stops at the first fault; every byte sequence gives a result.
ReadResult receiveRaceDataReply(SerialTransport& port, int byteTimeoutMs = ByteTimeoutMs);

// The dialogue on an open port: sends ">" and "4", each fully sent before the next, then
// receives the reply.
ReadResult ReadRaceData(SerialTransport& port, int byteTimeoutMs = ByteTimeoutMs);

// One line in Danish telling why a read gave no result (empty for Complete).
QString readStatusText(const ReadResult& result);

} // namespace pv::reader
