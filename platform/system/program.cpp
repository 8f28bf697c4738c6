/*
 * Keeps the program folder and the end handler in process-wide statics.
 */
#include "platform/system/program.h"

#include <QCoreApplication>
#include <QDir>


namespace pv {

namespace {
QString& appPathStore()
{
    static QString path;
    return path;
}

Program::EndHandler& endHandler()
{
    static Program::EndHandler handler;
    return handler;
}
} // namespace

QString Program::appPath()
{
    // The fallback is worked out at each call and not stored, so it can change once the
    // application object exists.
    if (appPathStore().isEmpty())
        return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return appPathStore();
}

void Program::setAppPath(const QString& path)
{
    appPathStore() = path;
}

void Program::end(int exitCode)
{
    // A handler normally throws past this point; if it returns, the throw below keeps the
    // [[noreturn]] promise.
    if (endHandler())
        endHandler()(exitCode);
    // Never std::exit: it would destroy process-wide windows after the application object.
    throw ProgramExit{exitCode};
}

void Program::setEndHandler(EndHandler handler)
{
    endHandler() = std::move(handler);
}

} // namespace pv
