/*
 * Runs an outside program until it ends, times out or is cancelled, and reports how that went
 * together with what it wrote to standard error. runProgram locates the program, prepares its
 * descriptors, folder and process group in a SpawnSetup, spawns it and then polls. A program given
 * up on is either ended with its group or put on the static leftRunning list, which is gone
 * through at the start of the next run. Failures before the spawn come back as a text in
 * result.error.
 */
#include "platform/files/run_program.h"

#include "platform/files/files.h"
#include "platform/system/long_work.h"
#include "platform/system/program.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pv::files {

namespace {

using Clock = std::chrono::steady_clock;

// The most standard error a result carries; what lies beyond it is dropped.
constexpr qsizetype kMaxStandardError = 1024 * 1024;
constexpr auto kPoll = std::chrono::milliseconds(10);
// How long an ended program gets to go by itself before it is killed.
constexpr auto kEndGrace = std::chrono::milliseconds(1000);

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Programs left running: reaped when they end, so none stays behind as a zombie.
std::vector<pid_t>& leftRunning()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapLeftRunning()
{
    auto& pids = leftRunning();
    // waitpid gives 0 while the program still runs, and only then is the pid kept. A reaped pid,
    // or one that is no longer a child, leaves the list.
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Waits for `pid` to end for at most `limit`; true with *status when it did.
bool waitFor(pid_t pid, int* status, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    for (;;) {
        const pid_t r = ::waitpid(pid, status, WNOHANG);
        // An error such as "no such child" also counts as ended, since more polling could not
        // change it; *status is then left as it was.
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// Ends the program and the processes it started (its process group): asked first, then killed.
void endProgram(pid_t pid, int* status)
{
    ::kill(-pid, SIGTERM);
    // The negative pid addresses the process group, whose id equals the pid because runProgram
    // spawns with group 0.
    if (waitFor(pid, status, kEndGrace))
        return;
    ::kill(-pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait has no limit. It also reaps the program,
    // which would otherwise stay a zombie.
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// The program writes through a duplicate of this descriptor, and duplicates share one offset. That
// offset stands after the last byte written, so reading has to start with a seek to the beginning.
QByteArray readAll(int fd)
{
    QByteArray bytes;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[8192];
    while (bytes.size() < kMaxStandardError) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    // After short reads the size can be just under the limit when the next 8192 bytes are added,
    // so the surplus is cut off here.
    return bytes.left(kMaxStandardError);
}

// Ties the init and destroy calls of the two spawn structures together, so that each return from
// runProgram releases them. Copying is barred because two owners would destroy the same
// structures.
class SpawnSetup {
public:
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

QString locateProgram(const QString& program, QString* error)
{
    QString path = program;
    // A relative name is looked for in the program folder only; PATH is not searched.
    if (QFileInfo(program).isRelative())
        path = resolve(Program::appPath(), program);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        if (error)
            *error = QStringLiteral("Programmet %1 blev ikke fundet.").arg(shown(path));
        return {};
    }
    // The path must be absolute, because the spawned program changes to its working folder before
    // the file is executed.
    return info.absoluteFilePath();
}

ProgramResult runProgram(const ProgramRun& run)
{
    reapLeftRunning();
    ProgramResult result;
    const QString path = locateProgram(run.program, &result.error);
    if (path.isEmpty())
        return result;
    const QString folder = run.workingFolder.isEmpty() ? Program::appPath() : run.workingFolder;
    if (!QFileInfo(folder).isDir()) {
        result.error = QStringLiteral("Mappen %1 findes ikke.").arg(shown(folder));
        return result;
    }

    // Standard error goes to a file in memory rather than a pipe: a program left running can go
    // on writing to it without anyone reading.
    const int errFd = ::memfd_create("stderr", MFD_CLOEXEC);
    if (errFd < 0) {
        result.error = QStringLiteral("Programmet %1 kunne ikke startes.").arg(shown(path));
        return result;
    }

    const QByteArray file = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(folder);
    std::vector<QByteArray> args{file};
    for (const QString& a : run.arguments)
        args.push_back(a.toLocal8Bit());
    // These pointers lead into the buffers of `args`, so `args` must not change or go away before
    // the spawn. The null after the last one marks the end of the list.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Standard input from a file in memory as well: the program reads it at its own pace, and
    // one that reads nothing cannot block the wait.
    int inFd = -1;
    if (!run.standardInput.isEmpty()) {
        inFd = ::memfd_create("stdin", MFD_CLOEXEC);
        // A short write counts as a failure. The seek back matters because the program inherits
        // the offset and would otherwise meet the end of its input at once.
        const bool written = inFd >= 0
                             && ::write(inFd, run.standardInput.constData(), size_t(run.standardInput.size()))
                                    == run.standardInput.size()
                             && ::lseek(inFd, 0, SEEK_SET) == 0;
        if (!written) {
            if (inFd >= 0)
                ::close(inFd);
            ::close(errFd);
            result.error = QStringLiteral("Programmet %1 kunne ikke startes.").arg(shown(path));
            return result;
        }
    }
    // Closes this process's copy of the input on each return from here on; errFd is closed by
    // hand.
    struct CloseInput {
        int fd;
        ~CloseInput()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closeInput{inFd};

    SpawnSetup setup;
    // Both memory files are close-on-exec, but the duplicates made as 0 and 2 are not, so the
    // program keeps just those. Without input, /dev/null gives an immediate end of file.
    if (inFd >= 0)
        ::posix_spawn_file_actions_adddup2(&setup.actions, inFd, 0);
    else
        ::posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, errFd, 2);
    ::posix_spawn_file_actions_addchdir_np(&setup.actions, dir.constData());
    // Its own process group, so that ending it ends what it started; signals as a fresh program.
    sigset_t none;
    sigset_t reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    // An ignored signal stays ignored across exec, so these are set back to their defaults, and
    // the empty mask leaves none blocked.
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&reset, sig);
    ::posix_spawnattr_setpgroup(&setup.attr, 0);
    ::posix_spawnattr_setsigmask(&setup.attr, &none);
    ::posix_spawnattr_setsigdefault(&setup.attr, &reset);
    ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, so anything but 0 is a
    // failure.
    if (::posix_spawn(&pid, file.constData(), &setup.actions, &setup.attr, argv.data(), environ) != 0) {
        ::close(errFd);
        result.error = QStringLiteral("Programmet %1 kunne ikke startes.").arg(shown(path));
        return result;
    }
    result.pid = pid;

    const auto started = Clock::now();
    int status = 0;
    bool ended = false;
    for (;;) {
        // The end is tested before cancelling and the time limit, so a program found ended in this
        // round is reported by its own outcome.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            break;
        }
        if (run.work) {
            run.work->yield();
            if (run.work->cancelRequested()) {
                result.outcome = ProgramResult::Outcome::Cancelled;
                break;
            }
        }
        // A negative timeout means no limit, while 0 gives up in the first round unless the
        // program has already ended.
        if (run.timeoutMs >= 0 && Clock::now() - started >= std::chrono::milliseconds(run.timeoutMs)) {
            result.outcome = ProgramResult::Outcome::TimedOut;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }

    if (!ended) {
        if (run.whenGivenUp == WhenGivenUp::End) {
            endProgram(pid, &status);
        } else {
            // Kept for a later reapLeftRunning, since this call will not wait for it any more.
            leftRunning().push_back(pid);
            result.stillRunning = true;
        }
        // Milliseconds are rounded up to whole seconds: 1500 gives (1500 + 999) / 1000 = 2, and
        // 200 gives 1 rather than 0.
        result.error = result.outcome == ProgramResult::Outcome::TimedOut
                           ? QStringLiteral("Programmet %1 blev ikke færdigt inden for %2 sekunder.")
                                 .arg(shown(path))
                                 .arg((run.timeoutMs + 999) / 1000)
                           : QStringLiteral("Programmet %1 blev afbrudt.").arg(shown(path));
    } else if (WIFEXITED(status)) {
        result.outcome = ProgramResult::Outcome::Exited;
        result.exitCode = WEXITSTATUS(status);
        if (result.exitCode != 0)
            result.error = QStringLiteral("Programmet %1 sluttede med fejlkode %2.").arg(shown(path)).arg(result.exitCode);
    } else {
        result.outcome = ProgramResult::Outcome::Crashed;
        // After a crash exitCode holds the signal number, for example 9 for SIGKILL, so it must be
        // read together with the outcome.
        result.exitCode = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
        result.error = QStringLiteral("Programmet %1 stoppede uventet.").arg(shown(path));
    }
    // Read for each outcome, so a program that was given up on still shows what it had written so
    // far.
    result.standardError = readAll(errFd);
    ::close(errFd);
    return result;
}

} // namespace pv::files
