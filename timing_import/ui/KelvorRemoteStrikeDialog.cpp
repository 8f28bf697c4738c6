/*
 * Builds the dialog for picking races and a folder, and holds the answers for its caller. The
 * constructor fills in the folder from the settings but leaves the race list empty, so getRaces
 * must be called before the dialog is shown. After OK the caller reads folder and chosenRaces
 * straight from the widgets. Each way of ending passes through done, which saves the folder text
 * and unloads the form on a rejection.
 */
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"

#include "core/ui/Filplacering.h"
#include "core/session.h"
#include "core/settings.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "timing_import/remote_strike.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace pv::timing {

using forms::named;

KelvorRemoteStrikeDialog::KelvorRemoteStrikeDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KelvorRemoteStrikeDialog"));
    setWindowTitle(QStringLiteral("Kelvor Remote Strike"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QGridLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Filplacering:")), "lblFilplacering"), 0, 0);
    txtFilplacering = named(new QLineEdit, "txtFilplacering");
    forms::storesNoText(txtFilplacering); // the folder read from
    layout->addWidget(txtFilplacering, 0, 1);
    cmdGennemse = named(new QPushButton(QStringLiteral("Gennemse")), "cmdGennemse");
    layout->addWidget(cmdGennemse, 0, 2);
    layout->addWidget(named(new QLabel(QStringLiteral("Kapflyvninger")), "lblKapflyvninger"), 1, 0, 1, 3);
    lstKapflyvninger = named(new QListWidget, "lstKapflyvninger");
    // In this mode a click toggles one race and leaves the others as they are, with no Ctrl key
    // needed.
    lstKapflyvninger->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(lstKapflyvninger, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    cmdOK = named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("Annuller")), "cmdCancel");
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons, 3, 0, 1, 3);

    txtFilplacering->setText(remoteStrikeFolderSetting());
    connect(cmdGennemse, &QPushButton::clicked, this, [this] { cmdGennemse_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    forms::loadForm(this);
    forms::setDefaultButton(this, cmdOK);
    forms::CenterForm(this);
}

// Clearing first keeps a second call from listing races twice; it also drops any choice the user
// had made.
void KelvorRemoteStrikeDialog::getRaces(const QString& week)
{
    lstKapflyvninger->clear();
    lstKapflyvninger->addItems(remoteStrikeRaceItems(session().Db, week));
    lstKapflyvninger->selectAll();
}

QString KelvorRemoteStrikeDialog::folder() const { return txtFilplacering->text(); }

// Walks the rows by index, so the races come in list order and not in the order they were clicked.
// With nothing selected the list is empty, and OK can still be pressed.
QStringList KelvorRemoteStrikeDialog::chosenRaces() const
{
    QStringList items;
    for (int i = 0; i < lstKapflyvninger->count(); ++i)
        if (lstKapflyvninger->item(i)->isSelected())
            items << lstKapflyvninger->item(i)->text();
    return items;
}

// When no folder is chosen the optional is empty and the typed text stays.
void KelvorRemoteStrikeDialog::cmdGennemse_Click()
{
    if (const std::optional<QString> chosen = Filplacering::choose(txtFilplacering->text(), this))
        txtFilplacering->setText(*chosen);
}

void KelvorRemoteStrikeDialog::done(int result)
{
    // The folder is remembered however the dialog ends, also when cancelled.
    settings::setKelvorRemoteStrikeFileLocation(txtFilplacering->text());
    QDialog::done(result);
    // An accepted dialog must keep its widgets, since folder and chosenRaces read from them
    // afterwards.
    if (result == QDialog::Rejected)
        forms::unloadForm(this);
}

} // namespace pv::timing
