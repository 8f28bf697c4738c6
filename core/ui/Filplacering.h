#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QFileSystemModel;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace pv {

// The folder picker. "Drev" lists the mounted file systems (the drives of this system), "Folder"
// the folder tree of one of them. The answer is the folder that is open in the tree (opened by a
// double click or set by the caller), not one that is only highlighted. OK hides the dialog and
// it stays loaded (forms::IsFormLoaded) with the answer; "Annuller", Esc and the close box unload
// it. Make it with new: cancel deletes it.
class Filplacering : public QDialog {
    Q_OBJECT
public:
    explicit Filplacering(QWidget* parent = nullptr);

    // The open folder.
    QString path() const { return path_; }
    // Opens `folder` (a folder as the boxes hold it: "A:\" is the diskette's stand-in); a folder
    // that does not exist leaves the tree on the current folder.
    void setPath(const QString& folder);

    // The drive list: root folders of the mounted file systems.
    QStringList drives() const;
    // Chooses a drive as the drive list does: the tree moves to that drive's current folder (the
    // process's current folder when it lies on that drive, else its root). An unreadable drive
    // leaves the tree as it was.
    void chooseDrive(const QString& root);

    // The callers' "Gennemse": starts on `folder`, returns the chosen folder or nothing when
    // cancelled. OK on the folder it started on gives `folder` back as it was written.
    static std::optional<QString> choose(const QString& folder, QWidget* parent = nullptr);

    // Cancel unloads the dialog (OK only hides it, so a caller can read the answer and then
    // unload it itself).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openFolder(const QString& folder);
    // Expands the way to the open folder and scrolls it into the middle of the tree.
    void revealOpenFolder();
    void showPath();
    void folderActivated(const QModelIndex& index);

    QComboBox* Drev = nullptr;
    QTreeView* Folder = nullptr;
    QFileSystemModel* model_ = nullptr;
    QLabel* lblSti = nullptr; // the open folder's path: the answer OK gives
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QString path_;
};

// The drive (mount root) that holds `folder`, among `drives`: the longest matching root.
QString driveOf(const QString& folder, const QStringList& drives);

} // namespace pv
