#include "backup/ui/install.h"
#include "calculation/install.h"
#include "championships/ui/install.h"
#include "core/ui/Appl.h"
#include "core/ui/install.h"
#include "core/session.h"
#include "federation_export/ui/install.h"
#include "federation_import/ui/install.h"
#include "lofts/ui/install.h"
#include "member_exchange/ui/install.h"
#include "platform/forms/application.h"
#include "platform/shell/registry.h"
#include "printing/ui/install.h"
#include "races/ui/install.h"
#include "schema/install.h"
#include "timing_import/ui/install.h"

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

    // Every subsystem registers its windows, menu commands, print kinds and hosts here.
    pv::shell::Registry& r = pv::shell::registry();
    pv::installCore(r);
    pv::schema::install(r);
    pv::lofts::install(r);
    pv::calc::install(r);
    pv::races::install(r);
    pv::printing::install(r);
    pv::timing::install(r);
    pv::fedimport::install(r);
    pv::fedexport::install(r);
    pv::members::install(r);
    pv::backup::install(r);
    pv::champs::install(r);

    return pv::runMainWindow(pv::session());
}
