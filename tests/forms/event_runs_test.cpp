#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace pv::forms {
namespace {

// Lines of the program's code (not its tests or benchmarks) that let events run by calling Qt
// directly, as "file:line".
QStringList directEventRuns()
{
    const QDir root(QStringLiteral(PEL_SOURCE_DIR));
    // The one helper handlers use, the long work's own yield (the person's Cancel must get
    // through), and the splash at start-up, before any handler runs.
    static const QStringList allowed = {
        QStringLiteral("platform/forms/window_helpers.cpp"),
        QStringLiteral("platform/forms/long_work_host.cpp"),
        QStringLiteral("core/startup.cpp"),
    };
    static const QStringList skipped = {QStringLiteral("tests/"), QStringLiteral("bench/"), QStringLiteral("build")};
    static const QRegularExpression call(QStringLiteral("\\bprocessEvents\\s*\\("));
    QStringList found;
    QDirIterator files(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = root.relativeFilePath(files.next());
        if (allowed.contains(path) || path.startsWith(QLatin1Char('.'))
            || std::any_of(skipped.begin(), skipped.end(), [&](const QString& s) { return path.startsWith(s); }))
            continue;
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            if (call.match(QString::fromUtf8(file.readLine())).hasMatch())
                found.append(path + QLatin1Char(':') + QString::number(line));
        }
    }
    return found;
}

// A handler that lets events run goes through forms::letPendingEventsRun, which holds back the
// person's keys and clicks until it has ended; a direct call lets them into the handler again.
TEST(EventRuns, NoHandlerLetsEventsRunPastTheProgramsHelper)
{
    EXPECT_EQ(directEventRuns(), QStringList());
}

} // namespace
} // namespace pv::forms
