/*
 * Lets the user choose what to import and from where, then runs the import. The constructor builds
 * the controls, fills the drive and folder lists from the stored folder and connects the signals
 * last, so opening the dialog stores no setting. After that chosen_ holds the text of the item and
 * steers the address box, the radio buttons decide which controls are open, and folder_ is the
 * folder that both lists work on. Indlaes_Click gathers this state through request() and passes it
 * to runImport under host_, which also handles stopping.
 */
#include "federation_import/ui/INDLAES_DATA.h"

#include "core/ui/disk_folder_hint.h"
#include "core/ui/FileList.h"
#include "core/session.h"
#include "core/settings.h"
#include "federation_import/import_items.h"
#include "federation_import/import_run.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace pv::fedimport {

namespace {

// Gives the widget its object name and hands it back, so that it can be made, named and stored in
// one expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The drive of a folder: the root of the mounted file system that holds it.
QString driveOf(const QString& folder) { return QStorageInfo(folder).rootPath(); }

} // namespace

INDLAES_DATA::INDLAES_DATA(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("INDLAES_DATA"));
    setWindowTitle(QStringLiteral("Indlæs data"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Vælg data der skal indlæses:")), "Label2"));
    List1 = named(new QListWidget, "List1");
    // The item's text is also its identity: chosen_ and request() carry this text, and the kind
    // tests are made on it.
    List1->addItems({kSaesonstart, kJusteringer, kSektionsdata, kStatistikQvn, kStatistikSektion});
    // The members' entry file is offered once the entry import that takes it is installed.
    if (shell::registry().hasHost<EntryImportHost>())
        List1->addItem(kAnmeldelser);
    layout->addWidget(List1);
    optDiskette = named(new QRadioButton(QStringLiteral("Import fra diskette (drev A)")), "optDiskette");
    optURL = named(new QRadioButton(QStringLiteral("Import fra internettet")), "optURL");
    optPath = named(new QRadioButton(QStringLiteral("Angiv filplacering")), "optPath");
    lblURL = named(new QLabel(QStringLiteral("URL :")), "lblURL");
    txtURL = named(new QLineEdit, "txtURL");
    forms::storesNoText(txtURL); // the address read from
    Drev = named(new QComboBox, "Drev");
    Path = named(new QListWidget, "Path");
    auto* diskette = new QHBoxLayout;
    diskette->addWidget(optDiskette);
    diskette->addWidget(diskFolderHint(this), 1);
    layout->addLayout(diskette);
    layout->addWidget(optURL);
    auto* url = new QHBoxLayout;
    url->addWidget(lblURL);
    url->addWidget(txtURL);
    layout->addLayout(url);
    layout->addWidget(optPath);
    layout->addWidget(Drev);
    layout->addWidget(Path);
    auto* buttons = new QHBoxLayout;
    Command1 = named(new QPushButton(QStringLiteral("&Annuller")), "Command1");
    Indlaes = named(new QPushButton(QStringLiteral("&OK")), "Indlaes");
    buttons->addWidget(Command1);
    buttons->addWidget(Indlaes);
    layout->addLayout(buttons);

    // The opening state is set by hand, because EnableControls would store "Diskette" over the
    // source saved earlier.
    optDiskette->setChecked(true);
    lblURL->setEnabled(false);
    txtURL->setEnabled(false);
    Drev->setEnabled(false);
    Path->setEnabled(false);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            Drev->addItem(volume.rootPath());

    // A stored folder that cannot be opened is passed over: the list opens at the working folder.
    const QString stored = settings::importFilePath();
    folder_ = QDir::currentPath();
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        folder_ = stored;
    // For a list that cannot be edited, setCurrentText selects a matching entry and changes
    // nothing when the drive is not among them.
    Drev->setCurrentText(driveOf(folder_));
    folder_ = QDir(folder_).absolutePath();
    fillPath(); // fills the list without storing the folder

    // An item chosen by the keyboard (the arrows, Space) switches the items as a click does; a click
    // on the item already chosen comes too. Its handling is the same however often it comes.
    connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!List1->selectedItems().isEmpty())
            List1_Click();
    });
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    // setChecked does not emit clicked, so code that checks a button must call EnableControls
    // itself, as List1_Click does.
    for (QRadioButton* option : {optDiskette, optURL, optPath})
        connect(option, &QRadioButton::clicked, this, [this] { EnableControls(); });
    connect(txtURL, &QLineEdit::editingFinished, this, [this] { txtURL_LostFocus(); });
    // activated comes from the user's choice only, and also when the same drive is chosen again,
    // which leads back to that drive's starting folder.
    connect(Drev, &QComboBox::activated, this, [this] { Drev_Change(); });
    connect(Path, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The path is read from the item's data, as the text shown may be ".." or a bare name. It
        // is copied because setFolder refills the list, and that deletes `item`.
        const QString target = item->data(Qt::UserRole).toString();
        if (target != folder_)
            setFolder(target);
    });
    host_ = new forms::LongWorkHost(this, nullptr, Command1);
    // While a run waits, the host takes the click as a request to stop.
    connect(Command1, &QPushButton::clicked, this, [this] {
        // Outside a run the same button closes the dialog.
        if (!host_->isRunning())
            reject();
    });
    connect(Indlaes, &QPushButton::clicked, this, [this] { Indlaes_Click(); });
    forms::setDefaultButton(this, nullptr);
    forms::CenterForm(this);
}

bool INDLAES_DATA::federationChosen() const { return isFederationItem(chosen_); }

