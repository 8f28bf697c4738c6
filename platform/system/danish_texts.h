#pragma once

#include <QTranslator>

#include <memory>

namespace pv {

// Qt's own Danish texts, for both programs: its dialogs, and the system's reasons it gives for a
// failed open ("No such file or directory" is "Filen eller mappen findes ikke"). Installed in the
// application while the returned translator lives; null when this machine has no Danish Qt texts,
// and the reasons then stay the system's own.
std::unique_ptr<QTranslator> installDanishQtTexts();

} // namespace pv
