#pragma once

// A serial port made of a byte script, for dialogues tested without a device. Header-only: the
// test executables that use it link platform_serial.

#include "platform/serial/serial_transport.h"

#include <QList>

namespace pv::test {

class FakeSerialTransport : public SerialTransport {
public:
    // The bytes the device will send; they are all "waiting" at once, and once they are used up
    // every wait ends without a byte (as if its limit had passed).
    QByteArray incoming;
    bool openFails = false;
    bool sendFails = false;

    // What the dialogue did.
    QString openedDevice;
    QList<QByteArray> sends;   // one entry per send call
    QList<int> waitLimits;     // the limit of every wait for bytes
    int timeouts = 0;

    bool open(const QString& device, const SerialSettings& settings) override
    {
        openedDevice = device;
        settings_ = settings;
        open_ = !openFails;
        return open_;
    }
    bool isOpen() const override { return open_; }
    void close() override { open_ = false; }
    bool send(const QByteArray& bytes, int) override
    {
        if (!open_ || sendFails)
            return false;
        sends << bytes;
        return true;
    }
    bool waitForBytes(int timeoutMs) override
    {
        waitLimits << timeoutMs;
        if (open_ && position_ < incoming.size())
            return true;
        ++timeouts;
        return false;
    }
    QByteArray readWaiting(qint64 maxBytes = -1) override
    {
        if (!open_)
            return {};
        const qsizetype n = maxBytes < 0 ? incoming.size() - position_ : std::min<qsizetype>(maxBytes, incoming.size() - position_);
        const QByteArray out = incoming.mid(position_, n);
        position_ += n;
        return out;
    }
    QString errorText() const override { return openFails ? QStringLiteral("No such file or directory") : QString(); }

    const SerialSettings& settings() const { return settings_; }
    qsizetype consumed() const { return position_; }

private:
    bool open_ = false;
    qsizetype position_ = 0;
    SerialSettings settings_;
};

} // namespace pv::test