void INDLAES_DATA::List1_Click()
{
    // The item selected: an arrow key selects it before it becomes the current item.
    const QListWidgetItem* item = List1->selectedItems().value(0, List1->currentItem());
    chosen_ = item ? item->text() : QString();
    if (isEntriesItem(chosen_)) {
        // The entries file is not offered from the internet. The choice has to leave optURL before
        // that button is disabled, or request() would still give Source::Url.
        if (optURL->isChecked())
            optDiskette->setChecked(true);
        optURL->setEnabled(false);
        optPath->setEnabled(true);
        txtURL->clear();
        EnableControls();
        return;
    }
    optURL->setEnabled(true);
    optPath->setEnabled(true);
    // A federation item shows the secretariat's address locked. With DK as the land the source
    // also moves to the internet; for other lands the user's choice of source stands.
    if (isFederationItem(chosen_)) {
        lblURL->setEnabled(false);
        txtURL->setEnabled(false);
        txtURL->setText(settings::secretariatUrl());
        if (session().Land == QStringLiteral("DK")) {
            optURL->setChecked(true);
            EnableControls();
        }
    } else {
        // For the remaining items the address may be edited, but only while the internet is the
        // source. Setting the text from code does not emit editingFinished, so it is not stored
        // back.
        if (optURL->isChecked()) {
            lblURL->setEnabled(true);
            txtURL->setEnabled(true);
        }
        txtURL->setText(settings::sektionUrl());
    }
}

// Opens the controls that belong to the checked source, closes the others and stores the source as
// a setting.
void INDLAES_DATA::EnableControls()
{
    if (optDiskette->isChecked()) {
        lblURL->setEnabled(false);
        txtURL->setEnabled(false);
        Drev->setEnabled(false);
        Path->setEnabled(false);
        settings::setImportSource(QStringLiteral("Diskette"));
    } else if (optURL->isChecked()) {
        // With no item chosen yet, the address box counts as the user's own and stays open.
        const bool federation = !chosen_.isEmpty() && federationChosen();
        lblURL->setEnabled(!federation);
        txtURL->setEnabled(!federation);
        Drev->setEnabled(false);
        Path->setEnabled(false);
        // A federation item with DK selects the internet by itself in List1_Click; leaving that
        // out of the settings keeps the source stored before.
        if (!(federation && session().Land == QStringLiteral("DK")))
            settings::setImportSource(QStringLiteral("URL"));
    } else {
        lblURL->setEnabled(false);
        txtURL->setEnabled(false);
        Drev->setEnabled(true);
        Path->setEnabled(true);
        settings::setImportSource(QStringLiteral("Path"));
    }
}

void INDLAES_DATA::txtURL_LostFocus()
{
    // The box also shows the secretariat's address, so its text is stored only while a section
    // item is chosen; otherwise that address would replace the section's.
    if (isSectionItem(chosen_))
        settings::setSektionUrl(txtURL->text());
}

void INDLAES_DATA::Drev_Change()
{
    const QString root = Drev->currentText();
    // The drive's current folder: the working folder when it lies on that drive, else its root.
    const QString current = QDir::currentPath();
    // With the working folder on the chosen drive, that folder opens; any other drive opens at its
    // root.
    const QString target = driveOf(current) == root ? current : root;
    if (QFileInfo(target).isDir())
        setFolder(target);
}

// Opens a folder and remembers it for the next time. Anything that is not a folder leaves the list
// and the setting as they are. folder_ is kept absolute with Qt's slashes, because the click
// handler compares it as text with the paths in the list; only the stored copy has native
// separators.
void INDLAES_DATA::setFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return;
    folder_ = QDir(folder).absolutePath();
    fillPath();
    settings::setImportFilePath(QDir::toNativeSeparators(folder_));
}

// Shows the open folder first, then its parent and its folders; one click opens one.
void INDLAES_DATA::fillPath()
{
    // Deletes the items, so no pointer to one may be used after this call.
    Path->clear();
    const QDir dir(folder_);
    auto add = [this](const QString& text, const QString& target) {
        // Making the item with Path as its parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(text, Path);
        item->setData(Qt::UserRole, target);
        return item;
    };
    QListWidgetItem* open = add(QDir::toNativeSeparators(folder_), folder_);
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    Path->setCurrentItem(open);
    // A root has no parent folder, so it gets no ".." entry.
    if (!dir.isRoot())
        add(QStringLiteral(".."), QFileInfo(folder_).absolutePath());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(name, dir.absoluteFilePath(name));
}

// A snapshot of the controls. The address and the folder are filled in whatever the source is, and
// the item is an empty text when the list has no current one.
FetchRequest INDLAES_DATA::request() const
{
    FetchRequest r;
    r.item = List1->currentItem() ? List1->currentItem()->text() : QString();
    r.source = optURL->isChecked() ? Source::Url : optPath->isChecked() ? Source::Path : Source::Diskette;
    r.url = txtURL->text();
    r.folder = folder_;
    r.land = session().Land;
    return r;
}

bool INDLAES_DATA::running() const { return host_->isRunning(); }

void INDLAES_DATA::Indlaes_Click()
{
    RunHooks hooks;
    hooks.setBusy = forms::SetBusy;
    hooks.today = Clock::today();
    hooks.pickFile = [this](const QStringList& names) { return FileList::choose(names, this); };
    // Counts as stopped until runImport returns something else, so a run that ends early keeps the
    // dialog open.
    RunEnd end = RunEnd::Stopped;
    // The lambda writes to locals by reference and `end` is read right after, so this relies on
    // run() returning only when the work is over. hooks.work is set inside because the LongWork
    // comes with the call.
    host_->run([&](LongWork& work) {
        hooks.work = &work;
        end = runImport(session().Db, interaction(), request(), hooks);
    });
    // After any other end the dialog stays with its choices, ready for another try.
    if (end == RunEnd::Completed)
        accept();
}

} // namespace pv::fedimport
