#pragma once

#include "timing_import/bookings.h"
#include "timing_import/import_run.h"
#include "timing_import/sources.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pv::text {
class CrLfLineReader;
}

namespace pv::timing {

// The Kelvor import. Version 1 starts the older transfer program ([Programmer] KelvorOverfoersel)
// with the country ("DK", or "S" for Sweden) and the port digit; version 2 starts the race-data
// reader kelvorGetracedata with the port digit, or, with remote strike, reads the chosen races'
// files from the remote-strike folder. Both wait for the result file "W*.D00" in the program
// folder, book its lines and delete it.
class KelvorSource : public ImportSource {
public:
    struct Options {
        int version = 1;
        bool remoteStrike = false;
        int portDigit = 1;
        QString programFolder; // with its separator
        QString land;
        // Remote strike: the folder (with its separator) and the chosen race codes.
        QString remoteFolder;
        std::bitset<100> races;
    };
    explicit KelvorSource(Options options);
    ~KelvorSource() override;

    QString systemName() const override { return QStringLiteral("Kelvor"); }
    QString logFileName() const override { return QStringLiteral("kelvor.log"); }
    Fetched fetch(ImportRun& run) override;
    bool nextRecord(QByteArray* record) override;
    Booking book(ImportRun& run, const QByteArray& record) override { return lines_.book(run, record); }
    void close() override;
    bool endsAfterFinalPass() const override { return options_.remoteStrike; }
    void deleteTransferFiles() override;

    // The name of the result file the run read (empty with remote strike).
    const QString& resultFile() const { return resultFile_; }

private:
    bool open(const QString& path);
    // The next chosen race's remote-strike file opened; false when none is left or the user
    // ended the loop.
    bool openNextRemoteFile();

    Options options_;
    ImportRun* run_ = nullptr;
    KelvorLines lines_;
    QString resultFile_;
    QFile file_;
    std::unique_ptr<text::CrLfLineReader> reader_;
    int nextRace_ = 0;
};

// The source of the import dialog's Kelvor choice.
std::unique_ptr<ImportSource> makeKelvorSource(const SourceRequest& request, ImportForm& form);

// The exit statuses of the race-data reader (kelvorGetracedata), a program of its own that this
// import starts and whose code comes later in the build: the numbers are its command-line
// contract, kept in step with its own list by a test.
enum ReaderExit {
    ReaderResultWritten = 0,
    ReaderNoResult = 1,
    ReaderBadCommandLine = 2,
    ReaderPortFailure = 3,
    ReaderWriteFailure = 4,
};

// The meaning of an exit status of the race-data reader, for the message when it left no file.
QString readerExitMeaning(int status);

} // namespace pv::timing
