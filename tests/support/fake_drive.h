#pragma once

#include "backup/pieces.h"
#include "platform/value/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QRegularExpression>

namespace pv::test {

// A drive of diskettes with a capacity each, for the total backup and restore: one diskette is in
// the drive at a time (`insert`), a write past its capacity fails as a full medium, and the files
// of every diskette stay for the test to look at. Each diskette is one folder: the drive answers
// for any folder, or, once `mountedAt` is set, for that folder only (any other is not ready).
class FakeDrive : public backup::Medium {
public:
    struct File {
        QByteArray bytes;
        QDateTime modified;
    };
    using Diskette = QMap<QString, File>;

    explicit FakeDrive(qint64 capacity, int diskettes = 1) : capacity_(capacity), disks_(diskettes) {}

    void insert(int index) { current_ = index; }
    int current() const { return current_; }
    Diskette& diskette(int index) { return disks_[index]; }
    bool notReady = false;          // listing fails, as a drive without a diskette
    bool corruptReadBack = false;   // the next read gives other bytes than were written
    bool failReads = false;         // every read fails, as a damaged diskette
    QString mountedAt;
    QStringList synced;             // the files synced, in turn
    int appends = 0;                // the calls that appended

    QStringList list(const QString& folder, const QString& pattern) override
    {
        ready(folder);
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        QStringList names;
        for (auto it = disk().cbegin(); it != disk().cend(); ++it)
            if (re.match(it.key()).hasMatch())
                names << it.key();
        return names;
    }
    void remove(const QString& path) override { disk().remove(name(path)); }
    void create(const QString& path) override { disk()[name(path)] = File{{}, tick()}; }
    void append(const QString& path, const QByteArray& block) override
    {
        qint64 used = 0;
        for (const File& f : disk())
            used += f.bytes.size();
        if (used + block.size() > capacity_)
            throw RuntimeError(backup::kMediumFull, QStringLiteral("Disken er fuld."));
        File& f = disk()[name(path)];
        f.bytes += block;
        f.modified = tick();
        ++appends;
    }
    void sync(const QString& path) override { synced << name(path); }
    qint64 size(const QString& path) override { return file(path).bytes.size(); }
    QByteArray read(const QString& path, qint64 offset, qint64 length) override
    {
        if (failReads)
            throw RuntimeError(57, QStringLiteral("Diskettefejl."));
        QByteArray bytes = file(path).bytes.mid(offset, length);
        if (corruptReadBack && !bytes.isEmpty()) {
            corruptReadBack = false;
            bytes[0] = char(bytes[0] ^ 0x55);
        }
        return bytes;
    }
    QDateTime modified(const QString& path) override { return disk().value(name(path)).modified; }

private:
    void ready(const QString& folder) const
    {
        if (notReady || (!mountedAt.isEmpty() && QDir::cleanPath(folder) != QDir::cleanPath(mountedAt)))
            throw RuntimeError(71, QStringLiteral("Disken er ikke klar."));
    }
    QString name(const QString& path)
    {
        ready(QFileInfo(path).path());
        return QFileInfo(path).fileName();
    }
    const File& file(const QString& path)
    {
        const auto it = disk().constFind(name(path));
        if (it == disk().cend())
            throw RuntimeError(53, QStringLiteral("Filen findes ikke."));
        return *it;
    }
    Diskette& disk() { return disks_[current_]; }
    QDateTime tick() { return QDateTime(QDate(2026, 3, 7), QTime(12, 0)).addSecs(++clock_); }

    qint64 capacity_;
    QList<Diskette> disks_;
    int current_ = 0;
    qint64 clock_ = 0;
};

} // namespace pv::test
