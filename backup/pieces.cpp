/*
 * Cuts a byte array into numbered files on a medium and joins such files again, asking for a
 * change of diskette in between. Both directions reach the files through Medium, whose disk
 * version turns failed file calls into RuntimeError with a number that steers the writer. They
 * share the name BKUP<mmdd>.<nnn> and a marker file, put down before a piece is written and taken
 * away after the last one, so it still stands while more is to follow.
 */
#include "backup/pieces.h"

#include "backup/failure.h"
#include "core/diskette_question.h"
#include "core/settings.h"
#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"
#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/system/long_work.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace pv::backup {

namespace {

const QString kMarker = QStringLiteral("BKUP.CNT");
// The runtime's "path not found".
constexpr int kPathNotFound = 76;

// Blocks go to and come from the medium many at a time: the block is the unit of what a piece
// holds, not of each call.
constexpr qint64 kBytesPerCall = 256 * kBlockSize;

QString readErrorText(const QString& path, const QString& why)
{
    return QStringLiteral("Filen %1 kunne ikke læses: %2").arg(QDir::toNativeSeparators(path), why);
}

// A file that cannot be written says why in the system's words: a folder that is not there
// cannot be helped by another diskette.
RuntimeError writeError(const QString& path, const QString& why)
{
    // The folder is looked at after the failure: a missing one gives 76, another cause 75. Neither
    // is kMediumFull, so writePieces counts both as a failed piece and not as a full medium.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return RuntimeError(kPathNotFound, QStringLiteral("Mappen %1 findes ikke.").arg(QDir::toNativeSeparators(folder)));
    return RuntimeError(75, QStringLiteral("Filen %1 kunne ikke skrives: %2").arg(QDir::toNativeSeparators(path), why));
}

class DiskMedium : public Medium {
public:
    QStringList list(const QString& folder, const QString& pattern) override
    {
        // A missing folder throws here, so it cannot pass for an empty one, which writePieces
        // would take for an emptied diskette.
        if (!QFileInfo(folder).isDir())
            throw RuntimeError(71, QStringLiteral("Disken er ikke klar."));
        return files::findFiles(folder, pattern);
    }
    void remove(const QString& path) override
    {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw RuntimeError(75, QStringLiteral("Filen %1 kunne ikke slettes.").arg(path));
    }
    void create(const QString& path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw writeError(path, files::causeText(f));
    }
    void append(const QString& path, const QByteArray& bytes) override
    {
        QFile f(path);
        // Unbuffered, so a full disk shows in write itself and not later, when a buffer is flushed
        // on closing.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw writeError(path, files::causeText(f));
        // The length to go back to when the write falls short: writePieces does not advance its
        // position when append throws, so bytes left behind would stand twice in the piece.
        const qint64 before = f.size();
        // Cleared first, so an old ENOSPC cannot make another error look like a full medium.
        errno = 0;
        if (f.write(bytes) != bytes.size()) {
            const bool full = errno == ENOSPC || f.error() == QFileDevice::ResourceError;
            // Taken before the resize, which may change the error that f holds.
            const QString why = files::causeText(f);
            f.resize(before); // whole blocks only
            if (full)
                throw RuntimeError(kMediumFull, files::diskFullText(QDir::toNativeSeparators(path)));
            throw writeError(path, why);
        }
    }
    void sync(const QString& path) override
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        // Kept before close, which may overwrite errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!synced)
            throw writeError(path, files::causeText(error, path));
    }
    qint64 size(const QString& path) override
    {
        const QFileInfo info(path);
        if (!info.isFile())
            throw RuntimeError(53, QStringLiteral("Filen %1 findes ikke.").arg(path));
        return info.size();
    }
    QByteArray read(const QString& path, qint64 offset, qint64 length) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(offset))
            throw RuntimeError(53, readErrorText(path, files::causeText(f)));
        // At the end of the file read gives fewer bytes without an error, so the error state is
        // asked separately; writePieces sees a short result as bytes that differ.
        QByteArray bytes = f.read(length);
        if (f.error() != QFileDevice::NoError)
            throw RuntimeError(57, readErrorText(path, files::causeText(f)));
        return bytes;
    }
    QDateTime modified(const QString& path) override { return QFileInfo(path).lastModified(); }
};

