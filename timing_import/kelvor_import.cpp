/*
 * Supplies the import run with the lines of Kelvor result files. Fetching either starts an
 * external program and waits for its file, or, with remote strike, only remembers the run and
 * leaves the files to be opened during reading. Reading hands out lines until a file ends and
 * then, with remote strike, goes on to the next chosen race, so the run sees one unbroken series
 * of records. Fetch has to come first, as the search for remote files takes the week from the run
 * it stored.
 */
#include "timing_import/kelvor_import.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/files/file_cause.h"
#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/system/long_work.h"
#include "platform/text/line_reader.h"
#include "timing_import/result_wait.h"
#include "timing_import/sources.h"

#include <QDir>

namespace pv::timing {

namespace {

const QString kResultPattern = QStringLiteral("W*.D00");

// Pads with a zero, 7 giving "07", as the race codes in the remote file names have two digits.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// Any other status, success included, gives an empty text.
QString readerExitMeaning(int status)
{
    switch (status) {
    case ReaderNoResult:
        return QStringLiteral("Kelvor-enheden svarede ikke, eller dens svar var ikke helt.");
    case ReaderBadCommandLine:
        return QStringLiteral("Programmet fik en forkert kommandolinje.");
    case ReaderPortFailure:
        return QStringLiteral("Porten kunne ikke åbnes, eller forespørgslen kunne ikke sendes.");
    case ReaderWriteFailure:
        return QStringLiteral("Resultatfilen kunne ikke skrives.");
    default:
        return QString();
    }
}

KelvorSource::KelvorSource(Options options)
    : options_(std::move(options))
{
}

// Defined here, where CrLfLineReader is a complete type, as the unique_ptr needs to delete it.
KelvorSource::~KelvorSource() = default;

bool KelvorSource::open(const QString& path)
{
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    reader_ = std::make_unique<text::CrLfLineReader>(file_);
    // Each file starts afresh: every loft's clock number is back at "01" and a race already warned
    // about may be warned about again.
    lines_.startFile();
    if (run_)
        run_->state().AdvaretKFK = QStringLiteral(",");
    return true;
}

void KelvorSource::close()
{
    // The reader was built on file_, so it goes before the file is closed. Calling this twice does
    // no harm, and the run does so when an error follows the normal close.
    reader_.reset();
    if (file_.isOpen())
        file_.close();
}

ImportSource::Fetched KelvorSource::fetch(ImportRun& run)
{
    run_ = &run;
    if (options_.remoteStrike)
        return Fetched::Ready; // the files are opened one by one as they are read

    const QString folder = options_.programFolder;
    // An old result file is never read: the program's new one takes its place.
    for (const QString& old : files::findFiles(folder, kResultPattern))
        if (!QFile::remove(QDir(folder).filePath(old)))
            throw ImportError(QStringLiteral("Den gamle resultatfil %1 kunne ikke slettes.").arg(old));

    ResultWait wait;
    const QString digit = QString::number(options_.portDigit);
    if (options_.version >= 2) {
        wait.program = QStringLiteral("kelvorGetracedata");
        wait.arguments = {digit};
        wait.renamedIntoPlace = true; // the reader renames its finished file into place
        wait.exitMeaning = readerExitMeaning;
    } else {
        wait.program = settings::kelvorTransferProgram();
        wait.arguments = {options_.land == QLatin1String("SE") ? QStringLiteral("S") : QStringLiteral("DK"), digit};
    }
    wait.shownName = QFileInfo(wait.program).fileName();
    wait.workingFolder = folder;
    wait.folder = folder;
    wait.pattern = kResultPattern;
    wait.work = &run.work();
    run.work().setStatus(QStringLiteral("Afventer resultat fra Kelvor-program."));
    const ResultWaitEnd end = waitForResultFile(wait);
    if (end.outcome == ResultWaitEnd::Outcome::Cancelled)
        return Fetched::Cancelled;
    resultFile_ = end.fileName;
    if (!open(QDir(folder).filePath(resultFile_)))
        throw ImportError(QStringLiteral("Resultatfilen %1 kunne ikke åbnes.").arg(resultFile_));
    return Fetched::Ready;
}

// nextRace_ keeps the place between calls. With races 3 and 12 chosen in week 07, the calls look
// for "W*07.D03" and then "W*07.D12".
bool KelvorSource::openNextRemoteFile()
{
    for (; nextRace_ < 100; ++nextRace_) {
        if (!options_.races.test(static_cast<std::size_t>(nextRace_)))
            continue;
        const QString kk = twoDigits(nextRace_);
        const QStringList names =
            files::findFiles(options_.remoteFolder, QStringLiteral("W*") + run_->week() + QStringLiteral(".D") + kk);
        QString failure;
        // Of several matching files only the first is read.
        if (names.isEmpty())
            failure = QStringLiteral("Remote Strike-fil kunne ikke findes for kapflyvning ") + kk + QLatin1Char('.');
        else if (!open(QDir(options_.remoteFolder).filePath(names.first())))
            failure = QStringLiteral("Fejl ved læsning af Remote Strike-fil for kapflyvning ") + kk + QLatin1Char('.');
        if (failure.isEmpty()) {
            // Returning skips the loop's own increment; without this step the same race would be
            // opened again.
            ++nextRace_;
            return true;
        }
        // OK passes over this race and tries the next. Any other answer ends the reading as if the
        // data were finished, so lines already booked from earlier files are kept.
        if (msgBox(failure, Buttons::OkCancel, Icon::None, QStringLiteral("Fejl")) != Answer::Ok) {
            nextRace_ = 100;
            return false;
        }
    }
    return false;
}

bool KelvorSource::nextRecord(QByteArray* record)
{
    // Loops because a newly opened file may hold no lines; the search then continues with the next
    // race.
    for (;;) {
        if (reader_ && reader_->readLine(record))
            return true;
        // readLine also returns false on a read error, which must not pass for the end of the file
        // and commit half a result.
        if (reader_ && file_.error() != QFileDevice::NoError)
            throw ImportError(QStringLiteral("Fejl ved læsning af resultatfilen: ") + files::causeText(file_));
        close();
        if (!options_.remoteStrike || !openNextRemoteFile())
            return false;
    }
}

void KelvorSource::deleteTransferFiles()
{
    if (options_.remoteStrike || resultFile_.isEmpty())
        return;
    // The outcome isn't checked: a file left behind is removed by the next fetch, or stops it.
    QFile::remove(QDir(options_.programFolder).filePath(resultFile_));
}

std::unique_ptr<ImportSource> makeKelvorSource(const SourceRequest& request, ImportForm& form)
{
    KelvorSource::Options o;
    // Narrows the stored version to the two known ways: 0 becomes 1 and 3 becomes 2. Remote strike
    // is dropped for version 1, even when requested.
    o.version = request.kelvorVersion >= 2 ? 2 : 1;
    o.remoteStrike = o.version >= 2 && request.remoteStrike;
    o.portDigit = portDigitOf(request.port);
    o.programFolder = session().AppPath;
    o.land = session().Land;
    o.remoteFolder = form.RemoteStrikeFolder;
    o.races = form.RemoteStrikeRaces;
    return std::make_unique<KelvorSource>(o);
}

} // namespace pv::timing
