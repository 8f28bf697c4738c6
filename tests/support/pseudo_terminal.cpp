/*
 * Opens a connected pair of terminal ends and moves bytes through the master one. Both read and
 * writeAll wait with poll, because the master does not block.
 */
#include "tests/support/pseudo_terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace pv::test {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    termios raw{};
    // Raw mode stops the terminal from echoing or translating bytes, so binary data passes
    // unchanged.
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        master_ = slave_ = -1;
        return;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    devicePath_ = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

QByteArray PseudoTerminal::read(int ms)
{
    pollfd in{master_, POLLIN, 0};
    // A timeout, a poll error and a hang-up without data all give an empty result.
    if (::poll(&in, 1, ms) <= 0 || !(in.revents & POLLIN))
        return {};
    char buffer[512];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

bool PseudoTerminal::writeAll(const char* data, qsizetype size, const std::atomic<bool>& stop)
{
    while (size > 0 && !stop) {
        const ssize_t n = ::write(master_, data, static_cast<size_t>(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The full buffer is waited on for 20 ms at a time, so a stop is noticed soon.
        pollfd out{master_, POLLOUT, 0};
        ::poll(&out, 1, 20);
    }
    // Also false when stop ended the loop with bytes left.
    return size == 0;
}

} // namespace pv::test
