/*
 * Tracks the open windows in one list per contract. Listed's constructor adds a window, and
 * withdraw() or the destructor takes it out. The find functions walk the list in construction
 * order and return the first match.
 */
#include "platform/shell/windows.h"

#include <QList>

namespace pv::shell {

namespace {

// Listed in construction order; cast to the contract only once constructed, when looked up.
template <typename Contract>
QList<detail::Listed<Contract>*>& openWindows()
{
    static QList<detail::Listed<Contract>*> windows;
    return windows;
}

} // namespace

namespace detail {

template <typename Contract>
Listed<Contract>::Listed()
{
    openWindows<Contract>().append(this);
}

template <typename Contract>
Listed<Contract>::~Listed()
{
    withdraw();
}

template <typename Contract>
void Listed<Contract>::withdraw()
{
    // The flag makes the destructor's call do nothing after an early withdraw().
    if (listed_) {
        listed_ = false;
        openWindows<Contract>().removeAll(this);
    }
}

// The members are defined in this file, so other files link against these two instantiations.
template class Listed<RecordWindow>;
template class Listed<ListWindow>;

} // namespace detail

RecordWindow* findRecordWindow(const QString& kind, RecordKey key)
{
    for (auto* listed : openWindows<RecordWindow>()) {
        auto* w = static_cast<RecordWindow*>(listed);
        if (w->kind() == kind && w->key() == key)
            return w;
    }
    return nullptr;
}

QList<RecordWindow*> openRecordWindows()
{
    // A snapshot: windows opened or closed later do not change it.
    QList<RecordWindow*> out;
    for (auto* listed : openWindows<RecordWindow>())
        out << static_cast<RecordWindow*>(listed);
    return out;
}

ListWindow* findListWindow(const QString& kind)
{
    for (auto* listed : openWindows<ListWindow>()) {
        auto* w = static_cast<ListWindow*>(listed);
        if (w->kind() == kind)
            return w;
    }
    return nullptr;
}

} // namespace pv::shell
