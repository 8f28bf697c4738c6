/*
 * Builds the dialog that exchanges data with the web member program and starts its two kinds of
 * work: the fetch of entries and the upload of club data. The constructor lays out the widgets,
 * fills the loft box from the session's database and wires the buttons. The network work is done
 * by fetchEntries and uploadClubData, which get the boxes' text as it stands when the work starts.
 * Both run inside the one LongWorkHost, and reject() asks that host before it lets the window
 * close.
 */
#include "member_exchange/ui/MedlWeb.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/ui/dialog_parts.h"
#include "member_exchange/other_programs.h"
#include "member_exchange/web_transfer.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pv::members {

namespace {

// Passed to both transfers as their busy callback, so that they can switch the pointer without
// knowing the forms layer.
void setBusy(bool on) { forms::SetBusy(on); }

// The parent owns the line and deletes it, so no member has to keep the pointer.
QFrame* line(QWidget* parent, const char* name)
{
    auto* l = new QFrame(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::HLine);
    return l;
}

} // namespace

MedlWeb::MedlWeb(QWidget* parent) : QDialog(parent, kFixedDialogFlags)
{
    setUpDialog(this, "MedlWeb", QStringLiteral("Overfør data til/fra WEB-medlemsprogram"));
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Label1 = label("Label1", QStringLiteral("URL: "));
    txtURL = new QLineEdit(settings::memberProgramUrl(), this);
    txtURL->setObjectName(QStringLiteral("txtURL"));
    Label2 = label("Label2", QStringLiteral("Uge: "));
    txtUge = new QLineEdit(this);
    txtUge->setObjectName(QStringLiteral("txtUge"));
    // An address and a week for the exchange, and a loft chosen: none is stored as typed.
    forms::storesNoText(txtURL);
    forms::storesNoText(txtUge);
    lblSlag2 = label("lblSlag2", QStringLiteral("Slag: "));
    cmbSlag = new QComboBox(this);
    cmbSlag->setObjectName(QStringLiteral("cmbSlag"));
    // Editable, so the text may be typed as well as picked; the transfers get the text, not the
    // index, and take an empty one as all lofts.
    cmbSlag->setEditable(true);
    forms::storesNoText(cmbSlag->lineEdit());
    cmdImport = button("cmdImport", QStringLiteral("Hent anmeldelser"));
    cmdUpdate = button("cmdUpdate", QStringLiteral("Opdater medlemsprogram"));
    cmdExportStat = button("cmdExportStat", QStringLiteral("Overfør statistik"));
    chkStartSeason = new QCheckBox(QStringLiteral("Start sæson"), this);
    chkStartSeason->setObjectName(QStringLiteral("chkStartSeason"));
    cmdClose = button("cmdClose", QStringLiteral("Luk"));
    lblProcessing = label("lblProcessing", QString());
    // The address can be seen but not edited here. The transfers still read it from the box, so
    // they use what settings gave when the dialog was built.
    Label1->setEnabled(false);
    txtURL->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtURL, 0, 1, 1, 2);
    grid->addWidget(line(this, "Line1"), 1, 0, 1, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(txtUge, 2, 1);
    grid->addWidget(lblSlag2, 3, 0);
    grid->addWidget(cmbSlag, 3, 1);
    grid->addWidget(cmdImport, 3, 2);
    grid->addWidget(line(this, "Line2"), 4, 0, 1, 3);
    grid->addWidget(cmdUpdate, 5, 1);
    grid->addWidget(chkStartSeason, 5, 2);
    grid->addWidget(line(this, "Line3"), 6, 0, 1, 3);
    grid->addWidget(cmdExportStat, 7, 1);
    grid->addWidget(line(this, "Line4"), 8, 0, 1, 3);
    grid->addWidget(lblProcessing, 9, 0, 1, 2);
    grid->addWidget(cmdClose, 9, 2);
    setTabOrder(txtUge, cmbSlag);
    setTabOrder(cmbSlag, cmdImport);
    setTabOrder(cmdImport, cmdUpdate);
    setTabOrder(cmdUpdate, cmdExportStat);
    setTabOrder(cmdExportStat, chkStartSeason);
    setTabOrder(chkStartSeason, cmdClose);

    // Made after lblProcessing and cmdClose, since it is given both pointers. reject() uses host_
    // without a null check, so it has to be set before the dialog can be closed.
    host_ = new forms::LongWorkHost(this, lblProcessing, cmdClose);
    connect(cmdImport, &QPushButton::clicked, this, &MedlWeb::cmdImport_Click);
    // The check box is read at the click: checked sends mode "reset", unchecked "update". The
    // statistics upload below uses "update" whatever the box says.
    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        upload(chkStartSeason->isChecked() ? QStringLiteral("reset") : QStringLiteral("update"), QStringLiteral("basic"));
    });
    connect(cmdExportStat, &QPushButton::clicked, this, [this] { upload(QStringLiteral("update"), QStringLiteral("statistics")); });
    connect(cmdClose, &QPushButton::clicked, this, &MedlWeb::reject);

    cmbSlag->addItems(loftBoxEntries(session().Db));
    // Adding items to an empty combo box selects the first one. Index and text are cleared again
    // so that the dialog opens with no loft chosen, which means all of them.
    cmbSlag->setCurrentIndex(-1);
    cmbSlag->setEditText(QString());
    forms::setDefaultButton(this, cmdClose);
    forms::CenterForm(this);
    txtUge->setFocus();
}

void MedlWeb::reject()
{
    // While a fetch or an upload waits, "Luk", Esc and the close box stop it (the host sees them)
    // and the dialog stays open: the window refuses to close while its work runs. The next "Luk"
    // closes it.
    if (host_->isRunning())
        return;
    QDialog::reject();
}

void MedlWeb::cmdImport_Click()
{
    // False means that the week is missing, so the focus goes to the week box; after a stop or a
    // failed request it is left alone.
    host_->run([this](LongWork& work) {
        if (!fetchEntries(session().Db, interaction(), work, txtURL->text(), txtUge->text(), cmbSlag->currentText(), setBusy))
            txtUge->setFocus();
    });
}

void MedlWeb::upload(const QString& mode, const QString& kind)
{
    // mode and kind are captured by reference and belong to the caller, so the work has to be
    // finished when run() returns.
    host_->run([&](LongWork& work) {
        uploadClubData(session().Db, interaction(), txtURL->text(), cmbSlag->currentText(), mode, kind, setBusy, &work);
    });
}

} // namespace pv::members
