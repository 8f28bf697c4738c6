#include "platform/serial/serial_transport.h"
#include "platform/system/danish_texts.h"
#include "race_data_reader/reader_program.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Reads one race week out of a Kelvor club unit and leaves the result file in the working folder.
// Shows nothing: a failure ends with one line on standard error and a non-zero status.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The system's reason for a port that cannot be opened, in Danish as the club program gives it.
    const auto danish = pv::installDanishQtTexts();
    pv::QtSerialTransport port;
    pv::reader::ReaderRun run;
    run.arguments = app.arguments().mid(1);
    run.workingFolder = QDir::currentPath();
    run.today = [] { return QDate::currentDate(); };
    run.reportError = [](const QString& line) {
        std::fprintf(stderr, "kelvorGetracedata: %s\n", line.toLocal8Bit().constData());
    };
    return pv::reader::runReader(run, port);
}
