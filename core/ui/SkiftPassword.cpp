/*
 * Builds a modal dialog with one box for the old password and two for the new one, then passes the
 * typed texts to changePassword when OK is clicked. The outcome that comes back decides what
 * happens: a refusal shows a message and leaves the dialog open for another try, and only success
 * accepts it. The session is held by reference, so it must outlive the dialog.
 */
#include "core/ui/SkiftPassword.h"

#include "core/ui/dialog_parts.h"
#include "core/logon_check.h"
#include "core/session.h"
#include "core/startup.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

namespace {
QLineEdit* passwordBox(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    // Zero means that no limit is set here and the line edit keeps its own; passing 0 on to
    // setMaxLength would leave a box that takes no text.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}
} // namespace

SkiftPassword::SkiftPassword(Session& session, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      session_(session)
{
    setUpDialog(this, "SkiftPassword", QStringLiteral("Skift password"));

    txtGmlPassword = passwordBox(this, "txtGmlPassword", 0);
    txtNytPassword1 = passwordBox(this, "txtNytPassword1", 50);
    txtNytPassword2 = passwordBox(this, "txtNytPassword2", 50);
    // The new password is stored in the club record, the old one only compared.
    forms::storesNoText(txtGmlPassword);
    for (QLineEdit* box : {txtNytPassword1, txtNytPassword2})
        forms::storesInField(box, session_.Db, QStringLiteral("Generelt"), QStringLiteral("appPassword"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Oprindeligt password:"), txtGmlPassword);
    fields->addRow(QStringLiteral("Nyt password:"), txtNytPassword1);
    fields->addRow(QString::fromUtf8("Bekræft nyt password:"), txtNytPassword2);

    cmdOK = okButton(this, "cmdOK");
    cndAnnuller = cancelButton(this, "cndAnnuller");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cndAnnuller);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &SkiftPassword::cmdOK_Click);
    // Comes after the layouts are filled, because the size hint depends on them. Each dimension
    // takes the larger value: a hint of 380 x 130 gives 420 x 130.
    setFixedSize(sizeHint().expandedTo(QSize(420, 120)));
}

void SkiftPassword::openFromMenu(Session& session, QWidget* frame, bool childWindowOpen)
{
    if (childWindowOpen) {
        msgBox(QString::fromUtf8(kCloseWindowsFirst), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // exec() blocks until the dialog closes, so a dialog on the stack lives long enough.
    SkiftPassword dialog(session, frame);
    dialog.exec();
}

void SkiftPassword::cmdOK_Click()
{
    const auto showError = [](const QString& text) {
        msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
    };
    // The texts go over as typed, untrimmed. Reopening the database and showing errors are passed
    // in as callbacks, so changePassword needs no knowledge of this dialog.
    const PasswordChange outcome =
        changePassword(session_, txtGmlPassword->text(), txtNytPassword1->text(), txtNytPassword2->text(),
                       [](Session& s) { ReopenDatabase(s); }, showError);
    switch (outcome) {
    case PasswordChange::WrongOld:
        // Focus moves before the message box opens, so the user is back in the old password's box
        // once it closes.
        txtGmlPassword->setFocus();
        showError(kWrongOldPassword);
        break;
    case PasswordChange::NotRepeated:
        showError(kNotRepeated);
        break;
    case PasswordChange::Failed:
        // No message is added here; changePassword was given showError for its own reports.
        break;
    case PasswordChange::Done:
        accept();
        break;
    }
}

} // namespace pv
