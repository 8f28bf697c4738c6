/*
 * Lets the user pick one name from a list and hands it back as text. choose() creates the dialog,
 * fills it and runs it modally. OK and a double click share one handler, which refuses to close
 * without a choice, while cancelling goes through reject().
 */
#include "core/ui/FileList.h"

#include "core/ui/dialog_parts.h"
#include "platform/forms/modal.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace pv {

FileList::FileList(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setUpDialog(this, "FileList", QString::fromUtf8("Åbn fil"));
    forms::loadForm(this);

    lstFiles = new QListWidget(this);
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    // Sorting is on before the first name arrives, so addItem() may be called in any order.
    lstFiles->setSortingEnabled(true);
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdOk = okButton(this, "cmdOk");
    cmdCancel = cancelButton(this, "cmdCancel");
    connect(cmdOk, &QPushButton::clicked, this, &FileList::cmdOk_Click);
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, &FileList::cmdOk_Click);

    auto* layout = new QGridLayout(this);
    // The list spans rows 0 to 2 and only row 0 stretches, which keeps both buttons low beside it.
    layout->addWidget(lstFiles, 0, 0, 3, 1);
    layout->addWidget(cmdOk, 1, 1);
    layout->addWidget(cmdCancel, 2, 1, Qt::AlignTop);
    layout->setRowStretch(0, 1);
    resize(270, 190);
}

void FileList::addItem(const QString& name)
{
    lstFiles->addItem(name);
}

QString FileList::selectedText() const
{
    const QList<QListWidgetItem*> chosen = lstFiles->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void FileList::cmdOk_Click()
{
    // An entry with empty text counts as no choice, since selectedText() returns the same for
    // both.
    if (selectedText().isEmpty()) {
        msgBox(QString::fromUtf8(kChooseAFile), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        lstFiles->setFocus();
        return;
    }
    accept();
}

void FileList::reject()
{
    QDialog::reject();
    forms::unloadForm(this);
}

std::optional<QString> FileList::choose(const QStringList& names, QWidget* parent)
{
    auto* dialog = new FileList(parent);
    for (const QString& name : names)
        dialog->addItem(name);
    return forms::ShowModalAndRead(dialog, [](FileList& d) { return d.selectedText(); });
}

} // namespace pv
