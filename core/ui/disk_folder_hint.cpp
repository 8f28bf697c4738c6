/*
 * Turns a folder text into a label that shows the local folder standing for drive A or B. Both
 * public functions share the same label set-up and wording; one keeps following a line edit, the
 * other is fixed to drive A.
 */
#include "core/ui/disk_folder_hint.h"

#include "core/settings.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace pv {

namespace {

// Takes either case and needs no backslash: "a:" and "B:\X" match, "A" and "C:\" don't. The length
// test guards the index.
bool namesDiskDrive(const QString& folder)
{
    return folder.size() >= 2 && folder.at(1) == QLatin1Char(':')
        && (folder.at(0).toUpper() == QLatin1Char('A') || folder.at(0).toUpper() == QLatin1Char('B'));
}

QString hintText(const QString& folder)
{
    if (!namesDiskDrive(folder))
        return QString();
    return QStringLiteral("(mappen %1)").arg(QDir::toNativeSeparators(settings::localPath(folder)));
}

QLabel* hintLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblDiskFolder"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QLabel* diskFolderHint(QLineEdit* box, QWidget* parent)
{
    QLabel* label = hintLabel(parent);
    auto follow = [label](const QString& folder) {
        label->setText(hintText(folder));
        label->setToolTip(label->text());
    };
    // textChanged reports later changes only, so the text already in the box is handled here.
    follow(box->text());
    // The label is the connection's context, so the connection ends with it and the lambda can't
    // reach a deleted label.
    QObject::connect(box, &QLineEdit::textChanged, label, follow);
    return label;
}

QLabel* diskFolderHint(QWidget* parent)
{
    QLabel* label = hintLabel(parent);
    label->setText(hintText(QStringLiteral("A:\\")));
    return label;
}

} // namespace pv
