#pragma once

#include <QDialog>
#include <QPushButton>

namespace pv {

// The small modal dialogs of the core: fixed border, title and close box only.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
    | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

// Names the dialog and gives it its caption.
inline void setUpDialog(QDialog* dialog, const char* name, const QString& caption)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
}

// The OK button (default: Enter presses it while no other button has the keyboard) and the cancel
// button ("Annuller", which rejects: Esc and the close box do the same).
inline QPushButton* okButton(QDialog* dialog, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("OK"), dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setDefault(true);
    return button;
}

inline QPushButton* cancelButton(QDialog* dialog, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("Annuller"), dialog);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false); // the OK button stays the default; Enter on this one cancels
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

} // namespace pv
