/*
 * Shows the dialog that saves or loads a backup and hands the work on. The mode given at
 * construction decides which command button is shown; start then goes by the week text, sending
 * "Total" to the total_ callback under the long-work host and other texts to the week backup or
 * restore. The folder field is filled from the settings at construction and stored back once when
 * the dialog ends.
 */
#include "backup/ui/Backup.h"

#include "backup/total.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/ui/disk_folder_hint.h"
#include "core/ui/Filplacering.h"
#include "core/ui/dialog_parts.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace pv::backup {

namespace {

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could then
    // press one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Backup::Backup(Mode mode, TotalRun total, WindowsOpen windowsOpen, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), mode_(mode), total_(std::move(total)), windowsOpen_(std::move(windowsOpen))
{
    setUpDialog(this, "Backup", mode == Mode::Save ? QStringLiteral("Gem backup") : QStringLiteral("Indlæs backup"));
    Uge = new QComboBox(this);
    Uge->setObjectName(QStringLiteral("Uge"));
    // Must come before lineEdit(), which is null for a combo box that is not editable.
    Uge->setEditable(true);
    forms::storesNoText(Uge->lineEdit()); // the week saved or read
    for (int week = 1; week <= 53; ++week)
        Uge->addItem(QString::number(week));
    Uge->addItem(QStringLiteral("Total"));
    txtDestination = new QLineEdit(this);
    txtDestination->setObjectName(QStringLiteral("txtDestination"));
    forms::storesNoText(txtDestination); // the folder of the backup
    cmdBrowse = button(this, QStringLiteral("cmdBrowse"), QStringLiteral("Gennemse"));
    cmdGem = button(this, QStringLiteral("cmdGem"), QStringLiteral("&Gem backup"));
    cmdIndlaes = button(this, QStringLiteral("cmdIndlæs"), QStringLiteral("&Indlæs backup"));
    cmdLuk = button(this, QStringLiteral("cmdLuk"), QStringLiteral("&Luk"));
    cmdGem->setVisible(mode == Mode::Save);
    cmdIndlaes->setVisible(mode == Mode::Load);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Uge:"), this), 0, 0);
    grid->addWidget(Uge, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Filplacering:"), this), 1, 0);
    grid->addWidget(txtDestination, 1, 1);
    grid->addWidget(cmdBrowse, 1, 2);
    grid->addWidget(diskFolderHint(txtDestination, this), 2, 1);
    // What a total copy does while it runs; empty otherwise.
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Keeps the height of one line while the label is empty, so the layout does not shift when a
    // status appears.
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().lineSpacing());
    grid->addWidget(lblStatus, 3, 0, 1, 3);
    grid->addWidget(mode == Mode::Save ? cmdGem : cmdIndlaes, 4, 0);
    grid->addWidget(cmdLuk, 4, 2);

    host_ = new forms::LongWorkHost(this, lblStatus, cmdLuk);
    connect(cmdBrowse, &QPushButton::clicked, this, &Backup::cmdBrowse_Click);
    connect(cmdGem, &QPushButton::clicked, this, &Backup::start);
    connect(cmdIndlaes, &QPushButton::clicked, this, &Backup::start);
    // reject is virtual, so the click lands in Backup::reject, which keeps the dialog open during
    // a total copy.
    connect(cmdLuk, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    txtDestination->setText(settings::backupFolder());
    Uge->setCurrentText(QStringLiteral("Total"));
    forms::setDefaultButton(this, nullptr);
    forms::CenterForm(this);
}

// Covers a dialog destroyed without passing through done. The folder field can still be read here,
// as QWidget deletes its children after this body.
Backup::~Backup() { unload(); }

void Backup::done(int result)
{
    unload();
    QDialog::done(result);
}

void Backup::reject()
{
    // While a total copy runs, "&Luk" and Esc stop it (the host sees them); the dialog stays.
    if (host_->isRunning())
        return;
    QDialog::reject();
}

void Backup::unload()
{
    // Both done and the destructor come here; the flag lets the first of them store the folder.
    if (unloaded_)
        return;
    unloaded_ = true;
    settings::setBackupFolder(txtDestination->text());
}

void Backup::cmdBrowse_Click()
{
    if (const std::optional<QString> folder = Filplacering::choose(txtDestination->text(), this))
        txtDestination->setText(*folder);
}

void Backup::runTotal(const QString& folder)
{
    // Only "&Luk" (the stop) is usable while the copy runs; the others are greyed, so the dialog
    // shows that it works.
    const QList<QWidget*> others{Uge, txtDestination, cmdBrowse, cmdGem, cmdIndlaes};
    // Noted before the widgets are disabled, since disabling the focused one takes the focus from
    // it.
    QPointer<QWidget> focused = focusWidget();
    for (QWidget* w : others)
        w->setEnabled(false);
    // Done in a destructor so that the controls come back also when the copy throws. It holds
    // references to the locals above and must be declared after them.
    struct Restore {
        Backup* dialog;
        const QList<QWidget*>& others;
        QPointer<QWidget>& focused;
        ~Restore()
        {
            for (QWidget* w : others)
                w->setEnabled(true);
            dialog->lblStatus->clear();
            if (focused && focused->isEnabled() && dialog->isVisible())
                focused->setFocus();
        }
    } restore{this, others, focused};
    host_->run([&](LongWork& work) { total_(mode_, folder, work); });
}

void Backup::start()
{
    // The box is editable, so this can be any text: apart from the tests for empty and "Total" it
    // goes to the week functions as typed.
    const QString week = Uge->currentText();
    if (week.isEmpty()) {
        interaction().message(Message{QStringLiteral("Angiv uge."), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation});
        Uge->setFocus();
        return;
    }
    const QString folder = folderText(txtDestination->text());
    if (week == QLatin1String("Total")) {
        if (total_)
            runTotal(folder);
    } else if (mode_ == Mode::Save) {
        weekBackup(session().Db, interaction(), folder, week);
    } else if (!restoreRefused(windowsOpen_ && windowsOpen_())) {
        // Reached when no child window is open, and an unset windowsOpen_ counts as that.
        // Otherwise restoreRefused has already told the user, so nothing more is said here.
        restore_.run(session().Db, interaction(), folder, week);
    }
}

} // namespace pv::backup
