#pragma once

#include "backup/week_backup.h"

#include <QDialog>

#include <functional>

namespace pv {
class LongWork;
namespace forms {
class LongWorkHost;
}
} // namespace pv

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::backup {

// "Gem backup" / "Indlæs backup": a race week or "Total", and the folder of the backup files.
class Backup : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Save, Load };
    // The total backup and restore, given the folder text ("" or ending in "\"); run under the
    // dialog's long-work host, where "&Luk" and Esc stop the copy.
    using TotalRun = std::function<void(Mode, const QString& folder, LongWork& work)>;
    // Whether a child window of the main window is open: a week restore is refused then.
    using WindowsOpen = std::function<bool()>;

    Backup(Mode mode, TotalRun total, WindowsOpen windowsOpen = {}, QWidget* parent = nullptr);
    ~Backup() override;

    void done(int result) override;
    void reject() override;

    // The race-key pairs of the last week restore.
    Variant GetKapRef(const Variant& backupKey) const { return restore_.GetKapRef(backupKey); }

private:
    void start();
    void runTotal(const QString& folder);
    void cmdBrowse_Click();
    void unload();

    Mode mode_;
    TotalRun total_;
    WindowsOpen windowsOpen_;
    WeekRestore restore_;
    forms::LongWorkHost* host_ = nullptr;
    bool unloaded_ = false;
    QComboBox* Uge = nullptr;
    QLineEdit* txtDestination = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdGem = nullptr;
    QPushButton* cmdIndlaes = nullptr;
    QPushButton* cmdLuk = nullptr;
    QLabel* lblStatus = nullptr;
};

} // namespace pv::backup
