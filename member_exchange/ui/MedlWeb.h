#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::forms {
class LongWorkHost;
}

namespace pv::members {

// "Overfør data til/fra WEB-medlemsprogram": the week's entries fetched from the web member
// program, and the club data uploaded to it. "Luk" (also Esc and the close box) stops a fetch or an
// upload in progress.
class MedlWeb : public QDialog {
    Q_OBJECT
public:
    explicit MedlWeb(QWidget* parent = nullptr);

    void reject() override;

private:
    void cmdImport_Click();
    void upload(const QString& mode, const QString& kind);

    QLabel* Label1 = nullptr;
    QLineEdit* txtURL = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtUge = nullptr;
    QLabel* lblSlag2 = nullptr;
    QComboBox* cmbSlag = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdExportStat = nullptr;
    QCheckBox* chkStartSeason = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblProcessing = nullptr;
    forms::LongWorkHost* host_ = nullptr;
};

} // namespace pv::members
