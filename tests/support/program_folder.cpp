/*
 * Points the program's application path at a fresh temporary folder while the object lives, and
 * moves files in and out of that folder as raw bytes.
 */
#include "tests/support/program_folder.h"

#include "tests/support/memory_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pv::test {

ProgramFolder::ProgramFolder() : dir_(memoryFolderTemplate(QStringLiteral("pelvarik-program"))), saved_(Program::appPath())
{
    Program::setAppPath(dir_.path());
}

ProgramFolder::~ProgramFolder()
{
    // Runs before dir_ is destroyed, so the path is switched back before the folder goes.
    Program::setAppPath(saved_);
}

void ProgramFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << filePath(name).toStdString();
}

QByteArray ProgramFolder::read(const QString& name) const
{
    QFile f(filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace pv::test
