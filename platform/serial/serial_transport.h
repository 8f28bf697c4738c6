#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSerialPort;

namespace pv {

// Line settings of a serial port: speed, parity, data bits and stop bits, also read from one text
// of the four ("9600,n,8,1").
struct SerialSettings {
    int baudRate = 9600;
    char parity = 'n'; // n, e, o, m, s
    int dataBits = 8;
    int stopBits = 1;

    // Reads "9600,n,8,1"; false (and the settings left as they were) when the text is not of
    // that form.
    bool parse(const QString& text);
};

// A serial port as the timing-unit dialogues use it: open, send, wait for and read bytes, close.
// The dialogues are written against this interface so tests can feed them bytes directly.
class SerialTransport {
public:
    virtual ~SerialTransport() = default;

    // Opens the device with the settings, without handshaking. On failure errorText() says why.
    virtual bool open(const QString& device, const SerialSettings& settings) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Writes the bytes and waits until they have left the program's output buffer; false on an
    // error or when that takes longer than timeoutMs.
    virtual bool send(const QByteArray& bytes, int timeoutMs) = 0;

    // True as soon as at least one received byte is waiting; false when none arrives within
    // timeoutMs (0 only looks).
    virtual bool waitForBytes(int timeoutMs) = 0;

    // Takes at most maxBytes of the bytes waiting now (all of them when maxBytes < 0).
    virtual QByteArray readWaiting(qint64 maxBytes = -1) = 0;

    virtual QString errorText() const = 0;

    // The next byte (0..255), or -1 when none arrives within timeoutMs.
    int receiveByte(int timeoutMs);
};

// The real port through QSerialPort.
class QtSerialTransport : public SerialTransport {
public:
    QtSerialTransport();
    ~QtSerialTransport() override;

    bool open(const QString& device, const SerialSettings& settings) override;
    bool isOpen() const override;
    void close() override;
    bool send(const QByteArray& bytes, int timeoutMs) override;
    bool waitForBytes(int timeoutMs) override;
    QByteArray readWaiting(qint64 maxBytes = -1) override;
    QString errorText() const override;

private:
    std::unique_ptr<QSerialPort> port_;
    QString error_;
};

} // namespace pv
