/*
 * Plays the unit's end of the terminal: a loop reads what arrives until stopped, and the first
 * request seen is answered with the prepared bytes, while later ones go unanswered.
 */
#include "tests/support/kelvor_simulator.h"

#include <chrono>

namespace pv::test {

KelvorSimulator::KelvorSimulator() = default;

// Stops here because run() uses this class's members, which are gone once the base destructor
// runs.
KelvorSimulator::~KelvorSimulator() { stop(); }

QByteArray KelvorSimulator::reply(const QByteArray& header, int count, const QByteArray& clock,
    const QByteArray& records)
{
    QByteArray out(1, '>');
    // Padded with zero bytes or cut, so the fields after it keep their offsets.
    out += header.leftJustified(24, '\0', true);
    out += static_cast<char>((count >> 8) & 0xff);
    out += static_cast<char>(count & 0xff);
    out += clock.leftJustified(15, '\0', true);
    out += records;
    out += '>';
    return out;
}

void KelvorSimulator::run()
{
    bool answered = false;
    while (!stop_) {
        const QByteArray bytes = terminal_.read(20);
        if (bytes.isEmpty())
            continue;
        const bool requested = receive(bytes).contains(">4");
        if (requested && !answered) {
            answered = true;
            const qsizetype total = std::min(sendBytes_, reply_.size());
            // Without pauses one step covers the whole answer; a total of 0 never enters the loop.
            const qsizetype step = pauseEvery_ > 0 ? pauseEvery_ : total;
            for (qsizetype at = 0; at < total && !stop_; at += step) {
                if (at > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
                if (!terminal_.writeAll(reply_.constData() + at, std::min(step, total - at), stop_))
                    break;
            }
        }
    }
}

} // namespace pv::test
