/*
 * Ties the import dialog to the import sources through the shell registry. addSource and
 * findSource both take their key from systemText, so a changed text still lets them meet.
 */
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

int portDigitOf(const QString& port)
{
    // "COM3" gives 3; "COM9", "COM12", "COMX" and an empty text give 1.
    const int digit = port.size() == 4 && port.startsWith(QLatin1String("COM")) ? port.right(1).toInt() : 1;
    return digit >= 1 && digit <= 6 ? digit : 1;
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
