/*
 * Keeps installed things in one map keyed by type and name, and holds the pointer to the program's
 * current registry. Opening a record window, showing a list and running a command each look up a
 * std::function and call it, or raise NotInstalled when there is none.
 */
#include "platform/shell/registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace pv::shell {

NotInstalled::NotInstalled(const QString& what)
    : std::logic_error((QStringLiteral("Nothing is installed for ") + what).toStdString())
{
}

void Registry::insert(Key key, std::any value, const std::type_info& type)
{
    // Checked first because emplace leaves an existing entry in place without any error.
    if (entries_.contains(key))
        throw std::logic_error(
            QStringLiteral("%1 \"%2\" is installed twice").arg(typeName(type), key.second).toStdString());
    entries_.emplace(std::move(key), std::move(value));
}

QString Registry::typeName(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter; if demangling
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

RecordWindow* Registry::openRecordWindow(const RecordRequest& request) const
{
    const RecordOpener* open = find<RecordOpener>(request.kind);
    if (!open)
        throw NotInstalled(QStringLiteral("record window ") + request.kind);
    return (*open)(request);
}

ListWindow* Registry::showList(const QString& kind) const
{
    // An open window is found before any opener is looked up, so a kind has at most one list
    // opened from here.
    if (ListWindow* open = findListWindow(kind)) {
        open->bringToFront();
        return open;
    }
    const ListOpener* open = find<ListOpener>(kind);
    if (!open)
        throw NotInstalled(QStringLiteral("list window ") + kind);
    return (*open)();
}

void Registry::runCommand(const QString& name) const
{
    const Command* command = find<Command>(name);
    if (!command)
        throw NotInstalled(QStringLiteral("command ") + name);
    (*command)();
}

namespace {
// Returns a reference so setRegistry can assign through it; the registry is not owned and must
// outlive its time as the current one.
Registry*& current()
{
    static Registry* r = nullptr;
    return r;
}
} // namespace

Registry& registry()
{
    if (!current())
        throw NotInstalled(QStringLiteral("the program's registry (no registry is set)"));
    return *current();
}

Registry* setRegistry(Registry* r)
{
    Registry* previous = current();
    current() = r;
    return previous;
}

} // namespace pv::shell
