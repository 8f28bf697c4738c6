#include "backup/pieces.h"

#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace pv::backup {

namespace {

const QString kMarker = QStringLiteral("BKUP.CNT");

class DiskMedium : public Medium {
public:
    QStringList list(const QString& folder, const QString& pattern) override
    {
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
            throw RuntimeError(75, f.errorString());
    }
    void append(const QString& path, const QByteArray& block) override
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            throw RuntimeError(75, f.errorString());
        const qint64 before = f.size();
        errno = 0;
        if (f.write(block) != block.size() || !f.flush()) {
            const bool full = errno == ENOSPC || f.error() == QFileDevice::ResourceError;
            f.resize(before); // whole blocks only
            throw RuntimeError(full ? kMediumFull : 75, f.errorString());
        }
    }
    QByteArray read(const QString& path) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw RuntimeError(53, f.errorString());
        return f.readAll();
    }
    QDateTime modified(const QString& path) override { return QFileInfo(path).lastModified(); }
};

bool ask(Interaction& ui, const QString& text, const QString& title, Buttons buttons, Icon icon, Answer yes, int defaultButton = 1)
{
    return ui.message(Message{text, title, buttons, icon, defaultButton}) == yes;
}

QString inFolder(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

} // namespace

Medium::~Medium() = default;

Medium& diskMedium()
{
    static DiskMedium medium;
    return medium;
}

PiecesOutcome writePieces(Interaction& ui, Medium& medium, const QString& folderText, const QString& folder,
                          const QByteArray& data, const QDate& today)
{
    const QString upper = folderText.toUpper();
    const bool diskette = upper == QLatin1String("A:\\") || upper == QLatin1String("B:\\");
    const QString drive = folderText.left(2);
    const QString stem = QStringLiteral("BKUP") + today.toString(QStringLiteral("MMdd")) + QLatin1Char('.');
    const qint64 length = data.size();
    qint64 position = 0;
    int piece = 0;
    while (position < length) {
        const qint64 start = position;
        ++piece;
        if (diskette) {
            for (QStringList names = medium.list(folder, QStringLiteral("*.*")); !names.isEmpty();) {
                const Answer a = ui.message(Message{QStringLiteral("Drev %1 er ikke tomt. Ønskes alle filer på drev %1 slettet?").arg(drive),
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
        const QString path = inFolder(folder, stem + QStringLiteral("%1").arg(piece, 3, 10, QLatin1Char('0')));
        bool failed = false;
        try {
            medium.create(inFolder(folder, kMarker));
            medium.create(path);
            while (position < length) {
                const QByteArray block = data.mid(position, kBlockSize);
                medium.append(path, block);
                position += block.size();
            }
        } catch (const RuntimeError& e) {
            failed = e.number() != kMediumFull;
        }
        // The piece read back must be the bytes written.
        if (!failed && position > start) {
            try {
                failed = medium.read(path) != data.mid(start, position - start);
            } catch (const RuntimeError&) {
                failed = true;
            }
        }
        if (failed || position == start) {
            if (!ask(ui, QStringLiteral("Fejl ved kopiering til backup. Vil du prøve igen eventuelt med en ny diskette."),
                     QStringLiteral("Fejl"), Buttons::YesNo, Icon::Question, Answer::Yes))
                return PiecesOutcome::Stopped;
            try {
                medium.remove(path);
            } catch (const RuntimeError&) {
            }
            position = start;
            --piece;
            continue;
        }
        if (position < length) {
            if (!ask(ui, QStringLiteral("Indsæt ny diskette."), QStringLiteral("Diskette %1").arg(piece + 1), Buttons::OkCancel,
                     Icon::Exclamation, Answer::Ok)) {
                try {
                    medium.remove(path);
                } catch (const RuntimeError&) {
                }
                return PiecesOutcome::Stopped;
            }
            continue;
        }
        medium.remove(inFolder(folder, kMarker));
    }
    ui.message(Message{QStringLiteral("Backup-kopiering færdig."), QStringLiteral("Info"), Buttons::OkOnly, Icon::None});
    return PiecesOutcome::Done;
}

std::optional<QByteArray> assemblePieces(Interaction& ui, Medium& medium, const QString& folder)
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
                if (first)
                    throw;
            }
            QString newest;
            QDateTime newestTime;
            for (const QString& name : names) {
                const QDateTime time = medium.modified(inFolder(folder, name));
                if (newest.isEmpty() || time > newestTime) {
                    newest = name;
                    newestTime = time;
                }
            }
            stem = newest.left(9);
        }
        first = false;
        ++diskette;
        std::optional<QByteArray> piece;
        if (!stem.isEmpty()) {
            const QString name = stem + QStringLiteral("%1").arg(diskette, 3, 10, QLatin1Char('0'));
            try {
                if (!medium.list(folder, name).isEmpty())
                    piece = medium.read(inFolder(folder, name));
            } catch (const RuntimeError&) {
            }
        }
        if (!piece) {
            if (!ask(ui, QStringLiteral("Ingen backupfil fundet på diskette %1. Vil du prøve med en anden diskette.").arg(diskette),
                     QStringLiteral("Fejl"), Buttons::YesNo, Icon::Question, Answer::Yes))
                return std::nullopt;
            --diskette;
            continue;
        }
        const bool more = !medium.list(folder, kMarker).isEmpty();
        assembled += *piece;
        if (!more)
            return assembled;
        if (!ask(ui, QStringLiteral("Indsæt backup-diskette %1.").arg(diskette + 1), QStringLiteral("Ny diskette"), Buttons::OkCancel,
                 Icon::Exclamation, Answer::Ok))
            return std::nullopt;
    }
}

} // namespace pv::backup
