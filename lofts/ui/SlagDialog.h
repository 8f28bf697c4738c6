#pragma once

#include "lofts/loft_register.h"
#include "lofts/ui/CheckTab.h"
#include "platform/forms/window_close_policy.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/value/variant.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pv::forms {
class DataControl;
class TabWidget;
struct ValidateEvent;
} // namespace pv::forms

namespace pv::lofts {

struct LoftChangePlan;
class CheckTab;
class DistanceTab;
class LoftGeneralTab;
class PigeonTab;

// How a loft dialog is opened: from the loft list (the number and name boxes are filled, and
// editable for a loft made here) or from the race dialog's "Vis slag" (number, name and caption
// only).
struct LoftDialogRequest {
    Variant kodenr;
    QString navn;
    bool fromList = false;
    bool temp = false;
};

// The loft dialog: one window per opened loft, with the general tab, the pigeon tab, the
// vaccination and foreign-pigeon tabs and the distances.
class SlagDialog : public QWidget, public shell::RecordWindow, public forms::CloseChecks {
    Q_OBJECT
public:
    explicit SlagDialog(QWidget* parent = nullptr);
    ~SlagDialog() override;

    // Follows the opener's protocol: takes the loft, loads the window, fills the boxes the
    // request asks for and sets the caption. The window is shown by the caller.
    void open(const LoftDialogRequest& request);

    // The loft number as the opener gave it (or as renumbered since), and the loft's name.
    const Variant& currentRecord() const { return currentRecord_; }
    const QString& slagnavn() const { return slagnavn_; }

    // The record window contract. savePendingEdits writes the pending edits of every tab (before
    // the print form loads); it raises the database's error when a row cannot be written, and the
    // edits stay.
    QString kind() const override;
    shell::RecordKey key() const override;
    void bringToFront() override;
    void savePendingEdits() override;
    // Reads the loft's row and every tab already entered again.
    void refresh() override;
    bool tryClose() override;
    // Every tab's edits and the loft's row written, as the close writes them.
    bool passCloseChecks() override;

    // The club number as three digits, read when the window loads.
    const QString& clubNumber() const { return clubNumber3_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void load();
    void setCaption();
    void tabClicked(int previousTab);
    void loadTab(int tab);
    // The keyboard where a tab entered by the person begins.
    void enterTab(int tab);
    void saveTab(int tab);
    // The data control of a tab, or nullptr for the general tab.
    forms::DataControl* controlOf(int tab) const;
    void generalRepositioned();
    void generalValidate(forms::ValidateEvent& event);
    void saveGeneral();
    // The leave checks of the number and the name: a change is stored, or refused.
    std::optional<Message> numberLeft();
    std::optional<Message> nameLeft();
    std::optional<Message> changeLoft(QLineEdit* box, const LoftChangePlan& plan, const std::function<void()>& change,
                                      const std::function<void()>& follow);
    void unloadSteps();
    void repointPigeonGrids();

    Variant currentRecord_;
    QString slagnavn_;
    QString clubNumber3_;
    bool loaded_ = false;
    bool tabReentry_ = false;
    bool changing_ = false;
    std::exception_ptr validateFailure_; // the general tab's write refused, as raised
    CheckFlags checkFlags_;

    forms::TabWidget* tabs_ = nullptr;
    LoftGeneralTab* general_ = nullptr;
    DistanceTab* distances_ = nullptr;
    PigeonTab* pigeons_ = nullptr;
    CheckTab* vacTab_ = nullptr;
    CheckTab* ejerTab_ = nullptr;
    forms::DataControl* dataSource1_ = nullptr;
    forms::DataControl* dataSource2_ = nullptr;
    forms::DataControl* dataSource3_ = nullptr;
    forms::DataControl* dataVac_ = nullptr;
    forms::DataControl* dataEjer_ = nullptr;
    QLineEdit* vacDato_ = nullptr;
    QLineEdit* vacKontrollant_ = nullptr;
    QLineEdit* ejerDato_ = nullptr;
    QLineEdit* ejerKontrollant_ = nullptr;
    QPushButton* cmdPrintBestand_ = nullptr;
    QPushButton* command1_ = nullptr;
};

} // namespace pv::lofts
