#pragma once

#include "platform/shell/windows.h"

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <typeindex>
#include <utility>

namespace pv::shell {

// Asking for a window, command or host that no install function registered: a fault of the
// program's make-up, raised at the call (never a silent default).
class NotInstalled : public std::logic_error {
public:
    explicit NotInstalled(const QString& what);
};

// Opens a record window for the request and shows it; returns it, or nullptr when the window
// was modal and is already gone.
using RecordOpener = std::function<RecordWindow*(const RecordRequest&)>;
// Opens and shows a list window.
using ListOpener = std::function<ListWindow*()>;
// A menu command or a command another subsystem runs by name.
using Command = std::function<void()>;

// What every subsystem's install function fills: its windows, menu commands, print kinds and
// hosts. app/main.cpp makes one and hands it to each install in turn; everything is reached
// through registry() afterwards. Installing a name twice is a fault (NotInstalled's sibling,
// std::logic_error): a subsystem's real windows replace its stand-ins, they are not stacked.
class Registry {
public:
    void addRecordWindow(const QString& kind, RecordOpener open) { add<RecordOpener>(kind, std::move(open)); }
    void addListWindow(const QString& kind, ListOpener open) { add<ListOpener>(kind, std::move(open)); }
    void addCommand(const QString& name, Command command) { add<Command>(name, std::move(command)); }
    // A host: an object of a type a lower library defines and a higher one provides (the entry
    // calculation the upgrade needs, ...). One per type.
    template <typename Host>
    void addHost(Host host) { add<Host>(QString(), std::move(host)); }

    bool hasRecordWindow(const QString& kind) const { return find<RecordOpener>(kind) != nullptr; }
    bool hasListWindow(const QString& kind) const { return find<ListOpener>(kind) != nullptr; }
    bool hasCommand(const QString& name) const { return find<Command>(name) != nullptr; }
    template <typename Host>
    bool hasHost() const { return find<Host>(QString()) != nullptr; }

    // Opens a record window of the request's kind.
    RecordWindow* openRecordWindow(const RecordRequest& request) const;
    // Brings the open list of that kind to the front, else opens one.
    ListWindow* showList(const QString& kind) const;
    void runCommand(const QString& name) const;
    template <typename Host>
    const Host& host() const
    {
        if (const Host* h = find<Host>(QString()))
            return *h;
        throw NotInstalled(QStringLiteral("host ") + typeName(typeid(Host)));
    }

    // Named entries of a type of the caller's own (printing's print kinds): add raises on a
    // second entry of the name, find gives nullptr for none.
    template <typename T>
    void add(const QString& name, T value)
    {
        insert(Key{std::type_index(typeid(T)), name}, std::any(std::move(value)), typeid(T));
    }
    template <typename T>
    const T* find(const QString& name) const
    {
        const auto it = entries_.find(Key{std::type_index(typeid(T)), name});
        return it == entries_.end() ? nullptr : std::any_cast<T>(&it->second);
    }

private:
    using Key = std::pair<std::type_index, QString>;
    void insert(Key key, std::any value, const std::type_info& type);
    static QString typeName(const std::type_info& type);

    std::map<Key, std::any> entries_;
};

// The program's registry: the one set last (setRegistry, ScopedRegistry); raises NotInstalled
// when none is set.
Registry& registry();
// Makes `r` the program's registry (nullptr: none) and returns the one it replaces. main() and
// tests install into a registry of their own.
Registry* setRegistry(Registry* r);

// A registry of its own for one scope (a test), the previous one restored after it.
class ScopedRegistry : public Registry {
public:
    ScopedRegistry() : previous_(setRegistry(this)) {}
    ~ScopedRegistry() { setRegistry(previous_); }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

private:
    Registry* previous_;
};

} // namespace pv::shell
