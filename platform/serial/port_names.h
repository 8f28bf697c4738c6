#pragma once

#include <QString>

#include <functional>

namespace pv {

// The port number a port name stands for: "COM1".."COM9" (any case) or the digit alone.
// 0 when the name is no such port.
int serialPortNumber(const QString& portName);

// The device path of port n (1..9): the configured path when there is one, else
// /dev/ttyUSB<n-1> when that device exists, else /dev/ttyS<n-1>. Empty for any other n.
QString serialDevicePath(int portNumber, const QString& configuredPath,
    const std::function<bool(const QString&)>& deviceExists);

// The device path of a port name through CONFIG.INI [Porte] COM1..COM9 in configFolder (the
// file found whatever its letter case).
// Empty when the name is no port.
QString serialDevicePath(const QString& portName, const QString& configFolder);

// What a person reads when a port cannot be opened: the port's name, the device it stands for,
// and the system's reason as the transport gave it ("Porten COM3 (/dev/ttyUSB2) kunne ikke
// åbnes: Filen eller mappen findes ikke").
QString portOpenFailureText(const QString& portName, const QString& device, const QString& reason);

} // namespace pv
