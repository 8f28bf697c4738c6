#pragma once

#include "timing_import/import_run.h"
#include "timing_import/sources.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pv::forms {
class LongWorkHost;
}

namespace pv::timing {

// "Importer resultater": the user picks the timing system, the port and the week and reads the
// week's entries ("Indlæs &anmeldelser") or results ("Indlæs &resultater"); while the import runs
// the entries button reads "&Annuller" and the dialog refuses to close.
class IMPORT_RESULTATER : public QDialog {
    Q_OBJECT
public:
    explicit IMPORT_RESULTATER(QWidget* parent = nullptr);

    void SetEnableState();

    // The form-level state the import routines share.
    bool ImportRunning() const;
    bool CancelRequested() const;
    ImportForm& form() { return form_; }

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOk_Click(int index);
    void setRunning(bool running);
    TimingSystem chosenSystem() const;
    QString chosenPort() const;

    QGroupBox* ElSystem = nullptr;
    QRadioButton* Unicom = nullptr;
    QRadioButton* Tipes = nullptr;
    QRadioButton* Kelvor = nullptr;
    QCheckBox* KelvorRemoteStrike = nullptr;
    QGroupBox* KommPort = nullptr;
    QList<QRadioButton*> COM; // COM1 to COM6
    QComboBox* Uge = nullptr;
    QPushButton* btnOk[2] = {nullptr, nullptr};
    QPushButton* btnCancel = nullptr;
    QLabel* Status = nullptr;
    forms::LongWorkHost* host_ = nullptr;
    ImportForm form_;
};

} // namespace pv::timing
