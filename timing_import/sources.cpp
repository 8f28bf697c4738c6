#include "timing_import/sources.h"

#include "platform/shell/registry.h"

namespace pv::timing {

QString systemText(TimingSystem system)
{
    switch (system) {
    case TimingSystem::Unikon:
        return QStringLiteral("Unikon");
    case TimingSystem::Tipes:
        return QStringLiteral("Tipes");
    case TimingSystem::Kelvor:
        return QStringLiteral("Kelvor");
    }
    return QString();
}

void addSource(shell::Registry& r, TimingSystem system, SourceFactory factory)
{
    r.add<SourceFactory>(systemText(system), std::move(factory));
}

const SourceFactory* findSource(TimingSystem system)
{
    return shell::registry().find<SourceFactory>(systemText(system));
}

} // namespace pv::timing
