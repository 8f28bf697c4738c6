/*
 * Reads serial settings from text and moves bytes through a QSerialPort with time limits. A caller
 * opens the port with its settings, then sends, waits and reads; receiveByte joins a wait and a
 * one-byte read. Failures come back as return values, and open and send also leave a text for
 * errorText.
 */
#include "platform/serial/serial_transport.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QStringList>

namespace pv {

// Takes baud, parity, data bits and stop bits: "9600,N,8,1" gives 9600, 'n', 8 and 1. The fields
// are written after all checks have passed, so a rejected text leaves the settings as they were.
bool SerialSettings::parse(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool okBaud = false, okData = false, okStop = false;
    const int baud = parts[0].trimmed().toInt(&okBaud);
    const QString par = parts[1].trimmed().toLower();
    const int data = parts[2].trimmed().toInt(&okData);
    const int stop = parts[3].trimmed().toInt(&okStop);
    // The length check on the parity is needed because contains() looks for substrings: "ne" or an
    // empty part would otherwise pass.
    if (!okBaud || baud <= 0 || par.size() != 1 || !QStringLiteral("neoms").contains(par)
        || !okData || data < 5 || data > 8 || !okStop || (stop != 1 && stop != 2))
        return false;
    baudRate = baud;
    parity = par[0].toLatin1();
    dataBits = data;
    stopBits = stop;
    return true;
}

int SerialTransport::receiveByte(int timeoutMs)
{
    if (!waitForBytes(timeoutMs))
        return -1;
    const QByteArray one = readWaiting(1);
    // The cast keeps byte 0xFF as 255; as a signed char it would be -1, the value that means no
    // byte came.
    return one.isEmpty() ? -1 : static_cast<unsigned char>(one[0]);
}

QtSerialTransport::QtSerialTransport() : port_(std::make_unique<QSerialPort>()) {}

QtSerialTransport::~QtSerialTransport() = default;

namespace {
QSerialPort::Parity toQtParity(char p)
{
    switch (p) {
    case 'e': return QSerialPort::EvenParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}
} // namespace

bool QtSerialTransport::open(const QString& device, const SerialSettings& settings)
{
    error_.clear();
    if (port_->isOpen())
        port_->close();
    port_->setPortName(device);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        return false;
    }
    // The settings are applied to the open port, so a refusal by the device shows up here. The
    // first refusal ends the chain, and the port is closed again rather than left half configured.
    const bool configured = port_->setBaudRate(settings.baudRate)
        && port_->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits))
        && port_->setParity(toQtParity(settings.parity))
        && port_->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        error_ = port_->errorString();
        port_->close();
        return false;
    }
    // Drops bytes still buffered in either direction, so the exchange does not begin with old
    // data.
    port_->clear();
    return true;
}

bool QtSerialTransport::isOpen() const
{
    return port_->isOpen();
}

void QtSerialTransport::close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtSerialTransport::send(const QByteArray& bytes, int timeoutMs)
{
    if (!port_->isOpen()) {
        error_ = QStringLiteral("Porten er ikke åben");
        return false;
    }
    if (port_->write(bytes) != bytes.size()) {
        error_ = port_->errorString();
        return false;
    }
    // One deadline covers all rounds of the loop, as a wait may end with part of the bytes
    // written. With 500 ms, a first round of 200 ms leaves 300 for the rest.
    QDeadlineTimer deadline(timeoutMs);
    while (port_->bytesToWrite() > 0) {
        if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            error_ = port_->error() == QSerialPort::TimeoutError || deadline.hasExpired()
                ? QStringLiteral("Porten sendte ikke inden for %1 ms").arg(timeoutMs)
                : port_->errorString();
            return false;
        }
    }
    return true;
}

bool QtSerialTransport::waitForBytes(int timeoutMs)
{
    if (!port_->isOpen())
        return false;
    if (port_->bytesAvailable() > 0)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    // The test stands at the end so that a timeout of 0 still looks at the port once.
    do {
        // A wait can end early (an error notice, a spurious wake-up); keep to the deadline.
        if (port_->waitForReadyRead(static_cast<int>(deadline.remainingTime())) && port_->bytesAvailable() > 0)
            return true;
        if (port_->error() != QSerialPort::NoError && port_->error() != QSerialPort::TimeoutError)
            return false;
    } while (!deadline.hasExpired());
    return port_->bytesAvailable() > 0;
}

QByteArray QtSerialTransport::readWaiting(qint64 maxBytes)
{
    if (!port_->isOpen())
        return {};
    // A negative count takes everything that has arrived; otherwise at most that many bytes are
    // returned, perhaps fewer.
    return maxBytes < 0 ? port_->readAll() : port_->read(maxBytes);
}

QString QtSerialTransport::errorText() const
{
    // Set when open or send fails and cleared by the next open, not by a later successful send;
    // waiting and reading leave it alone.
    return error_;
}

} // namespace pv
