#pragma once

#include "championships/stakes.h"
#include "platform/interaction/interaction.h"
#include "platform/forms/window_close_policy.h"
#include "platform/shell/windows.h"

#include <QList>
#include <QWidget>

#include <optional>

class QPushButton;

namespace pv::forms {
class TabWidget;
} // namespace pv::forms

namespace pv::champs {

class DmChoiceTab;
class MarkingsTab;
class MaxPointsTab;
class PrizeTemplatesTab;
class SettingsTab;
class SpeedTab;
class StakesTab;
class SupplementsTab;

// The stakes window: the stakes of each registry (the federation's read-only, the section's
// editable), the prize templates new races copy, the club settings with their point rules, and
// each loft's choice of national-championship races. One at a time; it is the list window of its
// kind so that showing it again brings it forward. Each tab is a class of its own; the window
// loads the settings row into the tabs that show it, fills their blanks when it is activated, and
// stores what is shown when it closes.
class Indskud : public QWidget, public shell::ListWindow, public forms::CloseChecks {
    Q_OBJECT
public:
    explicit Indskud(QWidget* parent = nullptr);
    ~Indskud() override;

    QString kind() const override;
    std::optional<shell::RecordKey> currentKey() const override { return std::nullopt; }
    void refresh() override {}
    bool goToKey(shell::RecordKey) override { return false; }
    void bringToFront() override;
    // The national-championship choice's question and the stores the close runs; true as well
    // when a message's events deleted the window.
    bool passCloseChecks() override;
    void closeNotComing() override { dmLeftUnsaved_ = false; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum Tab { Stakes = 0, Prizes, Markings, Speed, Supplements, MaxPoints, Dm };

    void onActivated();
    // The tabs that show fields of the settings row.
    QList<SettingsTab*> settingsTabs() const;
    bool saveSettingsShowingError();

    forms::TabWidget* tabs_ = nullptr;
    StakesTab* stakes_ = nullptr;
    PrizeTemplatesTab* prizes_ = nullptr;
    MarkingsTab* markings_ = nullptr;
    SpeedTab* speed_ = nullptr;
    SupplementsTab* supplements_ = nullptr;
    MaxPointsTab* maxPoints_ = nullptr;
    DmChoiceTab* dm_ = nullptr;
    QPushButton* luk_ = nullptr;
    bool settingsFound_ = false;
    // The close's question about the unsaved choice was answered "Nej" for a close to come.
    bool dmLeftUnsaved_ = false;
};

// Shows the stakes window as a child of the main window.
Indskud* showStakesWindow();

} // namespace pv::champs
