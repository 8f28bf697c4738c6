#include "tests/support/kelvor_simulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace pv::test {

KelvorSimulator::KelvorSimulator()
{
    char name[256] = {};
    termios raw{};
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

KelvorSimulator::~KelvorSimulator()
{
    stop();
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void KelvorSimulator::start()
{
    if (!ok() || thread_.joinable())
        return;
    stop_ = false;
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    thread_ = std::thread([this] { run(); });
}

void KelvorSimulator::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

QByteArray KelvorSimulator::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QByteArray KelvorSimulator::reply(const QByteArray& header, int count, const QByteArray& clock,
    const QByteArray& records)
{
    QByteArray out(1, '>');
    out += header.leftJustified(24, '\0', true);
    out += static_cast<char>((count >> 8) & 0xff);
    out += static_cast<char>(count & 0xff);
    out += clock.leftJustified(15, '\0', true);
    out += records;
    out += '>';
    return out;
}

bool KelvorSimulator::writeAll(const char* data, qsizetype size)
{
    while (size > 0 && !stop_) {
        const ssize_t n = ::write(master_, data, static_cast<size_t>(size));
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd out{master_, POLLOUT, 0};
        ::poll(&out, 1, 20);
    }
    return size == 0;
}

void KelvorSimulator::run()
{
    bool answered = false;
    while (!stop_) {
        pollfd in{master_, POLLIN, 0};
        if (::poll(&in, 1, 20) <= 0 || !(in.revents & POLLIN))
            continue;
        char buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        bool requested = false;
        {
            std::lock_guard lock(mutex_);
            received_.append(buffer, n);
            requested = received_.contains(">4");
        }
        if (requested && !answered) {
            answered = true;
            const qsizetype total = std::min(sendBytes_, reply_.size());
            const qsizetype step = pauseEvery_ > 0 ? pauseEvery_ : total;
            for (qsizetype at = 0; at < total && !stop_; at += step) {
                if (at > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
                if (!writeAll(reply_.constData() + at, std::min(step, total - at)))
                    break;
            }
        }
    }
}

} // namespace pv::test
