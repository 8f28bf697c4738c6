#pragma once

#include "timing_import/import_run.h"
#include "timing_import/sources.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace pv {
class LongWork;
class SerialTransport;
}

namespace pv::timing {

// The Unikon import: one dialogue with the club's unit over a serial port reads every record
// (frames of STX, 0x81, payload, two checksum bytes and ETX), then the records are booked: a
// header record names the club, loft, race and clock of the pigeon records that follow it.

// A frame of `payload` as the unit sends it.
QByteArray unikonFrame(const QByteArray& payload);

// True when the frame (STX to ETX) is well formed and its checksum right; otherwise false with
// the reason in `message`.
bool UnikonCheckSum(const QByteArray& frame, QString& message);

// Reads the unit's records over the port (`portName`, opened on `device` and closed again on every
// way out) and returns their payloads joined by CR LF; nothing when the user cancelled between
// frames. A silent or refusing unit, a malformed frame or a port that cannot be opened throws
// ImportError with its message; a port that cannot be opened is named with its device.
struct UnikonTransfer {
    bool cancelled = false;
    QByteArray poster; // UnikonPoster
};
UnikonTransfer readUnikon(SerialTransport& port, const QString& portName, const QString& device, LongWork& work);

// The record stage over a transfer's records: headers and pigeon records of one club.
class UnikonRecords {
public:
    UnikonRecords(QString clubNumber, QString land) : club_(std::move(clubNumber)), land_(std::move(land)) {}
    bool isHeader(const QByteArray& record) const;
    Booking book(ImportRun& run, const QByteArray& record);

private:
    Booking header(ImportRun& run, const QByteArray& record);
    Booking pigeon(ImportRun& run, const QByteArray& record);

    QString club_; // the club number of Generelt
    QString land_;
    // The current header.
    QString headerClub_ = QStringLiteral("\x01"); // none yet: no pigeon record before a header counts
    QString colourCode_;
    int loft_ = -1;
    bool raceFound_ = false;
    bool loftFound_ = false;
};

class UnikonSource : public ImportSource {
public:
    struct Options {
        QString portName = QStringLiteral("COM1");
        QString device;
        QString land;
        SerialTransport* port = nullptr; // the program's own port when not given
    };
    explicit UnikonSource(Options options);
    ~UnikonSource() override;

    QString systemName() const override { return QStringLiteral("Unikon"); }
    QString logFileName() const override { return QStringLiteral("unicom.log"); }
    bool logsRecords() const override { return false; }
    Fetched fetch(ImportRun& run) override;
    bool nextRecord(QByteArray* record) override;
    Booking book(ImportRun& run, const QByteArray& record) override { return records_->book(run, record); }

private:
    Options options_;
    std::unique_ptr<SerialTransport> ownPort_;
    std::unique_ptr<UnikonRecords> records_;
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
};

// The source of the import dialog's Unikon choice: the chosen port through [Porte] of CONFIG.INI.
std::unique_ptr<ImportSource> makeUnikonSource(const SourceRequest& request, ImportForm& form);

} // namespace pv::timing
