/*
 * Backs start-up's window interface with the real splash and logon dialog, and picks the
 * implementation in use.
 */
#include "core/startup_windows.h"

#include "core/Logon.h"
#include "core/Splash.h"

#include <QApplication>
#include <QCursor>

namespace pv {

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

void WindowStartupUi::closeSplash()
{
    // Later progress calls find no splash and do nothing.
    splash_.reset();
}

bool WindowStartupUi::showLogon(Session& s)
{
    // Stacked over any busy cursor the caller set, which the restore below brings back.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    Logon dialog(s);
    dialog.exec();
    QApplication::restoreOverrideCursor();
    // The session's flag decides, not exec()'s result.
    return s.LogonOK;
}

namespace {
StartupUi*& installedUi()
{
    static StartupUi* ui = nullptr;
    return ui;
}
} // namespace

StartupUi& sessionUi()
{
    static WindowStartupUi windows;
    // With none installed, these windows serve.
    return installedUi() ? *installedUi() : windows;
}

StartupUi* setSessionUi(StartupUi* ui)
{
    return std::exchange(installedUi(), ui);
}

} // namespace pv