bool ask(Interaction& ui, const QString& text, const QString& title, Buttons buttons, Icon icon, Answer yes, int defaultButton = 1)
{
    return ui.message(Message{text, title, buttons, icon, defaultButton}) == yes;
}

QString inFolder(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

void removeQuietly(Medium& medium, const QString& path)
{
    try {
        medium.remove(path);
    } catch (const RuntimeError&) {
        // A piece or marker that cannot be deleted is passed over: the run goes on without it.
    }
}

// Lets the windows paint between blocks; true once the user asked to stop.
bool stopAsked(LongWork& work)
{
    work.yield();
    return work.cancelRequested();
}

// A copy the user stopped says so once it has cleaned up: the dialog otherwise looks as before.
void sayStopped(Interaction& ui, LongWork& work, const QString& text)
{
    work.setStatus(QString());
    ui.message(Message{text, QStringLiteral("Info"), Buttons::OkOnly, Icon::None});
}

} // namespace

Medium::~Medium() = default;

void Medium::sync(const QString&)
{
}

Medium& diskMedium()
{
    static DiskMedium medium;
    return medium;
}

// Each turn of the outer loop tries one piece: write from `position`, read back, then decide by
// `failed`, `stopped` and how far `position` came. `start` is where the piece begins in `data`.
// With 10000 bytes and a medium that takes two blocks, piece 1 holds bytes 0 to 8191 and piece 2
// the last 1808.
PiecesOutcome writePieces(Interaction& ui, Medium& medium, LongWork& work, const QString& folderText,
                          const QString& folder, const QByteArray& data)
{
    const QString upper = folderText.toUpper();
    const bool diskette = upper == QLatin1String("A:\\") || upper == QLatin1String("B:\\");
    const QString drive = folderText.left(2);
    QString stem;
    const qint64 length = data.size();
    qint64 position = 0;
    int piece = 0;
    while (position < length) {
        if (work.cancelRequested()) {
            sayStopped(ui, work, kBackupStopped);
            return PiecesOutcome::Stopped;
        }
        const qint64 start = position;
        ++piece;
        if (diskette) {
            // Listed anew after a deletion or a change of diskette, so writing starts on a medium
            // that lists nothing; a new diskette with files on it brings the question again.
            for (QStringList names = medium.list(folder, QStringLiteral("*.*")); !names.isEmpty();) {
                if (const QString refusal = settings::diskEmptyingRefusal(folder); !refusal.isEmpty()) {
                    ui.message(Message{refusal, QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation});
                    return PiecesOutcome::Stopped;
                }
                const Answer a = ui.message(Message{
                    settings::diskEmptyingQuestion(
                        QString::fromUtf8("Drev %1 er ikke tomt. Ønskes alle filer på drev %1 slettet?").arg(drive), folder,
                        names.size()),
                    QStringLiteral("Advarsel"), Buttons::YesNoCancel, Icon::Question});
                if (a == Answer::Yes) {
                    for (const QString& name : names)
                        medium.remove(inFolder(folder, name));
                } else if (a != Answer::No
                           || !ask(ui, QStringLiteral("Indsæt ny diskette."), QStringLiteral("Diskette %1").arg(piece),
                                   Buttons::OkCancel, Icon::Exclamation, Answer::Ok)) {
                    return PiecesOutcome::Stopped;
                }
                names = medium.list(folder, QStringLiteral("*.*"));
            }
        }
        // Set once for the run, so pieces written after midnight keep the same date; 9 March gives
        // "BKUP0309.".
        if (stem.isEmpty())
            stem = QStringLiteral("BKUP") + Clock::today().toString(QStringLiteral("MMdd")) + QLatin1Char('.');
        const QString path = inFolder(folder, stem + QStringLiteral("%1").arg(piece, 3, 10, QLatin1Char('0')));
        const QString marker = inFolder(folder, kMarker);
        bool failed = false;
        bool stopped = false;
        QString reason; // why the piece failed or holds nothing, for the question
        const QString shownPiece = QFileInfo(path).fileName();
        work.setStatus(QStringLiteral("Skriver %1 ...").arg(shownPiece));
        try {
            // The marker goes first, as the blocks may leave no room for it afterwards.
            medium.create(marker);
            medium.create(path);
            while (position < length && !stopped) {
                const qint64 n = std::min(kBytesPerCall, length - position);
                try {
                    medium.append(path, data.mid(position, n));
                    position += n;
                    stopped = stopAsked(work);
                } catch (const RuntimeError& e) {
                    // With one block or less to write, splitting gains nothing and the error goes
                    // to the outer catch. Otherwise the same bytes are tried again block by block,
                    // as the failed append left none of them.
                    if (e.number() != kMediumFull || n <= kBlockSize)
                        throw;
                    // The medium is nearly full: as many of these blocks as fit still go in.
                    for (; position < length && !stopped; stopped = stopAsked(work)) {
                        const QByteArray block = data.mid(position, kBlockSize);
                        // When this throws, the outer catch takes over with `position` just after
                        // the last block that fitted.
                        medium.append(path, block);
                        position += block.size();
                    }
                }
            }
        } catch (const RuntimeError& e) {
            // A full medium is the normal end of a piece that is not the last, so it is no
            // failure. Its reason is kept for the case where not one block fitted.
            failed = e.number() != kMediumFull;
            reason = failed ? e.text() : files::diskFullText(QDir::toNativeSeparators(path));
        }
        // The piece, on the medium itself, read back must be the bytes written.
        try {
            if (!failed && !stopped && position > start) {
                work.setStatus(QStringLiteral("Kontrollerer %1 ...").arg(shownPiece));
                medium.sync(path);
            }
            for (qint64 at = start; at < position && !failed && !stopped; at += kBytesPerCall) {
                const qint64 n = std::min(kBytesPerCall, position - at);
                // `at` counts in `data` while the file begins at `start`: with start 8192, the
                // byte at 8192 is read from offset 0. A read that is too short compares unequal as
                // well.
                failed = medium.read(path, at - start, n) != QByteArrayView(data).sliced(at, n);
                if (failed)
                    reason = QStringLiteral("Filen %1 kunne ikke læses tilbage, som den blev skrevet.").arg(QDir::toNativeSeparators(path));
                stopped = stopAsked(work);
            }
        } catch (const RuntimeError& e) {
            // A piece that cannot be read back failed: the user is asked whether to try again.
            failed = true;
            reason = e.text();
        }
        // Tested before `failed`, so a stop ends the run without the question whether to try
        // again.
        if (stopped) {
            // Only whole pieces stay: the earlier ones keep their markers, so the restore asks
            // for a piece that never comes rather than taking a part for the whole.
            removeQuietly(medium, path);
            if (piece == 1)
                removeQuietly(medium, marker);
            sayStopped(ui, work, kBackupStopped);
            return PiecesOutcome::Stopped;
        }
        // position == start means that the medium was full before the first block; without this
        // case the loop would go on to the next piece number with nothing written.
        if (failed || position == start) {
            // The reason tells whether another diskette can help (a full one) or not (a missing folder).
            if (!ask(ui, failureText(QStringLiteral("Fejl ved kopiering til backup. Vil du prøve igen eventuelt med en ny diskette."), reason),
                     QStringLiteral("Fejl"), Buttons::YesNo, Icon::Question, Answer::Yes))
                return PiecesOutcome::Stopped;
            removeQuietly(medium, path);
            // Both counters go back, so the retry writes the same bytes under the same number. On
            // a diskette that was not changed, the marker is still there and brings the emptying
            // question first.
            position = start;
            --piece;
            continue;
        }
        if (position < length) {
            if (!ask(ui, QStringLiteral("Indsæt ny diskette."), QStringLiteral("Diskette %1").arg(piece + 1), Buttons::OkCancel,
                     Icon::Exclamation, Answer::Ok)) {
                removeQuietly(medium, path);
                return PiecesOutcome::Stopped;
            }
            continue;
        }
        // Reached once the last byte is written and compared; with the marker gone, assemblePieces
        // ends with this piece.
        medium.remove(marker);
    }
    work.setStatus(QString());
    ui.message(Message{QStringLiteral("Backup-kopiering færdig."), QStringLiteral("Info"), Buttons::OkOnly, Icon::None});
    return PiecesOutcome::Done;
}

