#pragma once

#include "platform/shell/windows.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace pv::forms {
class DataControl;
class DataGrid;
} // namespace pv::forms

namespace pv::champs {

// One championship: its code, title, type and criteria (tabs 0 and 1), its races (tab 2), lofts
// (tab 3) and pigeons (tab 4). The row is written back at every tab change, activation, print and
// close; races, lofts and pigeons are written at once. One window per championship.
class MesterskaberDialog : public QWidget, public shell::RecordWindow {
    Q_OBJECT
public:
    enum Tab { General = 0, Counts = 1, Races = 2, Lofts = 3, Pigeons = 4 };

    // Opens on the request's championship with the request's caption.
    explicit MesterskaberDialog(const shell::RecordRequest& request, QWidget* parent = nullptr);
    ~MesterskaberDialog() override;

    // The championship's key as text, fixed at load.
    QString CurrentRecord;

    void SetCaption();
    void FillSlagLister();
    void FillDueListe();

    QString kind() const override;
    shell::RecordKey key() const override { return key_; }
    void bringToFront() override;
    // Writes the row; raises the database's error and keeps the edits.
    void savePendingEdits() override;
    void refresh() override;
    bool tryClose() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildGeneralTab();
    QWidget* buildCountsTab();
    QWidget* buildRacesTab();
    QWidget* buildLoftsTab();
    QWidget* buildPigeonsTab();
    void loadRow();
    void activate();
    void tabChanged(int index);
    // The save step; false (after its message) when the row could not be written.
    bool saveShowingError();
    void applyDmRule();
    void typeRule();
    void loadRaceTab();
    void fillPossibleRaces();
    void enrolCurrentRace();
    void generate(int button);
    void removeCurrentRace();
    void moveLofts(bool add, bool all);
    void addRingNumber();
    void removeRingNumbers(bool all);
    void print();
    // Runs a change of this tab's tables; a failure shows its text under "Fejl". False on failure.
    template <typename Work>
    bool change(Work&& work);

    shell::RecordKey key_ = 0;
    int shownTab_ = 0;
    QString TastetSlagnr;

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QComboBox* Mesterskabstype = nullptr;
    QList<QCheckBox*> checks_; // in the order of checkFields()
    QHash<QString, QLineEdit*> boxes_; // the unbound boxes by field
    QList<QLabel*> countLabels_;
    QListWidget* DBList1 = nullptr;
    forms::DataControl* DataSource3 = nullptr;
    forms::DataGrid* DBGrid1 = nullptr;
    QPushButton* cmdSlet = nullptr;
    QList<QPushButton*> cmdGenerer;
    QLabel* lblMulige = nullptr;
    QLabel* lblTilmeldte = nullptr;
    QListWidget* lstIkkeDeltagendeSlag = nullptr;
    QListWidget* lstDeltagendeSlag = nullptr;
    QLineEdit* txtRingnr = nullptr;
    QListWidget* lstDeltagendeDuer = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace pv::champs
