#pragma once

#include "core/startup.h"

#include <memory>

namespace pv {

class Splash;

// Start-up's windows: the splash and the logon dialog.
class WindowStartupUi : public StartupUi {
public:
    WindowStartupUi();
    ~WindowStartupUi() override;

    void showSplash(const QString& land, const QString& picturePath) override;
    void setSplashProgress(int elapsedMs) override;
    void closeSplash() override;
    void setSplashStatus(const QString& text) override;
    // Shows Logon with the arrow pointer, whatever the busy pointer was.
    bool showLogon(Session& s) override;

    // The splash while it is shown, else nullptr.
    Splash* splash() const { return splash_.get(); }

private:
    std::unique_ptr<Splash> splash_;
};

} // namespace pv
