#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace pv::timing {

// "Kelvor Remote Strike": the week's races to read (all chosen at first) and the folder their
// result files lie in. OK hides it (it stays loaded for the caller to read); Annuller and the
// close box unload it. Either way the folder is remembered in the settings.
class KelvorRemoteStrikeDialog : public QDialog {
    Q_OBJECT
public:
    explicit KelvorRemoteStrikeDialog(QWidget* parent = nullptr);

    // Lists the races of the week and chooses them all.
    void getRaces(const QString& week);

    QString folder() const;
    QStringList chosenRaces() const;

    void done(int result) override;

private:
    void cmdGennemse_Click();

    QLineEdit* txtFilplacering = nullptr;
    QPushButton* cmdGennemse = nullptr;
    QListWidget* lstKapflyvninger = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace pv::timing
