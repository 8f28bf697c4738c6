#include "backup/failure.h"

#include "core/settings.h"
#include "platform/files/files.h"
#include "platform/value/errors.h"

#include <QRegularExpression>

namespace pv::backup {

QString failureText(const QString& failed, const QString& reason)
{
    return reason.isEmpty() ? failed : failed + QStringLiteral("\r\n\r\n") + reason;
}

QString reasonOf(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

QString missingFolderText(const QString& folderText)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:\\\\?$"));
    if (drive.match(folderText).hasMatch())
        return files::diskNotReadyText();
    return QStringLiteral("Mappen %1 findes ikke.").arg(settings::shownPath(folderText));
}

} // namespace pv::backup
