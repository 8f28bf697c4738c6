/*
 * Shows the dialog in which the user picks a loft, a folder and one of four kinds of export. The
 * buttons pass the texts as they stand to exportForOtherProgram or importDuebestand, which do the
 * work and tell the outcome. When either returns false, the loft box gets the focus again. The
 * folder is read from the settings when the dialog is built and stored again once, on closing or
 * at the latest on destruction.
 */
#include "member_exchange/ui/EksportSlagadm.h"

#include "calculation/race_calculation.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/disk_folder_hint.h"
#include "core/ui/Filplacering.h"
#include "core/ui/dialog_parts.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::members {

namespace {

// W needs a constructor taking text and parent, which QComboBox lacks. The parent owns the new
// widget and deletes it.
template <class W>
W* named(QWidget* parent, const char* name, const QString& text = {})
{
    W* w = new W(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

void setBusy(bool on) { forms::SetBusy(on); }

} // namespace

EksportSlagadm::EksportSlagadm(QWidget* parent) : QDialog(parent, kFixedDialogFlags)
{
    setUpDialog(this, "EksportSlagadm", QStringLiteral("Eksporter til medlemsprogram"));
    cmbSlag = new QComboBox(this);
    cmbSlag->setObjectName(QStringLiteral("cmbSlag"));
    cmbSlag->setEditable(true);
    txtDestination = new QLineEdit(this);
    txtDestination->setObjectName(QStringLiteral("txtDestination"));
    // A loft chosen and the folder written to.
    forms::storesNoText(cmbSlag->lineEdit());
    forms::storesNoText(txtDestination);
    cmdBrowse = named<QPushButton>(this, "cmdBrowse", QStringLiteral("Gennemse"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The four buttons share Frame1 as their parent, which is what makes Qt keep only one of them
    // checked.
    optQvn = named<QRadioButton>(Frame1, "optQvn", QStringLiteral("Qvn's medlemsprogram"));
    optVintrosk = named<QRadioButton>(Frame1, "optVintrosk", QStringLiteral("Eksternt slagadministrationsprogram"));
    optElekSys = named<QRadioButton>(Frame1, "optElekSys", QStringLiteral("Elektroniske systemer"));
    optDueBest = named<QRadioButton>(Frame1, "optDueBest", QStringLiteral("Duebestand"));
    cmdOK = named<QPushButton>(this, "cmdOK", QStringLiteral("Eksporter"));
    cmdOK->setDefault(true);
    cmdImporter = named<QPushButton>(this, "cmdImporter", QStringLiteral("Importer"));
    cmdAnnuller = named<QPushButton>(this, "cmdAnnuller", QStringLiteral("Luk"));

    auto* options = new QVBoxLayout(Frame1);
    for (QRadioButton* o : {optQvn, optVintrosk, optElekSys, optDueBest})
        options->addWidget(o);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Slag: "), this), 0, 0);
    grid->addWidget(cmbSlag, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Filplacering:"), this), 1, 0);
    grid->addWidget(txtDestination, 1, 1);
    grid->addWidget(cmdBrowse, 1, 2);
    grid->addWidget(diskFolderHint(txtDestination, this), 2, 1);
    // The frame spans three rows and two columns, so the three buttons stack beside it in column
    // 2.
    grid->addWidget(Frame1, 3, 0, 3, 2);
    grid->addWidget(cmdOK, 3, 2);
    grid->addWidget(cmdImporter, 4, 2);
    grid->addWidget(cmdAnnuller, 5, 2);

    optQvn->setChecked(true);
    // setChecked sends no clicked signal, so the import button has to be set by hand to fit the
    // starting choice. Code that changes the choice later must do the same.
    cmdImporter->setEnabled(false);
    for (QRadioButton* o : {optQvn, optVintrosk, optElekSys})
        connect(o, &QRadioButton::clicked, this, [this] { cmdImporter->setEnabled(false); });
    // Import reads a pigeon inventory, so it is open only while that choice is selected.
    connect(optDueBest, &QRadioButton::clicked, this, [this] { cmdImporter->setEnabled(true); });
    connect(cmdBrowse, &QPushButton::clicked, this, &EksportSlagadm::cmdBrowse_Click);
    connect(cmdOK, &QPushButton::clicked, this, &EksportSlagadm::cmdOK_Click);
    connect(cmdImporter, &QPushButton::clicked, this, &EksportSlagadm::cmdImporter_Click);
    // reject ends in done, so leaving this way stores the folder too.
    connect(cmdAnnuller, &QPushButton::clicked, this, &QDialog::reject);

    txtDestination->setText(settings::medlFileExpPos());
    cmbSlag->addItems(loftBoxEntries(session().Db));
    // Filling an empty combo box selects its first entry. Clearing the index and the text makes
    // the user choose a loft instead of exporting the first one by accident.
    cmbSlag->setCurrentIndex(-1);
    cmbSlag->setEditText(QString());
    forms::setDefaultButton(this, cmdOK);
    forms::CenterForm(this);
}

// Covers a dialog destroyed without having been closed. The child widgets are deleted after this
// body, so txtDestination can still be read.
EksportSlagadm::~EksportSlagadm() { unload(); }

// accept and reject both pass through here.
void EksportSlagadm::done(int result)
{
    unload();
    QDialog::done(result);
}

void EksportSlagadm::unload()
{
    // A closed dialog comes here twice, from done and from the destructor; the flag keeps the
    // second call from writing the setting again.
    if (unloaded_)
        return;
    unloaded_ = true;
    settings::setMedlFileExpPos(txtDestination->text());
}

OtherProgram EksportSlagadm::chosen() const
{
    if (optVintrosk->isChecked())
        return OtherProgram::Vintrosk;
    if (optElekSys->isChecked())
        return OtherProgram::ElekSys;
    // Qvn is also the answer if no button is checked.
    return optDueBest->isChecked() ? OtherProgram::DueBest : OtherProgram::Qvn;
}

void EksportSlagadm::cmdBrowse_Click()
{
    // Without a folder from the chooser the text stays as it was.
    if (const std::optional<QString> folder = Filplacering::choose(txtDestination->text(), this))
        txtDestination->setText(*folder);
}

void EksportSlagadm::cmdOK_Click()
{
    ExportHooks hooks;
    hooks.setBusy = setBusy;
    // Adapts the plain race key to the Variant the calculation takes and hands its error text
    // through to the export.
    hooks.calculate = [](dao::Database& db, int race, QString* error) {
        return calc::BeregnKapflyvning(db, Variant::longValue(race), error);
    };
    // The box is editable, so the text may be typed and match no entry. False speaks of the loft
    // only; other failures have already been told through interaction().
    if (!exportForOtherProgram(session().Db, interaction(), chosen(), cmbSlag->currentText(), txtDestination->text(), hooks))
        cmbSlag->setFocus();
}

void EksportSlagadm::cmdImporter_Click()
{
    // The date comes from Clock and is passed in, so the import itself does not ask for the
    // current day to find the season.
    if (!importDuebestand(session().Db, interaction(), cmbSlag->currentText(), txtDestination->text(), Clock::today(), setBusy))
        cmbSlag->setFocus();
}

} // namespace pv::members
