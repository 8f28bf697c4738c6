/*
 * Runs a modal list of ring numbers and passes the answer through the session instead of the
 * dialog's result code. Showing the dialog clears the session value, ok() fills it, and choose()
 * reads it after exec() returns, so every way out but Ok yields Null.
 */
#include "lofts/ui/VaelgRingnummer.h"

#include "core/session.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>

namespace pv::lofts {

VaelgRingnummer::VaelgRingnummer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("VælgRingnummer"));
    setWindowTitle(QStringLiteral("Vælg ringnummer"));
    setFixedSize(316, 166); // 4740 x 2490 twips
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("RingNumre"));
    list_->setGeometry(32, 24, 141, 121);
    auto* btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(200, 88, 81, 25);
    auto* btnCancel = new QPushButton(QStringLiteral("&Annuller"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(200, 120, 81, 25);
    setTabOrder(list_, btnOk);
    setTabOrder(btnOk, btnCancel);
    forms::setDefaultButton(this, btnOk);
    connect(btnOk, &QPushButton::clicked, this, &VaelgRingnummer::ok);
    // Esc, "&Annuller" and the close box reject: the answer stays Null.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

Variant VaelgRingnummer::choose(const QStringList& candidates, QWidget* parent)
{
    // The dialog lives on the stack and is gone when this returns; the answer outlives it in the
    // session. Without a parent given, it belongs to the main frame.
    VaelgRingnummer dialog(parent ? parent : forms::MdiFrame::instance());
    dialog.list_->addItems(candidates);
    dialog.exec();
    return session().ValgtRingnummer;
}

bool VaelgRingnummer::event(QEvent* event)
{
    // Every activation starts over: centred, no ring chosen, the list in front of the user.
    // (An activation that arrives after the dialog closed changes nothing.)
    if ((event->type() == QEvent::WindowActivate && isVisible()) || event->type() == QEvent::Show) {
        forms::CenterForm(this);
        // Clearing on Show is what lets choose() ignore how the dialog ended: an answer from an
        // earlier use cannot survive into this one.
        session().ValgtRingnummer = Variant::null();
        list_->setFocus();
    }
    return QDialog::event(event);
}

void VaelgRingnummer::ok()
{
    QListWidgetItem* selected = list_->currentItem();
    // The current item need not be selected, since the list can have a current row that nobody
    // picked. Both are required; otherwise the dialog stays open after the message.
    if (!selected || !selected->isSelected()) {
        msgBox(QStringLiteral("Vælg et ringnummer."), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // Stored before accept(), because choose() reads the session as soon as exec() ends.
    session().ValgtRingnummer = Variant(selected->text());
    accept();
}

} // namespace pv::lofts
