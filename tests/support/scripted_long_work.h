#pragma once

#include "platform/system/long_work.h"

#include <QStringList>

#include <functional>

namespace pv::test {

// The long-work host of logic tests: it records the status texts and counts the yields, and the
// test scripts when the user asks to stop (at a given yield) or what happens at each yield.
class ScriptedLongWork : public LongWork {
public:
    // The user asks to stop during yield number `n` (counted from 1).
    void cancelAtYield(int n) { cancelAt_ = n; }
    // Runs `step` at every yield, with the yield's number; it may call requestCancel().
    void onYield(std::function<void(int)> step) { onYield_ = std::move(step); }
    void requestCancel() { cancel_ = true; }

    const QStringList& statuses() const { return statuses_; }
    int yields() const { return yields_; }

    void setStatus(const QString& text) override { statuses_.append(text); }
    bool cancelRequested() const override { return cancel_; }
    void yield() override
    {
        ++yields_;
        if (onYield_)
            onYield_(yields_);
        if (yields_ == cancelAt_)
            cancel_ = true;
    }

private:
    QStringList statuses_;
    std::function<void(int)> onYield_;
    int yields_ = 0;
    int cancelAt_ = -1;
    bool cancel_ = false;
};

} // namespace pv::test
