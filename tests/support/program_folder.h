#pragma once

#include "platform/system/program.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace pv::test {

// A temporary program folder (AppPath) for the life of the object, in memory where the system
// offers it (the club database in it writes every change through); the previous one comes back
// afterwards.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Writes or reads a file of the folder as bytes (empty when it cannot be read).
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString saved_;
};

} // namespace pv::test
