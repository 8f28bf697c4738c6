/*
 * Turns a port name such as COM3 into the device path to open, and words the message for a port
 * that fails to open. The name is reduced to a number from 1 to 9; a path from CONFIG.INI then
 * goes before an existing USB device, and that before the ttyS path.
 */
#include "platform/serial/port_names.h"

#include "platform/ini/ini.h"

#include <QDir>
#include <QFileInfo>

namespace pv {

int serialPortNumber(const QString& portName)
{
    QString digits = portName;
    if (digits.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        digits = digits.mid(3);
    // Exactly one digit from 1 to 9 may remain: "com3" and "3" give 3, while "COM0", "COM10" and
    // "COM" give 0.
    if (digits.size() != 1 || digits[0] < QLatin1Char('1') || digits[0] > QLatin1Char('9'))
        return 0;
    return digits[0].unicode() - '0';
}

QString serialDevicePath(int portNumber, const QString& configuredPath,
    const std::function<bool(const QString&)>& deviceExists)
{
    if (portNumber < 1 || portNumber > 9)
        return {};
    // A key present but empty names no device: it falls back like a missing key.
    const QString configured = configuredPath.trimmed();
    // A configured path is returned without asking whether the device exists.
    if (!configured.isEmpty())
        return configured;
    // Device numbers start at 0, so COM3 becomes /dev/ttyUSB2.
    const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
    if (deviceExists(usb))
        return usb;
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

QString serialDevicePath(const QString& portName, const QString& configFolder)
{
    const int number = serialPortNumber(portName);
    if (number == 0)
        return {};
    // The same key and buffer as the club program's settings catalogue.
    const QString configured = ini::getString(QDir(configFolder).filePath(QStringLiteral("CONFIG.INI")),
        QStringLiteral("Porte"), QStringLiteral("COM%1").arg(number), QString(), 255);
    return serialDevicePath(number, configured, [](const QString& path) { return QFileInfo::exists(path); });
}

QString portOpenFailureText(const QString& portName, const QString& device, const QString& reason)
{
    return QStringLiteral("Porten %1 (%2) kunne ikke åbnes: %3").arg(portName, device, reason);
}

} // namespace pv
