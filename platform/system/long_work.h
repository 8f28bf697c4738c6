#pragma once

#include <QString>

namespace pv {

// What long work (an import, a download, a backup, a print-out that shows its progress) sees of
// the window it runs in. The work runs on the window's thread, step by step; between steps it
// calls yield(), which lets the windows paint and lets a press of the window's cancel button or
// Esc be seen, and then asks cancelRequested(). The logic never sees the window itself, so it is
// tested with a scripted stand-in (tests/support).
class LongWork {
public:
    virtual ~LongWork();

    // Shows `text` as the work's status ("Indlæser ...").
    virtual void setStatus(const QString& text) = 0;
    // True once the user asked to stop; it stays true for the rest of the run.
    virtual bool cancelRequested() const = 0;
    // Lets pending window events run (painting, the cancel button, Esc).
    virtual void yield() = 0;
};

// Work that no window hosts: no status is shown, nothing cancels it and yield does nothing.
LongWork& unhostedWork();

} // namespace pv
