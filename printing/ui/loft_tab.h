#pragma once

// The print form's "Slag" tab: the inventory, the distance list, the member lists and labels and
// the blank forms.

#include "platform/forms/tab_widget.h"
#include "platform/interaction/interaction.h"
#include "printing/ui/print_page.h"

#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pv::printing {

// A page that prints for the loft its loft grid has current.
class LoftGridPage : public PrintPage {
    Q_OBJECT
public:
    LoftGridPage(PrintFormContext& context, QWidget* parent);

protected:
    // The gate of the print: false where the loft the grid shows went, or its row or number is
    // another loft's now (told once, and the grid stands on no loft).
    bool chosenLoftStillStored();
    // The name of the loft the grid shows; empty without one.
    QString chosenLoftName() const;
};

// "Duebestand": the loft's pigeons, its foreign pigeons, vaccination form, vaccination voucher
// or ring series.
class InventoryPage : public LoftGridPage {
    Q_OBJECT
public:
    InventoryPage(PrintFormContext& context, QWidget* parent);

    // The option logic: the choice's row of enabled controls; the four sub-kind boxes exclude
    // each other. An empty choice is none.
    void setChoice(const QString& choice);
    void print();

    forms::DataGrid* slagList = nullptr;
    QCheckBox* visAlleSlag = nullptr;
    QCheckBox* fremmede = nullptr;
    QCheckBox* vaccinationsskema = nullptr;
    QCheckBox* samleBilag = nullptr;
    QCheckBox* ringserier = nullptr;
    QLineEdit* bilagDato = nullptr;
    QRadioButton* visAlle = nullptr;
    QRadioButton* visUnger = nullptr;
    QRadioButton* visGamle = nullptr;
    QRadioButton* tomtSkema = nullptr;
    QCheckBox* kontrolliste = nullptr;

protected:
    QWidget* control(form::Control c) const override;

private:
    void dateEdited(const QString& text);
    // The voucher date box's refusal of a text that is no date; none for an empty box.
    std::optional<Message> dateRefusal() const;
    bool choosing_ = false; // setChoice is running
};

// "Afstandsliste".
class DistancePage : public LoftGridPage {
    Q_OBJECT
public:
    DistancePage(PrintFormContext& context, QWidget* parent);
    void print();

    forms::DataGrid* slagList = nullptr;
    QCheckBox* visAlleSlag = nullptr;
    QCheckBox* matrix = nullptr;

protected:
    QWidget* control(form::Control c) const override;
};

// "Medlemmer/Labels": one option per member list.
class MemberLabelsPage : public PrintPage {
    Q_OBJECT
public:
    MemberLabelsPage(PrintFormContext& context, QWidget* parent);
    void print();

    QList<QRadioButton*> options; // as memberListOptions() lists them
};

// "Blanketter".
class BlankFormsPage : public PrintPage {
    Q_OBJECT
public:
    BlankFormsPage(PrintFormContext& context, QWidget* parent);
    void print();

    QRadioButton* brevduehold = nullptr;
    QRadioButton* importoerReg = nullptr;
    QComboBox* slag = nullptr;

protected:
    QWidget* control(form::Control c) const override;
};

class LoftTab : public forms::TabWidget {
    Q_OBJECT
public:
    LoftTab(PrintFormContext& context, QWidget* parent);

    // A new typed loft number starts (the form came back to the front).
    void clearTypedNumber() { typedNumber_.clear(); }
    // The loft combos of the tab.
    QList<QComboBox*> loftCombos() const;

    InventoryPage* inventory = nullptr;
    DistancePage* distances = nullptr;
    MemberLabelsPage* memberLabels = nullptr;
    BlankFormsPage* blankForms = nullptr;

private:
    // Digits typed in a loft grid find the loft of that number; Esc or the focus coming back
    // starts a new number.
    void typesLoftNumber(forms::DataGrid* grid);

    PrintFormContext& context_;
    QString typedNumber_;
};

} // namespace pv::printing
