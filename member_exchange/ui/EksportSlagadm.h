#pragma once

#include "member_exchange/other_programs.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pv::members {

// "Eksporter til medlemsprogram": one loft's data for another program, in a chosen folder, and
// the pigeon-inventory import back into a loft. The folder is remembered when the dialog closes.
class EksportSlagadm : public QDialog {
    Q_OBJECT
public:
    explicit EksportSlagadm(QWidget* parent = nullptr);
    ~EksportSlagadm() override;

    void done(int result) override;

private:
    OtherProgram chosen() const;
    void cmdBrowse_Click();
    void cmdOK_Click();
    void cmdImporter_Click();
    void unload();

    bool unloaded_ = false;
    QComboBox* cmbSlag = nullptr;
    QLineEdit* txtDestination = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optQvn = nullptr;
    QRadioButton* optVintrosk = nullptr;
    QRadioButton* optElekSys = nullptr;
    QRadioButton* optDueBest = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdImporter = nullptr;
    QPushButton* cmdAnnuller = nullptr;
};

} // namespace pv::members
