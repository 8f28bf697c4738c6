/*
 * Loads Qt's qtbase translation for Danish and installs it in the application.
 */
#include "platform/system/danish_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace pv {

std::unique_ptr<QTranslator> installDanishQtTexts()
{
    auto danish = std::make_unique<QTranslator>();
    if (!danish->load(QLocale(QLocale::Danish, QLocale::Denmark), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(danish.get()))
        return nullptr;
    // The application does not own an installed translator; destroying it also removes it.
    return danish;
}

} // namespace pv
