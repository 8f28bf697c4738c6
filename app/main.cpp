#include "app/program/install_all.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "platform/forms/application.h"
#include "platform/shell/registry.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>


int main(int argc, char** argv)
{
    pv::forms::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvarik"));
    // Qt's own dialogs (printer set-up, file dialogs) speak Danish like the rest of the program.
    QTranslator qtDanish;
    if (qtDanish.load(QLocale(QLocale::Danish, QLocale::Denmark), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtDanish);

    // Every subsystem registers its windows, menu commands, print kinds and hosts.
    pv::shell::ScopedRegistry installed;
    pv::installAll(installed);

    return pv::runMainWindow(pv::session());
}
