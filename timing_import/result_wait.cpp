#include "timing_import/result_wait.h"

#include "platform/files/open_files.h"
#include "platform/files/run_program.h"
#include "platform/files/wildcard.h"
#include "platform/system/long_work.h"
#include "timing_import/import_run.h"

#include <QDir>

#include <chrono>
#include <stdexcept>

namespace pv::timing {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kCycle = std::chrono::milliseconds(50);

// The long work the program run sees: it passes on the user's yield and cancel, and looks for
// the file once a cycle; a file that is there and done ends the wait as a "cancel" of its own.
class Watch : public LongWork {
public:
    Watch(const ResultWait& wait, LongWork& outer) : wait_(wait), outer_(outer) {}

    void setStatus(const QString& text) override { outer_.setStatus(text); }
    bool cancelRequested() const override { return outer_.cancelRequested() || !found_.isEmpty(); }
    void yield() override
    {
        QString seen;
        const auto now = SteadyClock::now();
        if (now - last_ >= kCycle) {
            last_ = now;
            const QString name = firstFile();
            if (!name.isEmpty() && (wait_.renamedIntoPlace
                                    || !files::isOpenByAnyProcess(QDir(wait_.folder).filePath(name))))
                seen = name;
        }
        // The user's turn comes after the look, so a cancel given as the file appears still counts.
        outer_.yield();
        if (!seen.isEmpty() && !outer_.cancelRequested())
            found_ = seen;
    }

    QString firstFile() const
    {
        const QStringList names = files::findFiles(wait_.folder, wait_.pattern);
        return names.isEmpty() ? QString() : names.first();
    }
    const QString& found() const { return found_; }

private:
    const ResultWait& wait_;
    LongWork& outer_;
    SteadyClock::time_point last_ = SteadyClock::now();
    QString found_;
};

// The first line the program wrote on standard error, after a line break; empty when none.
QString errorLine(const QByteArray& standardError)
{
    for (const QByteArray& line : standardError.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return QStringLiteral("\r\n") + text;
    }
    return QString();
}

} // namespace

ResultWaitEnd waitForResultFile(const ResultWait& wait)
{
    if (!wait.work)
        throw std::logic_error("Waiting for a result file needs the long work that can cancel it");
    LongWork& outer = *wait.work;
    const QString name = wait.shownName.isEmpty() ? wait.program : wait.shownName;
    if (files::locateProgram(wait.program).isEmpty())
        throw ImportError(QStringLiteral("Programmet %1 blev ikke fundet.").arg(name));

    Watch watch(wait, outer);
    files::ProgramRun run;
    run.program = wait.program;
    run.arguments = wait.arguments;
    run.workingFolder = wait.workingFolder;
    run.work = &watch;
    run.whenGivenUp = files::WhenGivenUp::LeaveRunning;
    const files::ProgramResult result = files::runProgram(run);

    ResultWaitEnd end;
    if (outer.cancelRequested())
        return end;
    if (!watch.found().isEmpty()) {
        end.outcome = ResultWaitEnd::Outcome::Found;
        end.fileName = watch.found();
        return end;
    }
    if (result.outcome == files::ProgramResult::Outcome::NotStarted)
        throw ImportError(QStringLiteral("Programmet %1 kunne ikke startes.").arg(name) + errorLine(result.standardError));
    // The program has ended: what it left is done.
    end.fileName = watch.firstFile();
    if (end.fileName.isEmpty()) {
        QString text = QStringLiteral("Programmet %1 sluttede uden at give en resultatfil.").arg(name);
        if (wait.exitMeaning && result.outcome == files::ProgramResult::Outcome::Exited && result.exitCode != 0) {
            const QString meaning = wait.exitMeaning(result.exitCode);
            if (!meaning.isEmpty())
                text += QStringLiteral("\r\n") + meaning;
        }
        throw ImportError(text + errorLine(result.standardError));
    }
    end.outcome = ResultWaitEnd::Outcome::Found;
    return end;
}

} // namespace pv::timing
