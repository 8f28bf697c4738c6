#pragma once

#include "federation_import/fetch.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pv::forms {
class LongWorkHost;
}

namespace pv::fedimport {

// "Indlæs data": the user picks the data item, where it comes from (drive A, the internet or a
// folder) and presses OK; the run fetches and stores it and the dialog closes when it completes.
class INDLAES_DATA : public QDialog {
    Q_OBJECT
public:
    explicit INDLAES_DATA(QWidget* parent = nullptr);

    // True while an OK run is under way.
    bool running() const;

    void EnableControls();
    // The folder the folder list shows.
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);

private:
    void List1_Click();
    void txtURL_LostFocus();
    void Drev_Change();
    void fillPath();
    void Indlaes_Click();
    bool federationChosen() const;
    FetchRequest request() const;

    QListWidget* List1 = nullptr;
    QRadioButton* optDiskette = nullptr;
    QRadioButton* optURL = nullptr;
    QRadioButton* optPath = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QComboBox* Drev = nullptr;
    QListWidget* Path = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Indlaes = nullptr;
    forms::LongWorkHost* host_ = nullptr; // "&Annuller" and Esc stop a waiting download
    QString chosen_; // the item chosen last
    QString folder_;
};

} // namespace pv::fedimport
