/*
 * Checks how a COM name becomes a port number and then a device path, how the settings text is
 * parsed, and how the transport talks to a device. The default-device test passes in its own probe
 * for existing paths, the settings-file test writes a temporary config.ini, and the transport test
 * runs against a simulator on a pseudo terminal, so no serial hardware is needed.
 */
#include "platform/serial/port_names.h"
#include "platform/serial/serial_transport.h"
#include "tests/support/kelvor_simulator.h"
#include "tests/support/waits.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(SerialPortNames, NamesAndDigits)
{
    // Zero means no port. A lone digit from 1 to 9 counts, alone or after COM in either letter
    // case; COM10 has two digits and gives 0, not 1.
    const struct {
        const char* name;
        int number;
    } cases[] = {
        {"COM1", 1}, {"com9", 9}, {"3", 3}, {"COM0", 0}, {"0", 0}, {"COM10", 0}, {"", 0}, {"COM", 0}, {"LPT1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialPortNumber(QString::fromLatin1(c.name)), c.number);
    }
}

TEST(SerialPortNames, DefaultDevicePrefersAnExistingUsbAdapter)
{
    const auto none = [](const QString&) { return false; };
    const auto usb1 = [](const QString& path) { return path == "/dev/ttyUSB1"; };
    // Device numbers start at zero, so port 2 is ttyS1 or ttyUSB1.
    EXPECT_EQ(serialDevicePath(2, "", none), "/dev/ttyS1");
    EXPECT_EQ(serialDevicePath(2, "", usb1), "/dev/ttyUSB1");
    // The probe knows only ttyUSB1, while port 1 would need ttyUSB0, so the ttyS default is taken.
    EXPECT_EQ(serialDevicePath(1, "", usb1), "/dev/ttyS0");
    // A configured path is trimmed and wins even though the adapter exists.
    EXPECT_EQ(serialDevicePath(2, " /dev/pts/7 ", usb1), "/dev/pts/7");
    EXPECT_EQ(serialDevicePath(2, "  ", none), "/dev/ttyS1"); // an empty key names no device
    EXPECT_EQ(serialDevicePath(0, "/dev/pts/7", none), "");
}

TEST(SerialPortNames, ReadFromTheSettingsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath("config.ini")); // found whatever its letter case
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Porte]\r\ncom3 = /dev/pts/7\r\nCOM5=\r\n");
    ini.close();

    EXPECT_EQ(serialDevicePath("COM3", dir.path()), "/dev/pts/7");
    EXPECT_EQ(serialDevicePath("3", dir.path()), "/dev/pts/7");
    // This overload looks at the machine's real devices, so the expected path depends on whether
    // an adapter is plugged in.
    const QString fallback4 = QFile::exists("/dev/ttyUSB3") ? "/dev/ttyUSB3" : "/dev/ttyS3";
    EXPECT_EQ(serialDevicePath("COM4", dir.path()), fallback4);
    const QString fallback5 = QFile::exists("/dev/ttyUSB4") ? "/dev/ttyUSB4" : "/dev/ttyS4";
    EXPECT_EQ(serialDevicePath("COM5", dir.path()), fallback5);
    EXPECT_EQ(serialDevicePath("COMX", dir.path()), "");
    // No settings file at all: the defaults.
    EXPECT_EQ(serialDevicePath("COM4", dir.filePath("nowhere")), fallback4);
}

TEST(SerialSettings, ParsesTheControlsSettingsText)
{
    SerialSettings s;
    ASSERT_TRUE(s.parse("4800,E,7,2"));
    EXPECT_EQ(s.baudRate, 4800);
    EXPECT_EQ(s.parity, 'e');
    EXPECT_EQ(s.dataBits, 7);
    EXPECT_EQ(s.stopBits, 2);
    // A missing field, a word for the rate, an unknown parity, nine data bits or three stop bits
    // each refuse the whole text.
    for (const char* bad : {"", "9600,n,8", "fast,n,8,1", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.parse(bad));
    }
    EXPECT_EQ(s.baudRate, 4800); // a refused text changes nothing
}

TEST(QtSerialTransport, TalksToADeviceOnAPseudoTerminal)
{
    test::KelvorSimulator unit;
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    unit.answer("ok");
    unit.start();

    QtSerialTransport port;
    ASSERT_TRUE(port.open(unit.devicePath(), SerialSettings{})) << port.errorText().toStdString();
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(port.send(">", test::kEventWaitMs));
    EXPECT_TRUE(port.send("4", test::kEventWaitMs));
    EXPECT_EQ(port.receiveByte(test::kEventWaitMs), 'o');
    EXPECT_EQ(port.receiveByte(test::kEventWaitMs), 'k');
    // The same -1 comes back from the closed port below.
    EXPECT_EQ(port.receiveByte(100), -1); // nothing more comes
    EXPECT_EQ(unit.received(), QByteArray(">4"));
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.receiveByte(10), -1);
    EXPECT_FALSE(port.send("x", 10));
}

TEST(QtSerialTransport, MissingDeviceIsAnError)
{
    QtSerialTransport port;
    EXPECT_FALSE(port.open("/nonexistent/tty", SerialSettings{}));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.errorText().isEmpty());
}

} // namespace
} // namespace pv
