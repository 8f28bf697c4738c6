#pragma once

#include "championships/stakes.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace pv::forms {
class DataControl;
class TabWidget;
} // namespace pv::forms

namespace pv::races {
class PrizeGrid;
}

namespace pv::champs {

// The stakes window: the stakes of each registry (the federation's read-only, the section's
// editable), the prize templates new races copy, the club settings with their point rules, and
// each loft's choice of national-championship races. One at a time; it is the list window of its
// kind so that showing it again brings it forward.
class Indskud : public QWidget, public shell::ListWindow {
    Q_OBJECT
public:
    explicit Indskud(QWidget* parent = nullptr);
    ~Indskud() override;

    QString kind() const override;
    std::optional<shell::RecordKey> currentKey() const override { return std::nullopt; }
    void refresh() override {}
    bool goToKey(shell::RecordKey) override { return false; }
    void bringToFront() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildStakesTab();
    QWidget* buildPrizesTab();
    QWidget* buildMarkingsTab();
    QWidget* buildSpeedTab();
    QWidget* buildSupplementsTab();
    QWidget* buildPointsTab();
    QWidget* buildDmTab();
    QLineEdit* settingBox(QWidget* parent, const QString& name, const QString& field, bool editable);

    // stakes
    void showRegistry(const QString& regi);
    bool leaveSection();
    // settings
    void onActivated();
    void placingPointsChanged(bool ticked);
    bool saveSettingsShowingError();
    // national-championship choice
    void loftTextChanged(const QString& text);
    std::optional<Message> loftLeft();
    void loadDmValg();
    void refreshDmRaces();
    void displayDmValg();
    void calcDmTotaler();
    void setDmEditing(bool editing);
    bool hasLoft() const;
    std::optional<int> dmLoft() const;
    void showDmRaceCount();
    void mark(int row, bool ticked);
    void gem();
    void annuller();
    void nulstil();
    void udskriv();

    forms::TabWidget* tabs_ = nullptr;
    QPushButton* luk_ = nullptr;

    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLineEdit* regi_ = nullptr;
    QFrame* aFrame_ = nullptr;
    QFrame* bFrame_ = nullptr;
    QHash<QString, QLineEdit*> stakeBoxes_; // by field
    QList<QWidget*> stakeWidgets_;          // boxes, frames and labels the registry switch enables
    QLabel* lblDm_ = nullptr;
    bool sectionFound_ = false;

    forms::DataControl* kPraemie_ = nullptr;
    forms::DataControl* sPraemie_ = nullptr;
    races::PrizeGrid* dbGrid2_ = nullptr;
    races::PrizeGrid* dbGrid1_ = nullptr;

    QHash<QString, QLineEdit*> settingBoxes_; // by field
    QHash<QString, QCheckBox*> settingChecks_; // by field
    QCheckBox* chkPlacPoint_ = nullptr;
    std::optional<bool> oldPlacPoint_;
    bool settingsFound_ = false;

    QComboBox* dbcboDMSlag_ = nullptr;
    QPushButton* cmdDMgem_ = nullptr;
    QPushButton* cmdDMannuller_ = nullptr;
    QPushButton* cmdDMslet_ = nullptr;
    QPushButton* cmdUdskrivDM_ = nullptr;
    QList<QCheckBox*> dmMark_;
    QList<QLabel*> dmUge_, dmKfk_, dmStat_, dmLmu_;
    QScrollBar* vscrlDM_ = nullptr;
    QLabel* lblDMnLang_ = nullptr;
    QLabel* lblDMtotAfst_ = nullptr;
    QStringList dmLofts_;
    QList<DmRace> dmRaces_;
    bool udfylderDM_ = false;
};

// Shows the stakes window as a child of the main window.
Indskud* showStakesWindow();

} // namespace pv::champs
