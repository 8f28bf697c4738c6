/*
 * Runs an external reader and hands its result file over line by line. fetch clears the exchange
 * folder, writes the port file, starts the program, waits and opens the result; nextRecord and
 * book then deal with the lines. The reader_ pointer links these steps: it is set once the file is
 * open, and without it nextRecord reports the end. close has to come before deleteTransferFiles,
 * because Windows does not delete a file that is held open this way.
 */
#include "timing_import/tipes_import.h"

#include "core/settings.h"
#include "platform/files/atomic_write.h"
#include "platform/files/file_cause.h"
#include "platform/files/wildcard.h"
#include "platform/system/long_work.h"
#include "platform/text/codepage.h"
#include "platform/text/line_reader.h"
#include "timing_import/bookings.h"
#include "timing_import/result_wait.h"

#include <QDir>
#include <QFileInfo>

namespace pv::timing {

namespace {

const QString kComport = QStringLiteral("COMPORT.TXT");
const QString kDuedata = QStringLiteral("DUEDATA.TXT");
const QString kTipesLog = QStringLiteral("TIPESDK.LOG");

// Removes the exchange file `name` (any letter case) from `folder`; false when one stays.
bool removeExchangeFile(const QString& folder, const QString& name)
{
    bool ok = true;
    // The removal stands before "&& ok" so that the remaining files are still tried after one has
    // failed. No match at all counts as success.
    for (const QString& found : files::findFiles(folder, name))
        ok = QFile::remove(QDir(folder).filePath(found)) && ok;
    return ok;
}

} // namespace

TipesSource::TipesSource(Options options)
    : options_(std::move(options))
{
}

// Defined here because the header merely declares CrLfLineReader, and unique_ptr needs the full
// type to destroy it.
TipesSource::~TipesSource() = default;

QByteArray TipesSource::comportText(int portDigit, const QString& exchangeFolder)
{
    // On Windows, port 3 and C:/Tipes give the lines COM3 and C:\Tipes\. The folder option comes
    // without its separator, so one is added.
    return text::toAnsi(QStringLiteral("COM%1\r\n").arg(portDigit) + QDir::toNativeSeparators(exchangeFolder)
                        + QDir::separator() + QStringLiteral("\r\n"));
}

ImportSource::Fetched TipesSource::fetch(ImportRun& run)
{
    const QString folder = options_.exchangeFolder;
    if (!QDir().mkpath(folder))
        throw ImportError(QStringLiteral("Mappen %1 kunne ikke oprettes.").arg(QDir::toNativeSeparators(folder)));
    // An old result is never read.
    for (const QString& name : {kComport, kTipesLog, kDuedata})
        if (!removeExchangeFile(folder, name))
            throw ImportError(QStringLiteral("Filen %1 i %2 kunne ikke slettes.").arg(name, QDir::toNativeSeparators(folder)));
    QString error;
    if (!files::writeFileAtomic(QDir(folder).filePath(kComport), comportText(options_.portDigit, folder), &error))
        throw ImportError(QStringLiteral("Filen %1 kunne ikke skrives. %2").arg(kComport, error));

    // renamedIntoPlace stays false, so DUEDATA.TXT is taken when no process holds it open or when
    // the program has ended.
    ResultWait wait;
    wait.program = options_.program;
    wait.shownName = QFileInfo(options_.program).fileName();
    wait.workingFolder = folder;
    wait.folder = folder;
    wait.pattern = kDuedata;
    wait.work = &run.work();
    run.work().setStatus(QStringLiteral("Afventer resultat fra Tipes-program."));
    const ResultWaitEnd end = waitForResultFile(wait);
    if (end.outcome == ResultWaitEnd::Outcome::Cancelled)
        return Fetched::Cancelled;
    file_.setFileName(QDir(folder).filePath(end.fileName));
    if (!file_.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Filen %1 kunne ikke åbnes.").arg(end.fileName));
    reader_ = std::make_unique<text::CrLfLineReader>(file_);
    run.state().SpurgtKFK = QStringLiteral(",");
    return Fetched::Ready;
}

bool TipesSource::nextRecord(QByteArray* record)
{
    if (!reader_)
        return false;
    if (reader_->readLine(record))
        return true;
    // readLine gives false at the end of the file and on a failed read alike. The file's error
    // state tells them apart, so that a broken read does not pass for a complete import.
    if (file_.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("Fejl ved læsning af %1: ").arg(kDuedata) + files::causeText(file_));
    return false;
}

Booking TipesSource::book(ImportRun& run, const QByteArray& record)
{
    // A line without a pigeon: three blanks where the ring's club number stands.
    if (linePart(record, 4, 3) == QLatin1String("   "))
        return Booking::Skipped;
    return bookPigeon(run, tipesPigeonFields(record));
}

void TipesSource::close()
{
    // The reader was built on file_, so it goes before the file is closed.
    reader_.reset();
    if (file_.isOpen())
        file_.close();
}

void TipesSource::deleteTransferFiles()
{
    // TIPESDK.LOG is left in place here; the next fetch removes it.
    for (const QString& name : {kComport, kDuedata})
        if (!removeExchangeFile(options_.exchangeFolder, name))
            throw ImportError(QStringLiteral("Filen %1 i %2 kunne ikke slettes.")
                                  .arg(name, QDir::toNativeSeparators(options_.exchangeFolder)));
}

std::unique_ptr<ImportSource> makeTipesSource(const SourceRequest& request, ImportForm&)
{
    TipesSource::Options o;
    o.portDigit = portDigitOf(request.port);
    o.exchangeFolder = settings::tipesFolder();
    o.program = settings::tipesProgram();
    return std::make_unique<TipesSource>(o);
}

} // namespace pv::timing
