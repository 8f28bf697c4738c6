/*
 * Asks for a password and records success in the session. The typed text goes to
 * logonEntryAccepted(); the outcome reaches the caller both as the dialog's result and as the
 * session's LogonOK.
 */
#include "core/ui/Logon.h"

#include "core/ui/dialog_parts.h"
#include "core/logon_check.h"
#include "core/session.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

Logon::Logon(Session& session, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      session_(session)
{
    setUpDialog(this, "Logon", QStringLiteral("Logon"));

    auto* label = new QLabel(QStringLiteral("Indtast password:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    forms::storesNoText(txtPassword); // compared, never stored
    label->setBuddy(txtPassword);

    cmdOK = okButton(this, "cmdOK");
    cndAnnuller = cancelButton(this, "cndAnnuller");

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtPassword, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cndAnnuller);
    buttons->addStretch();
    // The button column spans three rows; the empty row 2 takes the spare height, so label and
    // field stay together at the top.
    layout->addLayout(buttons, 0, 1, 3, 1);
    layout->setRowStretch(2, 1);

    connect(cmdOK, &QPushButton::clicked, this, &Logon::cmdOK_Click);
    // Takes the larger value per dimension: a hint of 250 x 130 gives 320 x 130.
    setFixedSize(sizeHint().expandedTo(QSize(320, 100)));
}

void Logon::cmdOK_Click()
{
    if (!logonEntryAccepted(session_, txtPassword->text())) {
        msgBox(QString::fromUtf8(kWrongPassword), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // Set before accept() ends the dialog, so it already holds when the caller continues. Nothing
    // here resets it to false.
    session_.LogonOK = true;
    accept();
}

} // namespace pv
