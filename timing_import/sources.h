#pragma once

#include "platform/shell/fwd.h"
#include "timing_import/import_run.h"

#include <QString>

#include <functional>
#include <memory>

namespace pv::timing {

// The timing systems of the import dialog.
enum class TimingSystem { Unikon, Tipes, Kelvor };

// The settings text of a system ("Unikon", "Tipes", "Kelvor").
QString systemText(TimingSystem system);

// What the dialog tells a source when it makes one for a run.
struct SourceRequest {
    TimingSystem system = TimingSystem::Unikon;
    QString port;        // "COM1" to "COM6"
    int kelvorVersion = 0;
    bool remoteStrike = false; // Kelvor version 2 or more with remote strike on
};

// The digit of the chosen port "COM1" to "COM6"; 1 when none is chosen.
int portDigitOf(const QString& port);

using SourceFactory = std::function<std::unique_ptr<ImportSource>(const SourceRequest&, ImportForm&)>;

// Registers the source of a system (each system's import installs its own).
void addSource(shell::Registry& r, TimingSystem system, SourceFactory factory);
// The source of a system, or nullptr when its import is not installed.
const SourceFactory* findSource(TimingSystem system);

} // namespace pv::timing