// Each round looks for one piece, reads it and follows the marker. `stem` stays empty until a
// first piece is found and is fixed from then on, so later diskettes must carry the same date.
// `diskette` is the number looked for and is taken back when nothing was found.
std::optional<QByteArray> assemblePieces(Interaction& ui, Medium& medium, LongWork& work, const QString& folder,
                                         QStringList* pieces)
{
    QByteArray assembled;
    QString stem;
    int diskette = 0;
    bool first = true;
    for (;;) {
        if (stem.isEmpty()) {
            QStringList names;
            try {
                names = medium.list(folder, QStringLiteral("BKUP????.001"));
            } catch (const RuntimeError&) {
                // In later rounds, after the user was asked for another diskette, a failed listing
                // leaves `names` empty and the question comes again.
                if (first)
                    throw;
            }
            QString newest;
            QDateTime newestTime;
            for (const QString& name : names) {
                const QDateTime time = medium.modified(inFolder(folder, name));
                // The file time decides, not the date in the name, which has no year: a newer
                // BKUP0102.001 wins over BKUP1230.001. On equal times the name listed first stays.
                if (newest.isEmpty() || time > newestTime) {
                    newest = name;
                    newestTime = time;
                }
            }
            // Nine characters keep the dot: "BKUP0309.001" gives "BKUP0309.". With no name found
            // the stem stays empty.
            stem = newest.left(9);
        }
        first = false;
        ++diskette;
        const QString path = inFolder(folder, stem + QStringLiteral("%1").arg(diskette, 3, 10, QLatin1Char('0')));
        std::optional<qint64> size;
        if (!stem.isEmpty()) {
            try {
                if (!medium.list(folder, QFileInfo(path).fileName()).isEmpty())
                    size = medium.size(path);
            } catch (const RuntimeError&) {
                // A listing that fails counts as no piece found: the user is asked for another diskette.
            }
        }
        if (!size) {
            if (!ask(ui, QStringLiteral("Ingen backupfil fundet på diskette %1. Vil du prøve med en anden diskette.").arg(diskette),
                     QStringLiteral("Fejl"), Buttons::YesNo, Icon::Question, Answer::Yes))
                return std::nullopt;
            --diskette;
            continue;
        }
        // Looked up while this diskette is still in the drive; after the question below another
        // one may lie there.
        const bool more = !medium.list(folder, kMarker).isEmpty();
        work.setStatus(QStringLiteral("Læser %1 ...").arg(QFileInfo(path).fileName()));
        for (qint64 at = 0; at < *size; at += kBlockSize) {
            // The last block is cut to the file's size: 10000 bytes are read as 4096, 4096 and
            // 1808.
            assembled += medium.read(path, at, std::min<qint64>(kBlockSize, *size - at));
            if (stopAsked(work)) {
                sayStopped(ui, work, kRestoreStopped);
                return std::nullopt;
            }
        }
        work.setStatus(QString());
        if (pieces)
            pieces->append(path);
        if (!more)
            return assembled;
        if (!ask(ui, QStringLiteral("Indsæt backup-diskette %1.").arg(diskette + 1), QStringLiteral("Ny diskette"), Buttons::OkCancel,
                 Icon::Exclamation, Answer::Ok))
            return std::nullopt;
    }
}

} // namespace pv::backup
