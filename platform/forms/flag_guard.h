#pragma once

#include <QObject>
#include <QPointer>

namespace pv::forms {

// Sets a flag for the lifetime of a handler, its re-entry guard, and clears it on every way out.
// A handler that lets events run may see them close and delete the flag's window: the flag is
// cleared only while `owner` (the object holding the flag, or a widget of its window) still exists.
class FlagGuard {
public:
    FlagGuard(bool& flag, const QObject* owner) : flag_(flag), owner_(owner) { flag_ = true; }
    ~FlagGuard()
    {
        if (owner_)
            flag_ = false;
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
    QPointer<const QObject> owner_;
};

} // namespace pv::forms
