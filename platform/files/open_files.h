#pragma once

#include <QString>

namespace pv::files {

// True while some process of this machine that we may look at holds the file open (for reading
// or writing). Used to take a file from an outside writer only once it has closed it. Looks
// through /proc; where that is missing it answers false.
bool isOpenByAnyProcess(const QString& path);
// The same, leaving this process out.
bool isOpenByAnotherProcess(const QString& path);

} // namespace pv::files
