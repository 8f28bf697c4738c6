#pragma once

#include <functional>

namespace pv::shell {

// The busy pointer, counted: it shows from the first entered section until the count is back at
// 0. Logic enters sections too; what shows them (the hourglass) is installed by the windows layer
// (forms::installBusyCursor), and without it the sections are only counted.
void setBusy(bool busy); // enter (true) or leave (false) a section; an unmatched leave is ignored
int busyCount();
// Called with true when the count leaves 0 and with false when it returns to 0; an indicator
// installed during a section is shown at once.
void setBusyIndicator(std::function<void(bool shown)> indicator);

// A busy section for its lifetime, or until release(): the one way to pair the busy pointer.
class BusySection {
public:
    BusySection() { setBusy(true); }
    ~BusySection() { release(); }
    BusySection(const BusySection&) = delete;
    BusySection& operator=(const BusySection&) = delete;

    // Leaves the section early (before a window opens); later calls do nothing.
    void release()
    {
        if (held_) {
            held_ = false;
            setBusy(false);
        }
    }

private:
    bool held_ = true;
};

} // namespace pv::shell
