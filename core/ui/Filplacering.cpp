#include "core/ui/Filplacering.h"

#include "core/settings.h"
#include "core/ui/dialog_parts.h"
#include "platform/forms/modal.h"
#include "platform/forms/window_registry.h"

#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStorageInfo>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace pv {

namespace {

QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool isBelow(const QString& folder, const QString& root)
{
    if (root == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// Icons and kinds by what an entry is, never by what it holds: the standard provider reads the first
// bytes of every file of a listed folder, which waits for ever on a pipe or a device (/dev).
class KindIconProvider : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        return icon(info.isRoot() ? Drive : info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

// Shows the open folder in bold, so it stands apart from a folder that is only highlighted.
class OpenFolderDelegate : public QStyledItemDelegate {
public:
    OpenFolderDelegate(const QString* openPath, QFileSystemModel* model, QObject* parent)
        : QStyledItemDelegate(parent), openPath_(openPath), model_(model)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (cleanFolder(model_->filePath(index)) == *openPath_)
            option->font.setBold(true);
    }

private:
    const QString* openPath_;
    QFileSystemModel* model_;
};

} // namespace

QString driveOf(const QString& folder, const QStringList& drives)
{
    QString best;
    for (const QString& root : drives)
        if (isBelow(folder, root) && root.size() > best.size())
            best = root;
    return best;
}

Filplacering::Filplacering(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setUpDialog(this, "Filplacering", QStringLiteral("Filplacering"));
    forms::loadForm(this);

    Drev = new QComboBox(this);
    Drev->setObjectName(QStringLiteral("Drev"));
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    if (!roots.contains(QStringLiteral("/")))
        roots.prepend(QStringLiteral("/"));
    roots.sort();
    Drev->addItems(roots);

    model_ = new QFileSystemModel(this);
    static KindIconProvider icons;
    model_->setIconProvider(&icons);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setRootPath(QStringLiteral("/"));
    Folder = new QTreeView(this);
    Folder->setObjectName(QStringLiteral("Folder"));
    Folder->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        Folder->hideColumn(column);
    Folder->setHeaderHidden(true);
    Folder->setItemDelegate(new OpenFolderDelegate(&path_, model_, Folder));
    connect(Folder, &QTreeView::doubleClicked, this, &Filplacering::folderActivated);
    // The tree reads folders in the background: the open folder is brought into view again as
    // each folder on its way is read.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (isBelow(path_, cleanFolder(loaded)))
            revealOpenFolder();
    });
    // The answer stays in sight whatever the tree shows.
    lblSti = new QLabel(this);
    lblSti->setObjectName(QStringLiteral("lblSti"));
    lblSti->setTextFormat(Qt::PlainText);
    lblSti->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long path is shortened, not widening the dialog

    cmdOK = okButton(this, "cmdOK");
    cmdCancel = cancelButton(this, "cmdCancel");
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Drev:"), this), 0, 0);
    layout->addWidget(Drev, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Folder:"), this), 1, 0);
    layout->addWidget(lblSti, 1, 1, 1, 2);
    layout->addWidget(Folder, 2, 0, 3, 2);
    layout->addWidget(cmdOK, 3, 2);
    layout->addWidget(cmdCancel, 4, 2, Qt::AlignTop);
    layout->setRowStretch(2, 1);
    resize(380, 320);

    // The drive list starts on the current folder's drive, and so does the tree.
    const QString current = cleanFolder(QDir::currentPath());
    Drev->setCurrentText(driveOf(current, roots));
    openFolder(current);
    connect(Drev, &QComboBox::textActivated, this, &Filplacering::chooseDrive);
}

QStringList Filplacering::drives() const
{
    QStringList roots;
    for (int i = 0; i < Drev->count(); ++i)
        roots << Drev->itemText(i);
    return roots;
}

void Filplacering::setPath(const QString& folder)
{
    // The boxes hold folders as the program keeps them: "A:\" is the diskette's stand-in folder.
    const QString local = folder.isEmpty() ? folder : settings::localPath(folder);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        return;
    openFolder(cleanFolder(local));
}

void Filplacering::chooseDrive(const QString& root)
{
    const QFileInfo info(root);
    if (!info.isDir() || !info.isReadable() || !QDir(root).exists())
        return; // stays on the folder it shows
    const QString current = cleanFolder(QDir::currentPath());
    const QString target = driveOf(current, drives()) == cleanFolder(root) ? current : cleanFolder(root);
    if (Drev->currentText() != root)
        Drev->setCurrentText(root);
    openFolder(target);
}

void Filplacering::openFolder(const QString& folder)
{
    path_ = folder;
    const QModelIndex index = model_->index(folder);
    if (index.isValid()) {
        Folder->setCurrentIndex(index);
        Folder->expand(index);
    }
    revealOpenFolder();
    showPath();
}

void Filplacering::revealOpenFolder()
{
    const QModelIndex index = model_->index(path_);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Folder->expand(up);
    Folder->scrollTo(index, QAbstractItemView::PositionAtCenter);
    Folder->viewport()->update();
}

void Filplacering::showPath()
{
    const QString shown = QDir::toNativeSeparators(path_);
    lblSti->setToolTip(shown);
    lblSti->setText(lblSti->fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(lblSti->width(), 120)));
}

void Filplacering::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showPath();
    revealOpenFolder();
}

void Filplacering::folderActivated(const QModelIndex& index)
{
    const QString folder = model_->filePath(index);
    if (QFileInfo(folder).isDir())
        openFolder(cleanFolder(folder));
}

void Filplacering::reject()
{
    QDialog::reject();
    forms::unloadForm(this);
}

std::optional<QString> Filplacering::choose(const QString& folder, QWidget* parent)
{
    auto* dialog = new Filplacering(parent);
    dialog->setPath(folder);
    const QString start = dialog->path();
    const std::optional<QString> chosen = forms::ShowModalAndRead(dialog, [](Filplacering& d) { return d.path(); });
    // OK on the folder the box named gives the box's own text back ("A:\" stays "A:\").
    if (chosen && *chosen == start && !folder.isEmpty() && cleanFolder(settings::localPath(folder)) == start)
        return folder;
    return chosen;
}

} // namespace pv
