#pragma once

#include "lofts/loft_register.h"
#include "lofts/pigeon_checks.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace pv::forms {
class DataControl;
class DataGrid;
struct CancelEvent;
struct ColUpdateEvent;
struct GridErrorEvent;
struct KeyDownEvent;
struct KeyPressEvent;
struct MouseUpEvent;
} // namespace pv::forms

namespace pv::lofts {

// The flags the two check grids of a loft dialog share: while `quiet` is set a refused row is
// cancelled without a message; `messageShown` tells the next grid error that the row check
// already spoke.
struct CheckFlags {
    bool quiet = false;
    bool messageShown = false;
};

// One of the loft dialog's check tabs, "Vaccination" or "Fremmede duer": the date and
// controller boxes, the grid of the loft's (foreign) pigeons with its stamping, the two filter
// boxes, and on the vaccination tab "&Slet ikke vaccinerede".
class CheckTab : public QWidget {
    Q_OBJECT
public:
    struct Loft {
        std::function<QString()> slagnavn;
        std::function<QString()> clubNumber;
    };
    CheckTab(CheckKind kind, forms::DataControl* source, Loft loft, CheckFlags& flags, QWidget* parent = nullptr);

    QLineEdit* dateBox() const { return date_; }
    QLineEdit* controllerBox() const { return controller_; }
    forms::DataGrid* grid() const { return grid_; }

    // The grid's record source for the loft and the ticked filter box.
    RecordSource source() const;
    // The grid's source and the rings of the rows it shows, read from its data control.
    ShownPigeons shownPigeons();
    // Points the data control at source() and reads it.
    void reload();
    // The keyboard into the date box, its text selected, as the tab is entered.
    void enterDateBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool vaccination() const { return kind_ == CheckKind::Vaccination; }
    void filterClicked(QCheckBox* box, QCheckBox* partner, bool checked);
    void dateBoxChanged();
    void cellChanged();
    void cellCheck(forms::ColUpdateEvent& event);
    void keyPressed(forms::KeyPressEvent& event);
    void keyDown(forms::KeyDownEvent& event);
    void setActive(const QString& value);
    void activeRule();
    void stampRow();
    void mouseUp(const forms::MouseUpEvent& event);
    void stampHeader(int column);
    void rowCheck(forms::CancelEvent& event);
    void gridError(forms::GridErrorEvent& event);
    void deleteNotVaccinated();
    void deleteNotVaccinatedRows();

    CheckKind kind_;
    forms::DataControl* source_;
    Loft loft_;
    CheckFlags& flags_;
    QLineEdit* date_ = nullptr;
    QLineEdit* controller_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QCheckBox* onlyOld_ = nullptr;
    QCheckBox* onlyYoung_ = nullptr;
    QString lastGoodDate_; // the date box's last text its check took
    bool restoringDate_ = false;
};

} // namespace pv::lofts
