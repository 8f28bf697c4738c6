#pragma once

#include "federation_export/export_run.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pv::forms {
class LongWorkHost;
}

namespace pv::fedexport {

// The export dialog "Udlæs data til Qvn": one of the seven exports, a week where it needs one,
// and a medium; "Udlæs" checks the choice and runs the export, and the dialog stays open.
class UDLAES_DATA : public QDialog {
    Q_OBJECT
public:
    // `land` decides the media; `context` is what the exports need of the session.
    UDLAES_DATA(const QString& land, const ExportContext& context, QWidget* parent = nullptr);
    ~UDLAES_DATA() override;

    // Sets the recipient key for the selected item and fills the address box.
    void GetMailAdr();
    // Writes the address box text under the recipient key.
    void SaveMailAdr();
    // Enables the national-flight choice exactly while the results export is selected and the
    // week has a national flight with entries; otherwise disables and clears it.
    void CheckForLandsFlyvninger();

    void done(int result) override;

private:
    void List1_Click();
    void optionClicked(Medium medium);
    void selectMedium(Medium medium);
    void applyMedia(int item);
    void clearLandsflyvninger();
    void cmdGennemse_Click();
    void Udlaes_Click();
    // The national-flight choice of the results export; false when the export must not start.
    bool takeLandsflyvningsvalg(ExportRequest& request);
    void unload();

    QString land_;
    ExportContext context_;
    QString medie_;        // "Disk", "Fil", "Email" or "EmailOutlook"
    QString recipientKey_; // the [Eksport] key the address box belongs to
    bool unloaded_ = false;

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Uge = nullptr;
    QGroupBox* Landsflyvninger = nullptr;
    QRadioButton* AlleFlyvninger = nullptr;
    QRadioButton* Uden91 = nullptr;
    QRadioButton* Kun91 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optDiskette = nullptr;
    QRadioButton* optMail = nullptr;
    QRadioButton* optMailOutlook = nullptr;
    QRadioButton* optFil = nullptr;
    QRadioButton* optAPI = nullptr;
    QLabel* lblEmailAdr = nullptr;
    QLineEdit* txtEmailAdr = nullptr;
    QLabel* lblFilplacering = nullptr;
    QLineEdit* txtFilplacering = nullptr;
    QPushButton* cmdGennemse = nullptr;
    QLabel* lblURL = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* Udlaes = nullptr;
    QPushButton* Command2 = nullptr;
    // While an export waits on a server (the upload, the mail), "Luk", Esc and the close box stop
    // the wait and the dialog stays.
    forms::LongWorkHost* host_ = nullptr;
};

} // namespace pv::fedexport
