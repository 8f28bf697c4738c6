/*
 * Carries one reading from the command line to the result file, turning each failure into one
 * reported line and an exit status. The port digit is settled first, then the port is opened, the
 * dialogue held and the port closed; the file is named and written only after a complete reply.
 * Date and error output come in through ReaderRun.
 */
#include "race_data_reader/reader_program.h"

#include "platform/serial/port_names.h"
#include "platform/serial/serial_transport.h"
#include "race_data_reader/reader_dialogue.h"
#include "race_data_reader/result_file.h"

namespace pv::reader {

std::optional<int> portDigitFromCommandLine(const QString& commandLine)
{
    // Only blanks are trimmed, as the command line was.
    qsizetype end = commandLine.size();
    while (end > 0 && commandLine[end - 1] == QLatin1Char(' '))
        --end;
    qsizetype start = 0;
    while (start < end && commandLine[start] == QLatin1Char(' '))
        ++start;
    if (start == end)
        return 1;
    // Only the last character counts: "COM3" gives 3, "12" gives 2 and "10" gives 1, while "3x" is
    // refused.
    const QChar last = commandLine[end - 1];
    if (last < QLatin1Char('0') || last > QLatin1Char('9'))
        return std::nullopt;
    const int digit = last.unicode() - '0';
    return digit == 0 ? 1 : digit;
}

namespace {

// The port stays open only while the dialogue runs, whatever way it ends.
struct PortCloser {
    SerialTransport& port;
    ~PortCloser() { port.close(); }
};

} // namespace

int runReader(const ReaderRun& run, SerialTransport& port)
{
    const QString commandLine = run.arguments.join(QLatin1Char(' '));
    const std::optional<int> digit = portDigitFromCommandLine(commandLine);
    if (!digit) {
        run.reportError(QStringLiteral("Ugyldigt portnummer på kommandolinjen: \"%1\".").arg(commandLine));
        return ExitBadCommandLine;
    }

    const QString portName = QStringLiteral("COM%1").arg(*digit);
    const QString device = serialDevicePath(portName, run.workingFolder);
    SerialSettings settings;
    settings.parse(QStringLiteral("9600,n,8,1"));
    // Returns before a PortCloser exists, so close() is not called after a failed open.
    if (!port.open(device, settings)) {
        run.reportError(portOpenFailureText(portName, device, port.errorText()));
        return ExitPortFailure;
    }

    ReadResult read;
    QDate readingDate;
    {
        PortCloser closer{port};
        // Taken before the dialogue, so a reading that runs past midnight keeps the day it began.
        // File name and contents both use this one date.
        readingDate = run.today();
        read = ReadRaceData(port);
        if (read.status == ReadStatus::SendFailed) {
            // Built while the port is still open, so the error text is fetched before close()
            // runs. Trimming removes the blank left over when that text is empty.
            run.reportError(QStringLiteral("%1 %2").arg(readStatusText(read), port.errorText()).trimmed());
            return ExitPortFailure;
        }
    }
    // SendFailed has already returned above; what remains are faults in the reply itself.
    if (read.status != ReadStatus::Complete) {
        run.reportError(readStatusText(read));
        return ExitNoResult;
    }

    const QString fileName = resultFileName(read.reply, readingDate);
    const QByteArray contents = resultFileContents(resultLines(read.reply, readingDate, SexLetters{}));
    QString error;
    if (!writeResultFile(run.workingFolder, fileName, contents, &error)) {
        run.reportError(QStringLiteral("Resultatfilen %1 kunne ikke skrives: %2").arg(fileName, error));
        return ExitWriteFailure;
    }
    return ExitResultWritten;
}

} // namespace pv::reader
