/*
 * Owns the splash between showSplash and closeSplash; progress and status calls outside that span
 * do nothing.
 */
#include "core/ui/startup_windows.h"

#include "core/ui/Logon.h"
#include "core/ui/Splash.h"

#include <QApplication>
#include <QCursor>

namespace pv {

// Defined here, where Splash is a complete type, as the unique_ptr needs.
WindowStartupUi::WindowStartupUi() = default;
WindowStartupUi::~WindowStartupUi() = default;

void WindowStartupUi::showSplash(const QString& land, const QString& picturePath)
{
    splash_ = std::make_unique<Splash>(land, picturePath);
    splash_->show();
}

void WindowStartupUi::setSplashProgress(int elapsedMs)
{
    if (splash_)
        splash_->setProgress(elapsedMs);
}

void WindowStartupUi::setSplashStatus(const QString& text)
{
    if (splash_)
        splash_->setStatus(text);
}

void WindowStartupUi::closeSplash()
{
    splash_.reset();
}

bool WindowStartupUi::showLogon(Session& s)
{
    // Override cursors form a stack, so this must be paired with the restore below.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    Logon dialog(s);
    dialog.exec();
    QApplication::restoreOverrideCursor();
    // The answer comes from the session, not from exec()'s result.
    return s.LogonOK;
}

} // namespace pv
